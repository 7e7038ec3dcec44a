#include "BRXGame/ProtocolsListener.h"

#include "BRXGame/DebugProtocolsUI.h"

namespace BRXGame {

namespace {
Engine::Ref<DebugProtocolsUI>& Overlay() {
  static Engine::Ref<DebugProtocolsUI> overlay;
  return overlay;
}
}  // namespace

bool ProtocolsListener::OverlayExists() { return static_cast<bool>(Overlay()); }

void ProtocolsListener::Enable() {
  if (enabled) return;
  enabled = true;
  T7Framework::ForScript::LuaManager::protocolViewEnabled = [] { return ProtocolsListener::enabled; };
  // A script that switched recording off and on again gets the overlay it already has.
  if (OverlayExists()) return;
  auto* go = Engine::GameObject::Create("");
  Overlay() = Engine::Ref<DebugProtocolsUI>(go->AddComponent<DebugProtocolsUI>());
  Engine::Scene::DontDestroyOnLoad(go);
}

}  // namespace BRXGame
