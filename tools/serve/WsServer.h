#pragma once
// A small WebSocket server on its own thread: the login and game servers of `t7 serve`
// (WsGameServers.h) are two of these with different message handlers, and tests use it
// directly with handlers of their own.
//
// Every handler runs on the server thread. A session is one client connection; handlers
// reply through it (Send, Close). Faults (WsFaults) are read per connection when it is
// accepted, so SetFaults applies to the connections that come after it.
#include <boost/asio/io_context.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace Tools::Serve {

// "refuse[=N]": answer the first N upgrade requests (all without N) with 503 and close.
// "close=N": close each connection (code 1000) once N messages from the client were handled.
// "delay=MS": handle each client message MS milliseconds after it arrived.
// "drop": end each connection without a close frame once its first message was handled
// (and the answers to it were sent).
// Faults are separated by ",". Throws std::invalid_argument naming what does not parse.
struct WsFaults {
  int refuse = 0;  // connections still to refuse; -1: every one
  int closeAfter = 0;
  int delayMs = 0;
  bool drop = false;
  std::string text;

  static WsFaults Parse(std::string_view spec);
  bool Empty() const { return refuse == 0 && closeAfter == 0 && delayMs == 0 && !drop; }
};

class WsSession {
 public:
  using Bytes = std::vector<std::uint8_t>;
  virtual ~WsSession() = default;
  // Queues one binary message (ignored once the connection is closing).
  virtual void Send(Bytes message) = 0;
  // Queues it `ms` milliseconds from now, unless the connection has ended by then.
  virtual void SendAfter(int ms, Bytes message) = 0;
  // Sends what is queued, then a close frame.
  virtual void Close(std::uint16_t code = 1000, const std::string& reason = {}) = 0;
  // Ends the connection without a close frame.
  virtual void Drop() = 0;
  virtual std::uint64_t id() const = 0;
  // Free for the handlers (a logged-in user id, for example).
  std::int64_t user = 0;
};

class WsServer {
 public:
  using Bytes = WsSession::Bytes;
  struct Handlers {
    std::function<void(WsSession&)> onOpen;
    std::function<void(WsSession&, Bytes&&)> onMessage;
    std::function<void(WsSession&)> onClose;
  };
  struct Options {
    std::string name = "ws";  // in log lines
    std::string host = "127.0.0.1";
    std::uint16_t port = 0;   // 0: any free port
    WsFaults faults;
    // A client has this long from connecting to send its whole upgrade request.
    std::chrono::milliseconds headerTimeout{10'000};
    std::function<void(const std::string&)> log;  // server thread; empty: no log
  };

  WsServer(Options options, Handlers handlers);
  ~WsServer();
  WsServer(const WsServer&) = delete;
  WsServer& operator=(const WsServer&) = delete;

  // Binds and starts the thread. Throws std::runtime_error naming the address when it
  // cannot listen.
  void Start();
  // Closes every connection and joins the thread. Safe to call twice.
  void Stop();

  std::uint16_t port() const { return port_; }
  std::string url() const;  // "ws://HOST:PORT"
  const std::string& host() const { return options_.host; }

  void SetFaults(const WsFaults& faults);
  // Runs `fn` on the server thread (for pushes from elsewhere).
  void Post(std::function<void()> fn);

  // Counters, readable from any thread.
  std::size_t accepted() const { return accepted_.load(); }
  std::size_t refused() const { return refused_.load(); }
  std::size_t messagesIn() const { return messagesIn_.load(); }
  std::size_t open() const { return open_.load(); }

  struct Core;

 private:
  Options options_;
  Handlers handlers_;
  std::unique_ptr<boost::asio::io_context> io_;
  std::shared_ptr<Core> core_;
  std::thread thread_;
  std::uint16_t port_ = 0;
  bool running_ = false;
  std::atomic<std::size_t> accepted_{0}, refused_{0}, messagesIn_{0}, open_{0};
};

}  // namespace Tools::Serve
