#include "Engine/Native/JavaBridge.h"

#include "Engine/Core/Log.h"

namespace Engine::Native {
namespace {

std::map<std::string, JavaClassDef>& Classes() {
  static std::map<std::string, JavaClassDef> classes;
  return classes;
}

const JavaClassDef& Find(const std::string& name) {
  auto it = Classes().find(name);
  if (it == Classes().end()) throw JavaException("java.lang.ClassNotFoundException: " + name);
  return it->second;
}

}  // namespace

void JavaBridge::RegisterClass(const std::string& fullName, JavaClassDef def) { Classes()[fullName] = std::move(def); }

void JavaBridge::UnregisterClass(const std::string& fullName) { Classes().erase(fullName); }

bool JavaBridge::HasClass(const std::string& fullName) { return Classes().count(fullName) != 0; }

std::shared_ptr<JavaObject> JavaBridge::GetStatic(const std::string& className, const std::string& field) {
  const auto& def = Find(className);
  auto it = def.staticFields.find(field);
  if (it == def.staticFields.end()) throw JavaException("java.lang.NoSuchFieldError: " + className + "." + field);
  return it->second;
}

std::shared_ptr<JavaObject> JavaBridge::New(const std::string& className) {
  const auto& def = Find(className);
  if (!def.construct) throw JavaException("java.lang.NoSuchMethodException: " + className + ".<init>()");
  return def.construct();
}

void JavaBridge::ResetState() { Classes().clear(); }

bool CallOnObject(const std::string& objectName, const std::string& method, const std::string& arg) {
  GameObject* go = Scene::Active().Find(objectName);
  if (!go) {
    Debug::LogWarning("CallOnObject: no scene object named \"" + objectName + "\" for " + method);
    return false;
  }
  for (auto* receiver : go->GetComponents<MessageReceiver>())
    if (receiver->isActiveAndEnabled() && receiver->ReceiveMessage(method, arg)) return true;
  Debug::LogWarning("CallOnObject: \"" + objectName + "\" has no receiver for " + method);
  return false;
}

}  // namespace Engine::Native
