// Front-end pick, probes and rotation against front ends on loopback.
#include <gtest/gtest.h>

#include <future>

#include "Engine/Core/Time.h"
#include "T7Framework/Network/PHP/PHP_URL.h"
#include "T7Framework/Config/GameConfig.h"
#include "tests/support/WebFixture.h"

namespace {

using Engine::LogType;
using T7Framework::GameConfig;
using T7Framework::Network::PHP::PHP_URL;
using Tools::Serve::FaultSet;
using Tools::Serve::HttpServer;

class PHP_URLTest : public webtest::WebTest {
 protected:
  // A second front end with its own faults, serving the same directory.
  std::string StartOther(const std::string& faults) {
    Tools::Serve::ServerOptions o;
    o.root = www.path();
    o.faults = FaultSet::Parse(faults);
    others.push_back(std::make_unique<HttpServer>(std::move(o)));
    others.back()->Start();
    return "127.0.0.1:" + std::to_string(others.back()->port());
  }
  // A second front end whose probe is answered only once Release is called, so that it
  // is the later answer however the two are scheduled.
  std::string StartHeld() {
    Tools::Serve::ServerOptions o;
    o.root = www.path();
    others.push_back(std::make_unique<HttpServer>(std::move(o)));
    others.back()->AddRoute("/cdn/checkspeed.txt", [held = released_.get_future().share()](const HttpServer::Request& req)
                                                       -> std::optional<HttpServer::Response> {
      held.wait();
      HttpServer::Response res{boost::beast::http::status::ok, req.version()};
      res.body() = "ok\n";
      res.prepare_payload();
      return res;
    });
    others.back()->Start();
    return "127.0.0.1:" + std::to_string(others.back()->port());
  }
  void Release() {
    if (!releasedSet_) released_.set_value();
    releasedSet_ = true;
  }
  static std::string Refused() { return "127.0.0.1:" + std::to_string(webtest::FreeLoopbackPort()); }

  void TearDown() override {
    Release();  // a held probe would keep its server from stopping
    WebTest::TearDown();
    for (auto& s : others) s->Stop();
  }

  std::vector<std::unique_ptr<HttpServer>> others;

 private:
  std::promise<void> released_;
  bool releasedSet_ = false;
};

TEST_F(PHP_URLTest, OtherChannelsTakeTheFirstFrontEndWithoutProbing) {
  Configure({"first.example:8080", "second.example"}, "5000");
  GameConfig::APIUrls = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"api.one", "api.two"});
  auto pick = PHP_URL::Pick([](int) { ADD_FAILURE() << "no probe, no progress"; });
  ASSERT_TRUE(pick.IsDone());
  EXPECT_TRUE(pick.Result());
  EXPECT_EQ(PHP_URL::Base(), "first.example:8080");
  EXPECT_EQ(PHP_URL::Cdn(), "http://first.example:8080/cdn");
  EXPECT_EQ(PHP_URL::Api(), "http://api.one/api");
  EXPECT_EQ(PHP_URL::AutoSeed(), 0);
  Frames(2);
  EXPECT_EQ(server->requestCount(), 0u);
}

TEST_F(PHP_URLTest, OnlyTheThirdFrontEndAnswersSoItWins) {
  const std::string failing = StartOther("*checkspeed.txt:status=503");
  const std::string refused = Refused();
  Configure({refused, failing, ServeHost()}, "1000");

  std::vector<std::pair<int, std::uint64_t>> progress;
  auto pick = PHP_URL::Pick([&](int n) { progress.emplace_back(n, Engine::Time::frameCount()); });
  // All three probes are started before Pick first waits.
  ASSERT_EQ(progress.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(progress[i].first, i + 1);
    EXPECT_EQ(progress[i].second, 0u);
  }
  EXPECT_TRUE(Await(pick));
  EXPECT_EQ(PHP_URL::AutoSeed(), 2);
  EXPECT_EQ(PHP_URL::Base(), ServeHost());
  EXPECT_EQ(PHP_URL::Cdn(), "http://" + ServeHost() + "/cdn");

  for (const auto& host : {refused, failing, ServeHost()})
    EXPECT_TRUE(Logged(LogType::Log, "开始测试：http://" + host + "/cdn/checkspeed.txt")) << host;
  EXPECT_TRUE(Logged(LogType::Log, "最终确认的地址为：" + ServeHost() + ", http://" + ServeHost() + "/cdn, " +
                                       "http://127.0.0.1:1/api"));

  // A reported failure moves on cyclically: from the third front end to the first.
  PHP_URL::SetDirty(true);
  EXPECT_EQ(PHP_URL::GetCdn(), "http://" + refused + "/cdn");
  EXPECT_FALSE(PHP_URL::Dirty());
  EXPECT_EQ(PHP_URL::Base(), refused);
  EXPECT_EQ(PHP_URL::GetCdn(), "http://" + refused + "/cdn") << "no rotation without Dirty";
}

TEST_F(PHP_URLTest, TheFirstAnswerWinsAndLaterOnesChangeNothing) {
  const std::string slow = StartHeld();
  Configure({slow, ServeHost()}, "2000");
  EXPECT_TRUE(Await(PHP_URL::Pick()));
  EXPECT_EQ(PHP_URL::Base(), ServeHost());
  // Let the slow probe finish as well.
  Release();
  StepUntil([&] { return others[0]->requestCount() == 1 && Logged(LogType::Log, slow + "/cdn/checkspeed.txt 完成了"); }, 60);
  EXPECT_TRUE(Logged(LogType::Log, slow + "/cdn/checkspeed.txt 完成了"));
  EXPECT_EQ(PHP_URL::Base(), ServeHost());
  EXPECT_EQ(PHP_URL::AutoSeed(), 1);
}

TEST_F(PHP_URLTest, PickGivesUpWhenNoFrontEndAnswers) {
  // Every probe failed: false at once, not a wait without end.
  Configure({Refused(), Refused()}, "1000");
  EXPECT_FALSE(Await(PHP_URL::Pick(), 10));
  EXPECT_EQ(PHP_URL::Base(), "");
  EXPECT_TRUE(Logged(LogType::Warning, "none of the 2 front ends answered"));

  // Probes that hang: false once the bound has passed.
  const std::string hanging = StartOther("*checkspeed.txt:delay=120000");
  Configure({hanging}, "1000");
  PHP_URL::PickTimeoutSeconds = 0.3;
  const double start = Engine::Time::realtimeSinceStartup();
  EXPECT_FALSE(Await(PHP_URL::Pick(), 100));
  // Not before the bound, and long before the probe would have answered.
  const double took = Engine::Time::realtimeSinceStartup() - start;
  EXPECT_GE(took, 0.3);
  EXPECT_LT(took, 60);
  PHP_URL::PickTimeoutSeconds = 10;

  // The next pick is not decided by the probe of the one that gave up.
  Configure({ServeHost()}, "1000");
  EXPECT_TRUE(Await(PHP_URL::Pick()));
  EXPECT_EQ(PHP_URL::Base(), ServeHost());
}

TEST_F(PHP_URLTest, EmptyHostListsFailWithAClearError) {
  struct Case {
    std::shared_ptr<std::vector<std::string>> php, api;
    const char* named;
  };
  auto list = [](std::vector<std::string> v) { return std::make_shared<std::vector<std::string>>(std::move(v)); };
  for (const auto& c : {Case{list({}), list({"a"}), "PHPUrls"}, Case{nullptr, list({"a"}), "PHPUrls"},
                        Case{list({"h"}), list({}), "APIUrls"}}) {
    GameConfig::PHPUrls = c.php;
    GameConfig::APIUrls = c.api;
    GameConfig::ChannelId = "1000";
    auto pick = PHP_URL::Pick();
    ASSERT_TRUE(pick.IsFaulted()) << c.named;
    try {
      pick.Result();
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
    }
  }
  GameConfig::PHPUrls = list({});
  EXPECT_THROW(PHP_URL::GetCdn(), std::runtime_error);
}

TEST_F(PHP_URLTest, RotationWalksTheListCyclically) {
  Configure({"a", "b", "c"}, "5000");
  EXPECT_TRUE(Await(PHP_URL::Pick()));
  std::vector<std::string> seen;
  for (int i = 0; i < 4; ++i) {
    seen.push_back(PHP_URL::GetCdn());
    PHP_URL::SetDirty(true);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"http://a/cdn", "http://b/cdn", "http://c/cdn", "http://a/cdn"}));
  EXPECT_EQ(PHP_URL::Api(), "http://127.0.0.1:1/api");
}

}  // namespace
