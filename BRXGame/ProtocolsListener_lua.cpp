/*
 * Gives the scripts the switch for traffic recording. Writes to `enabled` go through SetEnabled,
 * which also installs the hook LuaManager asks, so recording can start without Enable.
 */
#include "BRXGame/ProtocolsListener.h"
#include "Engine/Lua/Class.h"

namespace BRXGame {
namespace {

const Engine::Lua::AutoBind g_bind("ProtocolsListener", [](lua_State* L) {
  Engine::Lua::StaticClass(L, "BRXGame.ProtocolsListener")
      .Static("Enable", &ProtocolsListener::Enable,
          "switches recording on and puts the traffic overlay on screen (once)")
      .StaticProperty("enabled", [] { return ProtocolsListener::enabled; }, &ProtocolsListener::SetEnabled,
          "whether `LuaManager.Watch` records; may be set before `Enable`");
});

}  // namespace
}  // namespace BRXGame
