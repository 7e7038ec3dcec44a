#pragma once
// One ICMP echo to an IPv4 address, for comparing servers by round-trip time.
//
// Sending happens at construction; the reply is picked up by the network pump of the
// frame loop (nothing blocks). The round trip is taken from the kernel's receive time
// stamp, so it does not depend on when the next frame runs.
//
// The echo goes through an unprivileged ICMP datagram socket when the system allows one
// to this process's group (net.ipv4.ping_group_range), else through a raw socket (which
// needs CAP_NET_RAW). When neither is allowed the ping finishes at once with an error that
// names both causes. A ping that gets no answer stays pending until destroyed: the caller
// owns the time-out.
#include <cstdint>
#include <string>
#include <vector>

namespace Engine::Net {

class Ping {
 public:
  // Throws std::invalid_argument unless `ipv4` is a dotted IPv4 address.
  explicit Ping(std::string ipv4);
  ~Ping();
  Ping(const Ping&) = delete;
  Ping& operator=(const Ping&) = delete;

  const std::string& ip() const { return ip_; }
  bool isDone() const { return done_; }
  // Round trip in milliseconds once the reply arrived; -1 before and after a failure.
  double time() const { return time_; }
  // Empty unless the echo could not be sent or received.
  const std::string& error() const { return error_; }
  // "datagram" or "raw": how the echo was sent; empty when no socket could be had.
  const std::string& socketKind() const { return socketKind_; }

  // Reads replies for every pending ping; the frame loop calls it.
  static void PumpAll();

 private:
  void Poll();
  void Fail(std::string error);

  std::string ip_;
  int fd_ = -1;
  bool raw_ = false;
  std::uint16_t id_ = 0;
  std::uint16_t sequence_ = 0;
  std::vector<std::uint8_t> payload_;
  std::int64_t sentNs_ = 0;
  bool done_ = false;
  double time_ = -1;
  std::string error_;
  std::string socketKind_;
};

// The message for a process that may open neither kind of ICMP socket.
std::string IcmpSocketError(int datagramErrno, int rawErrno);

}  // namespace Engine::Net
