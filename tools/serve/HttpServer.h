#pragma once
// The local HTTP server that stands in for the web service's CDN and the resource hosts:
// it serves the files of one directory (GET and HEAD, byte ranges, If-Range, ETag and
// Last-Modified), answers the host probe "checkspeed.txt" even when no such file exists,
// refuses paths that leave the directory, and injects faults chosen per path (Faults.h).
//
// It runs on its own thread with its own io_context, so a test can start it in-process
// and talk to it from the frame thread. Further services hook in before Start: routes
// answer requests under a path prefix (the web API), upgrade handlers take over
// connections that ask for a WebSocket.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tools/serve/Faults.h"

namespace Tools::Serve {

struct ServerOptions {
  std::filesystem::path root;
  std::string host = "127.0.0.1";
  unsigned short port = 0;  // 0: any free port
  FaultSet faults;
  // A client has this long to send a request's header: from connecting, or from the first
  // byte of a later request on the same connection.
  std::chrono::milliseconds headerTimeout{10'000};
  // How long a kept-alive connection may wait for its next request, and how long reading
  // a request body or writing an answer may go without finishing.
  std::chrono::milliseconds idleTimeout{30'000};
  // Connections open at once; one more is closed as soon as it is accepted.
  std::size_t maxConnections = 256;
  // Receives one line per request, on the server thread; empty: no request log.
  std::function<void(const std::string&)> log;
};

class HttpServer {
 public:
  using Request = boost::beast::http::request<boost::beast::http::string_body>;
  using Response = boost::beast::http::response<boost::beast::http::string_body>;
  // Answers a request, or nullopt to let the next route or the files answer it.
  using Route = std::function<std::optional<Response>(const Request&)>;
  // Owns the connection from here on; runs on the server thread.
  using UpgradeHandler = std::function<void(boost::asio::ip::tcp::socket, Request)>;

  explicit HttpServer(ServerOptions options);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Before Start. Prefixes are matched against the request path.
  void AddRoute(std::string pathPrefix, Route route);
  void AddUpgrade(std::string pathPrefix, UpgradeHandler handler);

  // Binds and starts the server thread. Throws std::runtime_error naming the address
  // when it cannot listen.
  void Start();
  // Closes every connection and joins the thread. Safe to call twice.
  void Stop();

  unsigned short port() const { return port_; }
  // "http://HOST:PORT"
  std::string url() const;
  // Replaces the fault rules; applies to requests that arrive from now on.
  void SetFaults(const FaultSet& faults);
  // Requests answered so far (any status).
  std::size_t requestCount() const { return requests_.load(); }

  // The server thread's context (after Start), for services that add their own
  // acceptors or timers.
  boost::asio::io_context& context() { return *io_; }

  struct Core;

 private:
  ServerOptions options_;
  std::unique_ptr<boost::asio::io_context> io_;
  std::shared_ptr<Core> core_;
  std::thread thread_;
  unsigned short port_ = 0;
  std::atomic<std::size_t> requests_{0};
  bool running_ = false;
  std::vector<std::pair<std::string, Route>> pendingRoutes_;
  std::vector<std::pair<std::string, UpgradeHandler>> pendingUpgrades_;
};

}  // namespace Tools::Serve
