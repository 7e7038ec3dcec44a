#include "BRXGame/GSClient.h"
#include "BRXGame/SocketClient_lua.h"

namespace BRXGame {
namespace {

void BindGSClient(lua_State* L) {
  Engine::Lua::Class<GSClient> cls(L, "BRXGame.GSClient");
  BindSocketClient(cls)
      // The socket's handlers, callable directly.
      .Method("OnConnect", &GSClient::OnConnect)
      .Method("OnError", [](GSClient& c, std::optional<std::string> message) { c.OnError(message.value_or("")); })
      .Method("OnDisconnect", &GSClient::OnDisconnect)
      .Method("OnReceiveMessage", [](GSClient& c, std::optional<Engine::Lua::Bytes> data) {
        c.OnReceiveMessage(data ? std::move(*data) : Engine::Lua::Bytes());
      });
}

const Engine::Lua::AutoBind g_bind("GSClient", &BindGSClient);

}  // namespace
}  // namespace BRXGame
