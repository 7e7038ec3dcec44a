#pragma once
// Round-trip time to one host by ICMP echo, for the scripts to compare servers.
//
// The host text may carry a ":port", which is dropped. A dotted IPv4 address (four parts
// of 0-255 without leading zeros) is used as it is; anything else is resolved at
// construction (blocking) to its first IPv4 address. An unresolved host leaves IP empty
// after an error log, and Start then fails.
//
// Start sends one echo and completes with the round trip in milliseconds. It fails with
// PingTimeout when no reply came within 3 s of frame time, and at once, with the reason,
// when the system allows no ICMP socket to this process.
#include <functional>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>

#include "Engine/Async/Task.h"

namespace T7Framework::Network {

struct PingTimeout : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class T7Ping {
 public:
  explicit T7Ping(std::string host);

  // The address pinged; empty when the host was not resolved.
  const std::string& IP() const { return ip_; }

  Engine::Async::Task<float> Start();

  static const std::regex ipMatch;
  static inline double TimeoutSeconds = 3.0;

  // One echo in flight, as Start sees it. The engine's ICMP echo unless a test installs a
  // stand-in through EchoFactory.
  class Echo {
   public:
    virtual ~Echo() = default;
    virtual bool isDone() const = 0;
    virtual double time() const = 0;  // milliseconds
    virtual std::string error() const = 0;  // empty unless it failed
  };
  static inline std::function<std::unique_ptr<Echo>(const std::string& ip)> EchoFactory;

 private:
  static Engine::Async::Task<float> Measure(std::string host, std::string ip);
  std::string host_;
  std::string ip_;
};

}  // namespace T7Framework::Network
