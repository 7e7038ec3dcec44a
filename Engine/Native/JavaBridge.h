#pragma once
// The engine's bridge to the phone's native (Java) side, as the shell sees it.
//
// Native classes are registered by their full name. A class may be constructed with no
// arguments and may hold static fields; an object answers calls by method name with text
// arguments or with a proxy, an object of ours implementing a named native interface whose
// methods the native side calls back by name. On a plain desktop run nothing is registered:
// every lookup fails as it would on a platform without the bridge. A native layer for the
// desktop registers itself here.
//
// Calls by method name on a named scene object (`CallOnObject`) are the other inbound path:
// the object's `MessageReceiver` components are asked in order until one takes the method.
//
// Frame thread only: the registry has no lock, and scene objects belong to the frame.
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "Engine/Core/ProcessState.h"
#include "Engine/Core/Scene.h"

namespace Engine::Native {

// The class whose static field "currentActivity" holds the running activity.
inline constexpr const char* kPlayerClass = "com.t7engine.player.PlayerActivity";
inline constexpr const char* kCurrentActivityField = "currentActivity";

// What a failed native call raises: an unknown class or method, a wrong argument.
class JavaException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An object of ours that implements a native interface: the native side calls its methods
// by name with one text argument.
class JavaProxy {
 public:
  explicit JavaProxy(std::string interfaceName) : interfaceName_(std::move(interfaceName)) {}
  virtual ~JavaProxy() = default;
  const std::string& interfaceName() const { return interfaceName_; }
  // Throws JavaException for a method the interface does not have.
  virtual void Invoke(const std::string& method, const std::string& arg) = 0;

 private:
  std::string interfaceName_;
};

using JavaArg = std::variant<std::string, std::shared_ptr<JavaProxy>>;

// A native object: methods by name.
class JavaObject {
 public:
  virtual ~JavaObject() = default;
  // Throws JavaException for an unknown method or arguments it does not take.
  virtual void Call(const std::string& method, const std::vector<JavaArg>& args) = 0;
};

struct JavaClassDef {
  // Construction with no arguments; empty when the class cannot be constructed.
  std::function<std::shared_ptr<JavaObject>()> construct;
  std::map<std::string, std::shared_ptr<JavaObject>> staticFields;
};

class JavaBridge {
 public:
  // Replaces a class of the same name.
  static void RegisterClass(const std::string& fullName, JavaClassDef def);
  static void UnregisterClass(const std::string& fullName);
  static bool HasClass(const std::string& fullName);
  // The field's object, or null when the field is empty. Throws JavaException for a class
  // that is not registered.
  static std::shared_ptr<JavaObject> GetStatic(const std::string& className, const std::string& field);
  // A new object. Throws JavaException for an unknown class or one without a constructor.
  static std::shared_ptr<JavaObject> New(const std::string& className);

 private:
  static void ResetState();
  static const Engine::ProcessStateReset processReset_;
};

inline const Engine::ProcessStateReset JavaBridge::processReset_{"JavaBridge", Engine::ResetStage::EngineObjects,
                                                                 &JavaBridge::ResetState};

// A component that takes calls by method name sent to its object.
class MessageReceiver : public Engine::Component {
 public:
  // False when this component has no method of that name.
  virtual bool ReceiveMessage(const std::string& method, const std::string& arg) = 0;
};

// Calls `method` with `arg` on the active scene object named `objectName`. False, with a
// warning in the engine log, when there is no such object or none of its receivers takes
// the method.
bool CallOnObject(const std::string& objectName, const std::string& method, const std::string& arg);

}  // namespace Engine::Native
