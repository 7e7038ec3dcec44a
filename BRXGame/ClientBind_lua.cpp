#include "BRXGame/ClientBind_lua.h"

#include "T7Framework/ForScript/LuaManager.h"

namespace BRXGame {

namespace {
const bool g_binder = [] {
  clientScriptBinder = &ClientBindLua::Bind;
  return true;
}();
}  // namespace

std::shared_ptr<IClientBindLua> ClientBindLua::Bind(const char* name) {
  auto& env = T7Framework::ForScript::LuaManager::Instance().Env;
  if (!env || env->Disposed()) return nullptr;
  auto bridge = Engine::Lua::BindGlobal<ClientFn>(*env, name, kClientFnNames);
  if (!bridge) return nullptr;
  return std::make_shared<ClientBindLua>(std::move(*bridge));
}

void ClientBindLua::ReciveMessage(ALBasicProtocolPack::ALProtocolBuf buf) {
  // Shared with the script, which may keep it past the call.
  bridge_.Call(ClientFn::ReciveMessage, std::make_shared<ALBasicProtocolPack::ALProtocolBuf>(std::move(buf)));
}

}  // namespace BRXGame
