#pragma once
// IClientBindLua over a script table of the environment that LuaManager owns.
#include <memory>

#include "BRXGame/IClientBindLua.h"
#include "Engine/Lua/Bridge.h"
#include "Engine/Lua/Doc.h"

namespace BRXGame {

enum class ClientFn { ReciveMessage, OnConnect, ConnectFail, DisConnect };
inline constexpr const char* kClientFnNames[] = {"ReciveMessage", "OnConnect", "ConnectFail", "DisConnect"};
// What the reference page says of them (the names as called, the misspellings included).
inline constexpr Engine::Lua::CalledFunction kClientFunctions[] = {
    {"ReciveMessage", "(buf: ALBasicProtocolPack.ALProtocolBuf)",
     "one binary WebSocket message arrived: `buf` is over its bytes at position 0; read the two shorts "
     "(main and sub id) and then the fields, all big-endian; the script may keep `buf`"},
    {"OnConnect", "()", "the connection is open; messages may be sent (`Instance:SendMessage(bytes)`)"},
    {"ConnectFail", "()", "the connection failed or broke with an error"},
    {"DisConnect", "()", "the connection's socket closed"},
};
static_assert(Engine::Lua::SameNames(kClientFnNames, kClientFunctions));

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
