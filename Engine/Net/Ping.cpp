/*
 * Sends one ICMP echo request per object and matches the reply that comes back later, without
 * blocking. The constructor opens the socket, builds and sends the packet, then puts the object on
 * a shared list of pending pings. PumpAll, hooked into the frame loop by the first successful
 * send, polls the objects on that list, and a ping leaves it on its reply, on failure or on
 * destruction. The list holds bare pointers and has no lock, so creation, pumping and destruction
 * must stay on one thread.
 */
#include "Engine/Net/Ping.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <stdexcept>

#include "Engine/Core/FrameLoop.h"

namespace Engine::Net {
namespace {

constexpr std::size_t kPayload = 16;

std::vector<Ping*>& Pending() {
  static std::vector<Ping*> pending;
  return pending;
}

void EnsureHooked() {
  static bool hooked = false;
  if (hooked) return;
  hooked = true;
  FrameLoop::Main().AddPump([] { Ping::PumpAll(); });
}

// Wall-clock time, because the kernel's SO_TIMESTAMPNS stamps use that clock too; a monotonic
// clock could not be subtracted from them.
std::int64_t RealtimeNs() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// Ones' complement sum over big-endian 16-bit words. Carries are folded back in before inverting:
// FF FF 00 02 sums to 0x10001, folds to 0x0002 and gives 0xFFFD.
std::uint16_t Checksum(const std::uint8_t* data, std::size_t size) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i + 1 < size; i += 2) sum += static_cast<std::uint32_t>(data[i] << 8 | data[i + 1]);
  if (size % 2) sum += static_cast<std::uint32_t>(data[size - 1] << 8);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint16_t>(~sum);
}

std::mt19937& Random() {
  static std::mt19937 rng(std::random_device{}());
  return rng;
}

}  // namespace

// Takes both errno values as arguments because the second socket call overwrites the first one's
// errno.
std::string IcmpSocketError(int datagramErrno, int rawErrno) {
  std::string why = "ICMP echo is not available to this process: ";
  why += "an unprivileged ICMP socket was refused (" + std::string(std::strerror(datagramErrno)) + ")";
  if (datagramErrno == EACCES) why += ", the process's group is outside net.ipv4.ping_group_range";
  why += "; a raw ICMP socket was refused (" + std::string(std::strerror(rawErrno)) + ")";
  if (rawErrno == EPERM || rawErrno == EACCES) why += ", it needs CAP_NET_RAW";
  return why;
}

Ping::Ping(std::string ipv4) : ip_(std::move(ipv4)) {
  in_addr target{};
  if (inet_pton(AF_INET, ip_.c_str(), &target) != 1) throw std::invalid_argument("not an IPv4 address: \"" + ip_ + "\"");

  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
  int datagramErrno = errno;
  if (fd_ < 0) {
    fd_ = ::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd_ < 0) {
      Fail(IcmpSocketError(datagramErrno, errno));
      return;
    }
    raw_ = true;
  }
  socketKind_ = raw_ ? "raw" : "datagram";
  int on = 1;
  ::setsockopt(fd_, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);

  // Shared by all pings, so those in flight differ in sequence number; it wraps to 0 after 65535.
  static std::uint16_t nextSequence = 0;
  sequence_ = ++nextSequence;
  id_ = static_cast<std::uint16_t>(Random()());  // a datagram socket puts its own id here
  payload_.resize(kPayload);
  for (auto& b : payload_) b = static_cast<std::uint8_t>(Random()());

  // The checksum bytes 2 and 3 must still be zero when the sum is taken, so they are filled in
  // last.
  std::vector<std::uint8_t> packet(8 + kPayload, 0);
  packet[0] = ICMP_ECHO;
  packet[4] = static_cast<std::uint8_t>(id_ >> 8);
  packet[5] = static_cast<std::uint8_t>(id_);
  packet[6] = static_cast<std::uint8_t>(sequence_ >> 8);
  packet[7] = static_cast<std::uint8_t>(sequence_);
  std::copy(payload_.begin(), payload_.end(), packet.begin() + 8);
  auto sum = Checksum(packet.data(), packet.size());
  packet[2] = static_cast<std::uint8_t>(sum >> 8);
  packet[3] = static_cast<std::uint8_t>(sum);

  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr = target;
  // Taken right before the send so that socket setup does not count towards the round trip.
  sentNs_ = RealtimeNs();
  if (::sendto(fd_, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0) {
    Fail("ICMP echo to " + ip_ + " could not be sent: " + std::strerror(errno));
    return;
  }
  Pending().push_back(this);
  EnsureHooked();
}

// Leaving the list here keeps a later PumpAll from calling Poll on a destroyed object.
Ping::~Ping() {
  auto& p = Pending();
  p.erase(std::remove(p.begin(), p.end(), this), p.end());
  if (fd_ >= 0) ::close(fd_);
}

// Also called from the constructor before the ping is listed, where the erase finds nothing. The
// socket stays open until the destructor closes it.
void Ping::Fail(std::string error) {
  done_ = true;
  time_ = -1;
  error_ = std::move(error);
  auto& p = Pending();
  p.erase(std::remove(p.begin(), p.end(), this), p.end());
}

void Ping::PumpAll() {
  auto pending = Pending();  // a copy: finished pings leave the list
  for (auto* p : pending) p->Poll();
}

void Ping::Poll() {
  std::uint8_t buffer[1500];
  alignas(cmsghdr) char control[256];
  // Packets that do not match are dropped and the next one is read, until the reply is found or
  // the socket is empty. An empty or interrupted read leaves the ping pending for the next pump.
  for (;;) {
    iovec iov{buffer, sizeof buffer};
    sockaddr_in from{};
    msghdr msg{};
    msg.msg_name = &from;
    msg.msg_namelen = sizeof from;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    auto n = ::recvmsg(fd_, &msg, MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
      return Fail("ICMP echo reply from " + ip_ + " could not be read: " + std::strerror(errno));
    }
    // Fallback for a message that carries no kernel time stamp; it then includes the wait until
    // this frame's pump.
    std::int64_t receivedNs = RealtimeNs();
    for (auto* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
      if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
        timespec ts{};
        std::memcpy(&ts, CMSG_DATA(c), sizeof ts);
        receivedNs = static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
      }
    }
    const std::uint8_t* icmp = buffer;
    auto size = static_cast<std::size_t>(n);
    if (raw_) {
      // A raw socket hands over the IP header too, and every ICMP packet of the host.
      if (size < 20) continue;
      // The low four bits count 32-bit words: a first byte of 0x45 gives 5 * 4 = 20 bytes of IP
      // header to skip.
      std::size_t ihl = static_cast<std::size_t>(buffer[0] & 0x0F) * 4;
      if (size < ihl) continue;
      icmp += ihl;
      size -= ihl;
    }
    if (size < 8 + kPayload || icmp[0] != ICMP_ECHOREPLY) continue;
    if (from.sin_addr.s_addr != inet_addr(ip_.c_str())) continue;
    std::uint16_t id = static_cast<std::uint16_t>(icmp[4] << 8 | icmp[5]);
    std::uint16_t seq = static_cast<std::uint16_t>(icmp[6] << 8 | icmp[7]);
    // The id is compared only for raw sockets, since on a datagram socket the reply carries the
    // kernel's id, not id_. The random payload tells this echo from others that share its sequence
    // number.
    if ((raw_ && id != id_) || seq != sequence_ || !std::equal(payload_.begin(), payload_.end(), icmp + 8)) continue;
    done_ = true;
    // Nanoseconds to milliseconds: 12,500,000 becomes 12.5. The clamp covers a wall clock set back
    // between send and receive, which would otherwise give a negative time.
    time_ = std::max(0.0, static_cast<double>(receivedNs - sentNs_) / 1e6);
    auto& p = Pending();
    p.erase(std::remove(p.begin(), p.end(), this), p.end());
    return;
  }
}

}  // namespace Engine::Net
