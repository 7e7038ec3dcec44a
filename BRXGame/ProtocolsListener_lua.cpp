#include "BRXGame/ProtocolsListener.h"
#include "Engine/Lua/Class.h"

namespace BRXGame {
namespace {

const Engine::Lua::AutoBind g_bind("ProtocolsListener", [](lua_State* L) {
  Engine::Lua::StaticClass(L, "BRXGame.ProtocolsListener")
      .Static("Enable", &ProtocolsListener::Enable)
      .StaticProperty("enabled", [] { return ProtocolsListener::enabled; }, &ProtocolsListener::SetEnabled);
});

}  // namespace
}  // namespace BRXGame
