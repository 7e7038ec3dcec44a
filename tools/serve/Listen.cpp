#include "tools/serve/Listen.h"

#include <fmt/format.h>

#include <stdexcept>

namespace Tools::Serve {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

unsigned short Listen(tcp::acceptor& acceptor, const std::string& host, unsigned short port) {
  boost::system::error_code ec;
  auto address = asio::ip::make_address(host, ec);
  if (ec) throw std::runtime_error(fmt::format("cannot listen on {}: not an IP address", host));
  tcp::endpoint endpoint(address, port);
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  tcp::endpoint bound;
  if (!ec) bound = acceptor.local_endpoint(ec);
  if (ec) {
    boost::system::error_code ignored;
    acceptor.close(ignored);
    throw std::runtime_error(fmt::format("cannot listen on {}:{}: {}", host, port, ec.message()));
  }
  return bound.port();
}

}  // namespace Tools::Serve
