#include "BRXGame/LSClient.h"

#include "T7Framework/ForScript/MonoLoops.h"

#include <atomic>

namespace BRXGame {

namespace {
// At application quit MonoLoops disconnects the current connection (nothing without one).
const bool g_quitHook = [] {
  T7Framework::ForScript::MonoLoops::quitHooks().disconnectLoginServer = [] { LSClient::Disconnect(); };
  return true;
}();
}  // namespace

std::int32_t NextConnectionHash() {
  static std::atomic<std::int32_t> next{1};
  return next++;
}

void LSClient::OnConnect() {
  if (mClientBindLua) mClientBindLua->OnConnect();
}

void LSClient::OnError(const std::string&) {
  if (mClientBindLua) mClientBindLua->ConnectFail();
}

void LSClient::OnReceiveMessage(Bytes&& message) {
  if (mClientBindLua) DeliverMessage(*mClientBindLua, std::move(message));
}

void LSClient::OnDisconnect() {
  // The sweep happens even when the script's handler fails: the pool must not keep
  // replaced sockets open because of a script error.
  struct Sweep {
    ~Sweep() {
      while (!mRecycleConn.empty()) {
        Ptr conn = std::move(mRecycleConn.back());
        mRecycleConn.pop_back();
        if (conn->mWebSocket) conn->mWebSocket->Close();
      }
    }
  } sweep;
  struct Forget {
    LSClient* self;
    ~Forget() { self->ForgetIfEnded(); }
  } forget{this};
  if (mClientBindLua) mClientBindLua->DisConnect();
}

}  // namespace BRXGame
