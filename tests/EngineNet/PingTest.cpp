/*
 * Sends two echo requests to loopback and steps the main frame loop until both report done, then
 * checks errors and round-trip times. The other tests cover refused address strings and the text
 * for denied sockets.
 */
#include <chrono>
// ICMP echo on loopback.
#include <gtest/gtest.h>

#include <cerrno>

#include "Engine/Core/FrameLoop.h"
#include "Engine/Net/Ping.h"

namespace {

using Engine::Net::Ping;

TEST(NetPing, LoopbackAnswersWithinAFewFrames) {
  Ping a("127.0.0.1");
  Ping b("127.0.0.1");  // two at once: each takes only its own reply
  // Without a usable ICMP socket, the test skips and shows the reason.
  if (a.socketKind().empty()) GTEST_SKIP() << a.error();
  EXPECT_FALSE(a.isDone());
  // The deadline turns a lost reply into a failed assertion below instead of an endless loop.
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20); (!(a.isDone() && b.isDone())) && std::chrono::steady_clock::now() < until;) Engine::FrameLoop::Main().Step(0.016);
  ASSERT_TRUE(a.isDone());
  ASSERT_TRUE(b.isDone());
  EXPECT_EQ(a.error(), "");
  EXPECT_GE(a.time(), 0.0);
  EXPECT_LT(a.time(), 1000.0);
  EXPECT_GE(b.time(), 0.0);
}

TEST(NetPing, RejectsWhatIsNotAnIPv4Address) {
  for (const char* bad : {"", "localhost", "1.2.3", "256.1.1.1", "::1"}) EXPECT_THROW(Ping p(bad), std::invalid_argument) << bad;
}

TEST(NetPing, NamesBothCausesWhenNoSocketIsAllowed) {
  auto text = Engine::Net::IcmpSocketError(EACCES, EPERM);
  EXPECT_NE(text.find("net.ipv4.ping_group_range"), std::string::npos) << text;
  EXPECT_NE(text.find("CAP_NET_RAW"), std::string::npos) << text;
}

}  // namespace
