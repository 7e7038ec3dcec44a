/*
 * Opens a listening socket and keeps one asynchronous accept pending on it, passing each new
 * socket to a callback. The loop object is owned by its own pending handler, so it lives until the
 * acceptor closes or its context is destroyed. Failed accepts are retried at once or after a
 * pause, depending on the error.
 */
#include "tools/serve/Listen.h"

#include <boost/asio/steady_timer.hpp>
#include <fmt/format.h>

#include <memory>
#include <stdexcept>

namespace Tools::Serve {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

unsigned short Listen(tcp::acceptor& acceptor, const std::string& host, unsigned short port) {
  boost::system::error_code ec;
  // Only literal addresses are accepted, so a name such as "localhost" throws here.
  auto address = asio::ip::make_address(host, ec);
  if (ec) throw std::runtime_error(fmt::format("cannot listen on {}: not an IP address", host));
  tcp::endpoint endpoint(address, port);
  acceptor.open(endpoint.protocol(), ec);
  // Each step runs only if the one before succeeded, so ec keeps the first failure for the
  // message.
  if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  tcp::endpoint bound;
  // With port 0 the system chooses, and only the bound socket knows the number.
  if (!ec) bound = acceptor.local_endpoint(ec);
  if (ec) {
    boost::system::error_code ignored;
    // Uses its own error code so that the cause in ec is not overwritten.
    acceptor.close(ignored);
    throw std::runtime_error(fmt::format("cannot listen on {}:{}: {}", host, port, ec.message()));
  }
  return bound.port();
}

namespace {

// Refers to the acceptor without owning it; the callback has to keep that alive.
struct AcceptLoop : std::enable_shared_from_this<AcceptLoop> {
  AcceptLoop(tcp::acceptor& a, std::function<void(tcp::socket)> on, std::function<void(const std::string&)> l, std::chrono::milliseconds p)
      : acceptor(a), retry(a.get_executor()), onConnection(std::move(on)), log(std::move(l)), pause(p) {}

  void Next() {
    acceptor.async_accept([self = shared_from_this()](const boost::system::error_code& ec, tcp::socket socket) {
      if (ec == asio::error::operation_aborted || !self->acceptor.is_open()) return;
      if (!ec) {
        // `paused` spans one run of failures, so its start and its end are logged once each,
        // however many retries lie between.
        if (self->paused && self->log) self->log("accepting again");
        self->paused = false;
        self->onConnection(std::move(socket));
        return self->Next();
      }
      if (ec == asio::error::connection_aborted) return self->Next();  // the peer gave up first
      // Out of descriptors or memory, or anything else that would fail again at once.
      if (!self->paused && self->log) self->log(fmt::format("cannot accept: {}; pausing for {} ms", ec.message(), self->pause.count()));
      self->paused = true;
      self->retry.expires_after(self->pause);
      self->retry.async_wait([self](const boost::system::error_code& e) {
        if (!e) self->Next();
      });
    });
  }

  tcp::acceptor& acceptor;
  asio::steady_timer retry;
  std::function<void(tcp::socket)> onConnection;
  std::function<void(const std::string&)> log;
  std::chrono::milliseconds pause;
  bool paused = false;
};

}  // namespace

void AcceptConnections(tcp::acceptor& acceptor, std::function<void(tcp::socket)> onConnection, std::function<void(const std::string&)> log,
                       std::chrono::milliseconds pause) {
  std::make_shared<AcceptLoop>(acceptor, std::move(onConnection), std::move(log), pause)->Next();
}

}  // namespace Tools::Serve
