#pragma once
// The game-server connection. Only the current connection reaches "ClientGS": a stale
// one (not current, still holding its socket) is closed and cleared by the first event
// it raises, and the scripts never hear from it.
#include "BRXGame/SocketClient.h"

namespace BRXGame {

class GSClient : public SocketClient<GSClient> {
 public:
  static constexpr const char* kTag = "[GSClient]";
  static constexpr const char* kGlobal = "ClientGS";

  // The socket's event handlers; the scripts may call them too.
  void OnConnect();
  void OnError(const std::string& message);
  void OnDisconnect();
  void OnReceiveMessage(Bytes&& message);

 private:
  friend class SocketClient<GSClient>;
  GSClient() = default;
  static void AfterConnect(GSClient& conn);
  // Closes and clears a stale connection; true when it was one.
  bool Stale(const char* handler);
};

}  // namespace BRXGame
