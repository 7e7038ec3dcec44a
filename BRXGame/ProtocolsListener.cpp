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

void ProtocolsListener::Connect() {
  auto& hook = T7Framework::ForScript::LuaManager::protocolViewEnabled;
  if (!hook) hook = [] { return ProtocolsListener::enabled; };
}

void ProtocolsListener::SetEnabled(bool on) {
  enabled = on;
  Connect();
}

void ProtocolsListener::Enable() {
  SetEnabled(true);
  // The flag may have been switched on before, or off and on again: the overlay is made once.
  if (OverlayExists()) return;
  auto* go = Engine::GameObject::Create("");
  Overlay() = Engine::Ref<DebugProtocolsUI>(go->AddComponent<DebugProtocolsUI>());
  Engine::Scene::DontDestroyOnLoad(go);
}

}  // namespace BRXGame
