/*
 * Registers the login connection's class for the scripts with the shared client surface alone.
 */
#include "BRXGame/LSClient.h"
#include "BRXGame/SocketClient_lua.h"

namespace BRXGame {
namespace {

const Engine::Lua::AutoBind g_bind("LSClient", [](lua_State* L) {
  Engine::Lua::Class<LSClient> cls(L, "BRXGame.LSClient");
  BindSocketClient(cls);
});

}  // namespace
}  // namespace BRXGame
