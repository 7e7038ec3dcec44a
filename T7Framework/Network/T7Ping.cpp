#include "T7Framework/Network/T7Ping.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <fmt/format.h>

#include "Engine/Async/Scheduler.h"
#include "Engine/Core/Time.h"
#include "Engine/Net/Ping.h"
#include "T7Framework/Network/NetLog.h"

namespace T7Framework::Network {
namespace {

class EngineEcho final : public T7Ping::Echo {
 public:
  explicit EngineEcho(const std::string& ip) : ping_(ip) {}
  bool isDone() const override { return ping_.isDone(); }
  double time() const override { return ping_.time(); }
  std::string error() const override { return ping_.error(); }

 private:
  Engine::Net::Ping ping_;
};

// The first IPv4 address of a name, empty when it has none. The echo is IPv4 only, so
// IPv6 answers are not asked for.
std::string ResolveFirst(const std::string& name, bool& any) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  any = false;
  if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found) return {};
  any = true;
  char text[INET_ADDRSTRLEN] = {};
  const auto* addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  const bool ok = ::inet_ntop(AF_INET, &addr->sin_addr, text, sizeof text) != nullptr;
  ::freeaddrinfo(found);
  return ok ? std::string(text) : std::string{};
}

}  // namespace

const std::regex T7Ping::ipMatch(
    "^(([0-9]|[1-9][0-9]|1[0-9]{2}|2[0-4][0-9]|25[0-5])\\.){3}([0-9]|[1-9][0-9]|1[0-9]{2}|2[0-4][0-9]|25[0-5])$");

T7Ping::T7Ping(std::string host) : host_(std::move(host)) {
  const std::string name = host_.substr(0, host_.find(':'));
  if (std::regex_match(name, ipMatch)) {
    ip_ = name;
    return;
  }
  bool any = false;
  std::string ip = ResolveFirst(name, any);
  if (!any)
    detail::LogE("无法正确获取指定url的ip列表: {0}", host_);
  else if (ip.empty())
    detail::LogE("ip为空: {0}", host_);
  else
    ip_ = std::move(ip);
}

// By value: the probe object may be let go while its measurement runs.
Engine::Async::Task<float> T7Ping::Measure(std::string host, std::string ip) {
  if (ip.empty()) throw std::runtime_error(fmt::format("T7Ping: \"{}\" was not resolved to an address", host));
  std::unique_ptr<Echo> echo = EchoFactory ? EchoFactory(ip) : std::unique_ptr<Echo>(std::make_unique<EngineEcho>(ip));
  const double deadline = Engine::Time::time() + TimeoutSeconds;
  // A named awaiter: GCC 12 destroys a temporary one with a non-trivial member twice.
  Engine::Async::WaitUntil answered{[&] { return echo->isDone() || Engine::Time::time() >= deadline; }};
  co_await answered;
  if (!echo->isDone())
    throw PingTimeout(fmt::format("T7Ping: no echo reply from {} within {} s", ip, TimeoutSeconds));
  if (const std::string why = echo->error(); !why.empty())
    throw std::runtime_error(fmt::format("T7Ping: echo to {} failed: {}", ip, why));
  co_return static_cast<float>(echo->time());
}

Engine::Async::Task<float> T7Ping::Start() { return Measure(host_, ip_); }

}  // namespace T7Framework::Network
