/*
 * Passes the game socket's events to the script table, but only for the current connection. Each
 * handler asks Stale first; a replaced or disconnected connection is closed and cleared there, and
 * its event goes no further.
 */
#include "BRXGame/GSClient.h"

#include "T7Framework/ForScript/MonoLoops.h"

namespace BRXGame {

namespace {
// At application quit MonoLoops disconnects the current connection (nothing without one).
const bool g_quitHook = [] {
  T7Framework::ForScript::MonoLoops::quitHooks().disconnectGameServer = [] { GSClient::Disconnect(); };
  return true;
}();
}  // namespace

using T7Framework::Utils::Log;

void GSClient::AfterConnect(GSClient& conn) { Log::I("[GSClient] 成功建立连接，添加连接至活跃：{0}", conn.hash()); }

bool GSClient::Stale(const char* handler) {
  // A connection that was already cleared has no socket and gives false too, but its script side
  // is gone, so the handlers still call nothing.
  if (Instance.get() == this || !mWebSocket) return false;
  // fmt fills in the handler and turns `{{0}}` into `{0}`, which the log call fills with the hash.
  Log::I(fmt::format("[GSClient]->[{}] 非当前连接对象逻辑处理, 开始执行断开：{{0}}", handler), hash());
  mWebSocket->Close();
  mClientBindLua.reset();
  mWebSocket.reset();
  if (Remove(mRecycleConn, this) && std::string_view(handler) == "OnConnect")
    Log::I("[GSClient]->[OnConnect] 成功断开连接，移除连接：{0}", hash());
  // The socket is null by now, so this connection counts as ended and leaves the active pool.
  ForgetIfEnded();
  return true;
}

void GSClient::OnConnect() {
  if (Stale("OnConnect")) return;
  if (mClientBindLua) mClientBindLua->OnConnect();
}

void GSClient::OnError(const std::string&) {
  if (Stale("OnError")) return;
  if (mClientBindLua) mClientBindLua->ConnectFail();
}

void GSClient::OnReceiveMessage(Bytes&& message) {
  if (Stale("OnReceiveMessage")) return;
  if (mClientBindLua) DeliverMessage(*mClientBindLua, std::move(message));
}

void GSClient::OnDisconnect() {
  if (Stale("OnDisconnect")) return;
  // A destructor does this so that it also happens when the script's handler throws.
  struct Forget {
    GSClient* self;
    ~Forget() { self->ForgetIfEnded(); }
  } forget{this};
  if (mClientBindLua) mClientBindLua->DisConnect();
}

}  // namespace BRXGame
