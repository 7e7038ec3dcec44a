#pragma once
// What LSClient and GSClient share: one current connection per class, the pool of
// connections made current and the pool of replaced ones, and the wiring of a socket's
// events to the connection's handlers. Each class keeps its own copy of the class-wide
// state (one instantiation per class) and its own event rules (Derived's On* handlers).
//
// Derived gives: kTag ("[LSClient]"), kGlobal ("ClientLS"), the four handlers
// OnConnect(), OnError(const std::string&), OnDisconnect(), OnReceiveMessage(Bytes&&),
// and AfterConnect(conn), run once a new connection is current.
//
// Frame thread only; every event arrives from the WebSocket pump.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "BRXGame/IClientBindLua.h"
#include "Engine/Net/WebSocket.h"
#include "T7Framework/Utils/Log.h"

namespace BRXGame {

// The identity of a connection in log lines: unique for the process, never reused.
std::int32_t NextConnectionHash();

template <class Derived>
class SocketClient : public std::enable_shared_from_this<Derived> {
 public:
  using Ptr = std::shared_ptr<Derived>;
  using Bytes = Engine::Net::WebSocket::Bytes;

  std::shared_ptr<IClientBindLua> mClientBindLua;
  std::unique_ptr<Engine::Net::WebSocket> mWebSocket;

  static inline Ptr Instance;
  static inline std::vector<Ptr> mActiveConn;
  static inline std::vector<Ptr> mRecycleConn;

  // Replaces the current connection by a new one to ws://ip:port and starts connecting.
  // The replaced one is not closed here. An address the socket cannot take throws
  // before anything changes.
  static void Connect(const std::string& ip, std::uint16_t port) {
    Ptr conn = Create(ip, port);
    if (Instance) {
      Remove(mActiveConn, Instance.get());
      T7Framework::Utils::Log::I(std::string(Derived::kTag) + " 将要建立新的连接，从活跃池移除：{0}", Instance->hash());
      mRecycleConn.push_back(Instance);
      T7Framework::Utils::Log::I(std::string(Derived::kTag) + " 将要建立新的连接，添加入回收池：{0}", Instance->hash());
      // A socket that has already ended raises nothing more, so nothing would ever take
      // it out of the pool again.
      std::erase_if(mRecycleConn, [](const Ptr& p) { return p->Ended(); });
    }
    Instance = conn;
    conn->mWebSocket->Connect();
    mActiveConn.push_back(conn);
    Derived::AfterConnect(*conn);
  }

  // Starts closing the current socket and forgets the current connection at once. The
  // pools stay as they are.
  static void Disconnect() {
    if (!Instance) return;
    Ptr conn = std::move(Instance);
    Instance.reset();
    if (conn->mWebSocket) conn->mWebSocket->Close();
  }

  static bool IsConnected() { return Instance && Instance->mWebSocket && Instance->mWebSocket->IsOpen(); }

  // One binary message; nothing for an absent array or a connection without a socket.
  void SendMessage(const std::optional<Bytes>& data) {
    if (data && mWebSocket) mWebSocket->Send(*data);
  }

  std::int32_t hash() const { return hash_; }
  // No socket, or one that has closed: nothing more will come from this connection.
  bool Ended() const { return !mWebSocket || mWebSocket->state() == Engine::Net::WebSocketState::Closed; }

 protected:
  SocketClient() = default;

  static bool Remove(std::vector<Ptr>& pool, const Derived* conn) {
    auto it = std::find_if(pool.begin(), pool.end(), [conn](const Ptr& p) { return p.get() == conn; });
    if (it == pool.end()) return false;
    pool.erase(it);
    return true;
  }

  // A connection whose socket has ended and that is no longer current can never be
  // used again; without this the active pool would keep one per reconnect for good.
  void ForgetIfEnded() {
    if (Instance.get() != this && Ended()) Remove(mActiveConn, static_cast<Derived*>(this));
  }


  void Ok(const char* line) const { T7Framework::Utils::Log::I(line, hash_); }

 private:
  static Ptr Create(const std::string& ip, std::uint16_t port) {
    auto socket = std::make_unique<Engine::Net::WebSocket>(fmt::format("ws://{}:{}", ip, port));
    Ptr conn(new Derived());
    if (clientScriptBinder) conn->mClientBindLua = clientScriptBinder(Derived::kGlobal);
    std::weak_ptr<Derived> weak = conn;
    // Each handler holds its connection for the length of the call: a handler may drop
    // the last other reference (a pool sweep, a replaced socket).
    socket->onOpen = [weak] {
      if (auto c = weak.lock()) c->OnConnect();
    };
    socket->onError = [weak](const std::string& message) {
      if (auto c = weak.lock()) c->OnError(message);
    };
    socket->onClose = [weak](const Engine::Net::WebSocketClose&) {
      if (auto c = weak.lock()) c->OnDisconnect();
    };
    socket->onMessage = [weak](Bytes&& message) {
      if (auto c = weak.lock()) c->OnReceiveMessage(std::move(message));
    };
    conn->mWebSocket = std::move(socket);
    return conn;
  }

  std::int32_t hash_ = NextConnectionHash();
};

}  // namespace BRXGame
