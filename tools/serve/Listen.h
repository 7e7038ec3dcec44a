#pragma once
// The listening socket shared by the local HTTP and WebSocket servers.
#include <boost/asio/ip/tcp.hpp>

#include <string>

namespace Tools::Serve {

// Opens `acceptor` on host:port (port 0: any free port), with address reuse so that a
// restarted server gets its fixed port back while the previous run's connections linger
// in TIME_WAIT, and starts listening. Returns the port actually bound. Throws
// std::runtime_error "cannot listen on HOST:PORT: cause" (or "cannot listen on HOST: not
// an IP address"), leaving the acceptor closed.
unsigned short Listen(boost::asio::ip::tcp::acceptor& acceptor, const std::string& host, unsigned short port);

}  // namespace Tools::Serve
