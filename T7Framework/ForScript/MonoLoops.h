#pragma once
// The scene component that hands the engine's frame and application events to the script
// table "loops". The scripts attach it once "loops" is defined; it reads "loops" from
// LuaManager's environment once, when it awakes, and keeps that table for its whole life
// (a "loops" defined later is not seen). Its object survives scene changes.
//
// At quit, after the scripts' OnApplicationQuit, it releases the blur utility and then
// disconnects the game-server and the login-server clients, in that order, through the
// hooks their modules install. Those steps run even when OnApplicationQuit fails; the
// script's error is raised after them.
#include <functional>
#include <memory>

#include "Engine/Core/Scene.h"
#include "T7Framework/ScriptContracts/ScriptInterfaces.h"

namespace T7Framework::ForScript {

class MonoLoops : public Engine::Component {
 public:
  // The quit-time releases of services that live outside this module. Each hook does
  // nothing when its service does not exist; unset hooks are skipped.
  struct QuitHooks {
    std::function<void()> releaseBlurUtility;     // screen effects' blur render resources
    std::function<void()> disconnectGameServer;   // GSClient, when one exists
    std::function<void()> disconnectLoginServer;  // LSClient, when one exists
  };
  static QuitHooks& quitHooks();

  // The bound "loops", or null.
  std::shared_ptr<ILoops> loops;

  const char* TypeName() const override { return "MonoLoops"; }

 protected:
  void Awake() override;
  void Update() override;
  void LateUpdate() override;
  void FixedUpdate() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool hasFocus) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;
};

}  // namespace T7Framework::ForScript
