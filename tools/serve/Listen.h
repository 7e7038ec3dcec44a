#pragma once
// The listening socket and the accept loop shared by the local HTTP and WebSocket servers.
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <functional>
#include <string>

namespace Tools::Serve {

// Opens `acceptor` on host:port (port 0: any free port), with address reuse so that a
// restarted server gets its fixed port back while the previous run's connections linger
// in TIME_WAIT, and starts listening. Returns the port actually bound. Throws
// std::runtime_error "cannot listen on HOST:PORT: cause" (or "cannot listen on HOST: not
// an IP address"), leaving the acceptor closed.
unsigned short Listen(boost::asio::ip::tcp::acceptor& acceptor, const std::string& host, unsigned short port);

// Accepts connections on a listening `acceptor` one after another, on its context's
// thread, handing each to `onConnection`, until the acceptor is closed or its context
// stops. `onConnection` must keep the acceptor alive. When the process is out of
// descriptors the listener stays readable, so retrying at once would spin: accepting
// pauses for `pause` instead (logged once per episode), and the peers wait in the
// listen backlog meanwhile.
void AcceptConnections(boost::asio::ip::tcp::acceptor& acceptor, std::function<void(boost::asio::ip::tcp::socket)> onConnection,
                       std::function<void(const std::string&)> log,
                       std::chrono::milliseconds pause = std::chrono::milliseconds(100));

}  // namespace Tools::Serve
