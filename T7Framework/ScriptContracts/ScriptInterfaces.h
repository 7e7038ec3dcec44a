#pragma once
// What the shell expects of the scripts: one C++ interface per script-side contract. Each
// is implemented by a script table fetched from a fixed global name (ScriptBridges.h);
// shell services hold the interface and never see Lua. A call to a function the table
// lacks throws ScriptError "no such function <name>"; a script error comes back as
// ScriptError with the script's message.
#include <memory>
#include <string>
#include <vector>

#include "Engine/Lua/Value.h"
#include "T7Framework/ScriptContracts/ILuaLanguage.h"

namespace Engine::UI {
class UIObject;
class UIComponent;
}  // namespace Engine::UI

namespace T7Framework::ForScript {

using ForScreen::ILuaLanguage;  // "LuaLanguage"

// "loops": the frame and application events, forwarded by MonoLoops.
class ILoops {
 public:
  virtual ~ILoops() = default;
  virtual void Update() = 0;
  virtual void LateUpdate() = 0;
  virtual void FixedUpdate() = 0;
  virtual void OnApplicationPause(bool paused) = 0;
  virtual void OnApplicationQuit() = 0;
  virtual void OnApplicationFocus(bool hasFocus) = 0;
};

// "screenbinder": attaches script objects to the components of UI packages and hears of
// their life cycle.
class IScreenComponentBindLua {
 public:
  virtual ~IScreenComponentBindLua() = default;
  // The script object for a new component, or an empty handle when the script has none.
  virtual Engine::Lua::Table Bind(const std::string& packageName, const std::string& componentName,
                                  const std::shared_ptr<Engine::UI::UIComponent>& component) = 0;
  virtual void OnConstruct(const std::shared_ptr<Engine::UI::UIObject>& object) = 0;
  virtual void OnDispose(const std::shared_ptr<Engine::UI::UIObject>& object) = 0;
  virtual void OnInit(const std::shared_ptr<Engine::UI::UIObject>& object) = 0;
  virtual void OnGet(const std::shared_ptr<Engine::UI::UIObject>& object) = 0;
  virtual void OnRest(const std::shared_ptr<Engine::UI::UIObject>& object) = 0;
  virtual void OnScreenObjectSetupAfterAdd(const std::shared_ptr<Engine::UI::UIObject>& object) = 0;
};

// "extensionBinder": asked when "screenbinder" gave no script object.
class IScreenComponentExtensionBindLua {
 public:
  virtual ~IScreenComponentExtensionBindLua() = default;
  virtual Engine::Lua::Table Bind(const std::string& componentUrl,
                                  const std::shared_ptr<Engine::UI::UIComponent>& component) = 0;
  virtual void RegisterExtensionTypes() = 0;
  virtual std::string GetExtensionParams(const std::string& componentUrl) = 0;
};

// One point of a UI path as the scripts give it ({x = .., y = .., curveType = ..}; curveType
// 0 straight, 1 spline, 2 Bezier).
struct PathPoint {
  float x = 0, y = 0;
  int curveType = 0;
};

// A script table standing for a sequence of UI path points where the UI expects one: its
// "GetEnumerator" gives an enumerator whose "MoveNext" steps and whose "Current" is the point.
class IPathPointSequence {
 public:
  virtual ~IPathPointSequence() = default;
  // Every point, in the enumerator's order. Throws ScriptError for an enumerator that is not
  // a table or a point without numbers, and past kMaxPathPoints points (one that never ends).
  virtual std::vector<PathPoint> Points() = 0;
  static constexpr int kMaxPathPoints = 100000;
};

// "SDK": unsolicited messages of the platform SDK. The message record belongs to the SDK
// bridge, which registers it with the binding layer; the scripts get it as that object.
template <class Msg>
class ISDKMsg {
 public:
  virtual ~ISDKMsg() = default;
  virtual void OnZQSDKMsg(const Msg& message) = 0;
};

}  // namespace T7Framework::ForScript
