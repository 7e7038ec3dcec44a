#pragma once
// The login-server connection. Every event of every login-server connection reaches
// "ClientLS", replaced ones included; the next close event of any of them closes and
// empties the recycle pool.
#include "BRXGame/SocketClient.h"

namespace BRXGame {

class LSClient : public SocketClient<LSClient> {
 public:
  static constexpr const char* kTag = "[LSClient]";
  static constexpr const char* kGlobal = "ClientLS";

  void OnConnect();
  void OnError(const std::string& message);
  void OnDisconnect();
  void OnReceiveMessage(Bytes&& message);

 private:
  friend class SocketClient<LSClient>;
  LSClient() = default;
  static void AfterConnect(LSClient&) {}
};

}  // namespace BRXGame
