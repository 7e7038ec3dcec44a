#pragma once
// An in-process WebSocket server for client tests: echoes every message, except the
// texts "kick" (close 4001 "bye") and "drop" (ends without a close frame); keeps what
// it received.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tools/serve/WsServer.h"

namespace t7test {

inline std::vector<std::uint8_t> B(const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); }

struct EchoServer {
  using Bytes = Tools::Serve::WsServer::Bytes;
  EchoServer() {
    Tools::Serve::WsServer::Handlers h;
    h.onMessage = [this](Tools::Serve::WsSession& s, Bytes&& m) {
      {
        std::lock_guard lock(mutex);
        received.push_back(m);
      }
      if (m == B("kick")) return s.Close(4001, "bye");
      if (m == B("drop")) return s.Drop();
      s.Send(std::move(m));
    };
    h.onClose = [this](Tools::Serve::WsSession&) { closed++; };
    server = std::make_unique<Tools::Serve::WsServer>(Tools::Serve::WsServer::Options{}, std::move(h));
    server->Start();
  }
  std::vector<Bytes> Received() {
    std::lock_guard lock(mutex);
    return received;
  }
  std::string url() const { return server->url(); }
  std::uint16_t port() const { return server->port(); }

  std::unique_ptr<Tools::Serve::WsServer> server;
  std::mutex mutex;
  std::vector<Bytes> received;
  std::atomic<int> closed{0};
};

}  // namespace t7test
