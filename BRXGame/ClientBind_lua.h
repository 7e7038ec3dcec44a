#pragma once
// IClientBindLua over a script table of the environment that LuaManager owns.
#include <memory>

#include "BRXGame/IClientBindLua.h"
#include "Engine/Lua/Bridge.h"

namespace BRXGame {

enum class ClientFn { ReciveMessage, OnConnect, ConnectFail, DisConnect };
inline constexpr const char* kClientFnNames[] = {"ReciveMessage", "OnConnect", "ConnectFail", "DisConnect"};

// Each call looks its function up in the table again: a missing one raises
// "no such function <name>", a script error comes back as Engine::Lua::ScriptError.
class ClientBindLua : public IClientBindLua {
 public:
  explicit ClientBindLua(Engine::Lua::Bridge<ClientFn> bridge) : bridge_(std::move(bridge)) {}

  // The global `name` of the environment that LuaManager owns; null when there is no
  // environment or no such global. A global that is not a table throws.
  static std::shared_ptr<IClientBindLua> Bind(const char* name);

  void ReciveMessage(ALBasicProtocolPack::ALProtocolBuf buf) override;
  void OnConnect() override { bridge_.Call(ClientFn::OnConnect); }
  void ConnectFail() override { bridge_.Call(ClientFn::ConnectFail); }
  void DisConnect() override { bridge_.Call(ClientFn::DisConnect); }

  const Engine::Lua::Table& table() const { return bridge_.table(); }

 private:
  Engine::Lua::Bridge<ClientFn> bridge_;
};

}  // namespace BRXGame
