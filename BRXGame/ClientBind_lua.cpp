/*
 * Joins the server connections to their script tables. Static initialisers install `Bind` as the
 * binder that a new connection calls with its global's name, and register the reference text of
 * the two tables. From then on an event goes from the connection's handler through ClientBindLua
 * to the bridge, which calls the table's function.
 */
#include "BRXGame/ClientBind_lua.h"

#include "BRXGame/GSClient.h"
#include "BRXGame/LSClient.h"
#include "T7Framework/ForScript/LuaManager.h"

namespace BRXGame {

namespace {
const bool g_binder = [] {
  // The pointer's own null is a constant initialiser, so it cannot overwrite this assignment later
  // in start-up.
  clientScriptBinder = &ClientBindLua::Bind;
  return true;
}();
// Each connection looks its table up once, when it is made.
const Engine::Lua::CalledTable g_lsDoc(
    LSClient::kGlobal,
    "The login connection's events. Every connection made by `BRXGame.LSClient.Connect(host, port)` delivers "
    "its events here, replaced ones included; the table is looked up when the connection is made.",
    kClientFunctions);
const Engine::Lua::CalledTable g_gsDoc(
    GSClient::kGlobal,
    "The game connection's events, from the current connection of `BRXGame.GSClient.Connect(host, port)` only: "
    "after `Disconnect()` or a newer `Connect` the old connection's events (its close included) are dropped. The "
    "table is looked up when the connection is made.",
    kClientFunctions);
}  // namespace

std::shared_ptr<IClientBindLua> ClientBindLua::Bind(const char* name) {
  auto& env = T7Framework::ForScript::LuaManager::Instance().Env;
  if (!env || env->Disposed()) return nullptr;
  auto bridge = Engine::Lua::BindGlobal<ClientFn>(*env, name, kClientFnNames);
  // The clients test for null before each event, so a connection without a table still opens and
  // its events are dropped.
  if (!bridge) return nullptr;
  return std::make_shared<ClientBindLua>(std::move(*bridge));
}

void ClientBindLua::ReciveMessage(ALBasicProtocolPack::ALProtocolBuf buf) {
  // Shared with the script, which may keep it past the call.
  bridge_.Call(ClientFn::ReciveMessage, std::make_shared<ALBasicProtocolPack::ALProtocolBuf>(std::move(buf)));
}

}  // namespace BRXGame
