/*
 * Registers the game connection's class for the scripts: the shared client surface plus the four
 * event handlers. They are the same methods the socket calls, so calling one on a stale connection
 * closes that connection instead of reaching the script table.
 */
#include "BRXGame/GSClient.h"
#include "BRXGame/SocketClient_lua.h"

namespace BRXGame {
namespace {

void BindGSClient(lua_State* L) {
  Engine::Lua::Class<GSClient> cls(L, "BRXGame.GSClient");
  BindSocketClient(cls)
      // The socket's handlers, callable directly.
      .Method("OnConnect", &GSClient::OnConnect, "as if the socket opened: `ClientGS:OnConnect()`")
      .Method("OnError", [](GSClient& c, std::optional<std::string> message) { c.OnError(message.value_or("")); },
              "(message?) -- as if the socket failed: `ClientGS:ConnectFail()`")
      .Method("OnDisconnect", &GSClient::OnDisconnect, "as if the socket closed: `ClientGS:DisConnect()`")
      .Method("OnReceiveMessage", [](GSClient& c, std::optional<Engine::Lua::Bytes> data) {
        // nil becomes an empty message, so the script still receives a buffer, over no bytes.
        c.OnReceiveMessage(data ? std::move(*data) : Engine::Lua::Bytes());
      }, "(data?) -- as if a message arrived: `ClientGS:ReciveMessage(buf)` over the bytes");
}

const Engine::Lua::AutoBind g_bind("GSClient", &BindGSClient);

}  // namespace
}  // namespace BRXGame
