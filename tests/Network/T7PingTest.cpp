// Latency probe: which address is pinged, the echo on loopback, time-out and failures.
#include <gtest/gtest.h>

#include "Engine/Core/Time.h"
#include "T7Framework/Network/T7Ping.h"
#include "tests/support/EngineFixture.h"

namespace {

using T7Framework::Network::PingTimeout;
using T7Framework::Network::T7Ping;

// Drives T7Ping's tasks by advancing frames and then reads either the measured time or the text of
// the failure. Most timing cases need no network: the static EchoFactory replaces the real echo
// with a StandIn whose state the test sets by hand. Because that factory is static and its lambda
// may refer to a test's locals, TearDown clears it before the next test.
class T7PingTest : public t7test::EngineTest {
 protected:
  void TearDown() override {
    T7Ping::EchoFactory = nullptr;
    EngineTest::TearDown();
  }

  template <class T>
  void StepUntilDone(const Engine::Async::Task<T>& t, int maxFrames = 100000) {
    // The frame limit turns a task that never ends into a failed assertion instead of a hang.
    for (int i = 0; i < maxFrames && !t.IsDone(); ++i) Frames(1);
    ASSERT_TRUE(t.IsDone());
  }
  template <class T>
  static std::string FailureOf(const Engine::Async::Task<T>& t) {
    try {
      t.Result();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "<no failure>";
  }
};

// Replies only once the test sets done. The time 12.5 is exact in a float, so the conversion from
// double loses nothing.
struct StandIn : T7Ping::Echo {
  bool done = false;
  std::string why;
  bool isDone() const override { return done; }
  double time() const override { return 12.5; }
  std::string error() const override { return why; }
};

TEST_F(T7PingTest, TheAddressPinged) {
  struct Case {
    const char* host;
    const char* ip;
  };
  for (auto c : {Case{"10.0.0.1:8080", "10.0.0.1"}, Case{"255.255.255.255", "255.255.255.255"},
                 // Not the pattern (a leading zero): resolved, and the resolver reads it as octal.
                 Case{"010.0.0.1", "8.0.0.1"}, Case{"localhost:9000", "127.0.0.1"}}) {
    EXPECT_EQ(T7Ping(c.host).IP(), c.ip) << c.host;
  }
  for (const char* text : {"1.2.3.4", "0.0.0.0", "199.250.249.9"}) EXPECT_TRUE(std::regex_match(text, T7Ping::ipMatch)) << text;
  // Each part must be 0 to 255 without a leading zero, and regex_match needs the whole text, so
  // even a trailing space fails.
  for (const char* text : {"1.2.3", "1.2.3.4.5", "256.1.1.1", "01.1.1.1", "1.1.1.1 ", "a.b.c.d"})
    EXPECT_FALSE(std::regex_match(text, T7Ping::ipMatch)) << text;
}

TEST_F(T7PingTest, AnUnresolvedHostIsLoggedAndCannotBeStarted) {
  // A label longer than 63 characters fails inside the resolver, without a query.
  const std::string host = std::string(70, 'x') + ".test:80";
  T7Ping ping(host);
  EXPECT_EQ(ping.IP(), "");
  EXPECT_TRUE(Logged(Engine::LogType::Error, "无法正确获取指定url的ip列表: " + host));
  // The task comes back already faulted, without a frame being advanced.
  auto t = ping.Start();
  ASSERT_TRUE(t.IsFaulted());
  EXPECT_NE(FailureOf(t).find("was not resolved"), std::string::npos);
}

TEST_F(T7PingTest, LoopbackAnswersOrTheCauseIsNamed) {
  auto t = T7Ping("127.0.0.1").Start();  // the probe object may go while the echo runs
  StepUntilDone(t);
  if (t.IsFaulted()) {
    // Systems that allow this process no ICMP socket: a clear reason, not a hang.
    EXPECT_NE(FailureOf(t).find("ICMP echo is not available"), std::string::npos) << FailureOf(t);
  } else {
    EXPECT_GE(t.Result(), 0.0f);
    EXPECT_LT(t.Result(), 1000.0f);
  }
}

TEST_F(T7PingTest, NoReplyFailsAfterThreeSecondsOfFrameTime) {
  T7Ping::EchoFactory = [](const std::string&) { return std::make_unique<StandIn>(); };
  auto t = T7Ping("10.0.0.1").Start();
  const double start = Engine::Time::time();
  StepUntilDone(t);
  // The tolerance is 0.025 seconds, one and a half frames at sixty a second, because the time-out
  // can only be noticed on a frame.
  EXPECT_NEAR(Engine::Time::time() - start, 3.0, 1.5 / 60);
  try {
    t.Result();
    ADD_FAILURE() << "no time-out";
  } catch (const PingTimeout& e) {
    EXPECT_NE(std::string(e.what()).find("10.0.0.1"), std::string::npos);
  }
}

TEST_F(T7PingTest, TheEchosOwnResultOrError) {
  // Not owned here: the unique_ptr goes to the ping, so the pointer is used only while that echo's
  // task is pending.
  StandIn* echo = nullptr;
  T7Ping::EchoFactory = [&](const std::string&) {
    auto e = std::make_unique<StandIn>();
    echo = e.get();
    return e;
  };
  T7Ping ping("10.0.0.2");
  auto ok = ping.Start();
  Frames(5);
  EXPECT_FALSE(ok.IsDone());
  echo->done = true;
  Frames(1);
  ASSERT_TRUE(ok.IsDone());
  EXPECT_FLOAT_EQ(ok.Result(), 12.5f);

  // Start calls the factory again at once, so echo already points to the second StandIn on the
  // next line.
  auto failed = ping.Start();
  echo->done = true;
  // The error outranks the time: this echo is done and still offers 12.5, yet the task must fail.
  echo->why = "socket refused";
  Frames(1);
  ASSERT_TRUE(failed.IsFaulted());
  EXPECT_NE(FailureOf(failed).find("socket refused"), std::string::npos);
}

}  // namespace
