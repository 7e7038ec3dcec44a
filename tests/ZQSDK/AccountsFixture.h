#pragma once
// The account service in-process behind the real desktop native layer: the bridge
// started against it, frames stepped until each operation's outcome, and the secrets a
// test saw, to look for in the logs.
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "tests/ZQSDK/SdkFixture.h"
#include "tools/serve/AccountService.h"
#include "tools/serve/HttpServer.h"
#include "ZQSDK_Package/ZQSDK_PhpApiCommonLib.h"

namespace accountstest {

using namespace sdktest;
using Json = nlohmann::ordered_json;

struct Failure {
  std::int32_t code = 0;
  std::string text;
};

class Accounts : public SdkTest {
 protected:
  void SetUp() override {
    SdkTest::SetUp();
    Tools::Serve::AccountServiceOptions o;
    o.database = (dbDir / "accounts.db").string();
    o.tokenTtl = 600;
    o.now = [this] { return clock.load(); };
    service = std::make_unique<Tools::Serve::AccountService>(o);
    Tools::Serve::ServerOptions so;
    so.root = dbDir.path();
    so.log = [this](const std::string& line) {
      std::lock_guard guard(serviceLogLock);
      serviceLog.push_back(line);
    };
    server = std::make_unique<Tools::Serve::HttpServer>(so);
    service->Attach(*server);
    server->Start();
  }
  void TearDown() override {
    NativeSdk::Uninstall();
    server->Stop();
    SdkTest::TearDown();
  }
  std::string Profile(const std::string& url) {
    return std::string(kComponents).replace(std::string(kComponents).rfind(']'), 1,
                                            R"(, {"tag": "ZQSDK_PhpApi_Common", "version": "0.1.3.0"})"
                                            // The outside accounts' libraries check that their components are listed.
                                            R"(, {"tag": "ZQSDK_Facebook", "version": "0.1.1.5"})"
                                            R"(, {"tag": "ZQSDK_Google", "version": "0.2.11.0"})"
                                            R"(, {"tag": "ZQSDK_ZQAcc", "version": "0.1.0.0"}])") +
           R"(, "webApi": ")" + url + "\"";
  }
  void StartAgainst(const std::string& url) {
    ASSERT_TRUE(Start(Profile(url)));
    ASSERT_TRUE(ZQSDK_PhpApi_CommonLib::g_isInit());
  }
  // Steps frames until `done`; the replies come from other threads, so frames take a
  // moment each. The cap only ends a test that would hang.
  template <class F>
  bool Until(F done) {
    for (int i = 0; i < 20000 && !done(); ++i) {
      Frames();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  // One operation's outcome: its result or its failure.
  template <class T, class Op>
  std::pair<std::optional<T>, std::optional<Failure>> Run(Op op) {
    std::optional<T> result;
    std::optional<Failure> failure;
    bool done = false;
    op([&](const std::optional<T>& r) { result = r.value_or(T{}), done = true; },
       [&](std::int32_t c, const std::string& t) { failure = Failure{c, t}, done = true; });
    EXPECT_TRUE(Until([&] { return done; }));
    return {result, failure};
  }
  template <class Op>
  std::pair<std::optional<std::string>, std::optional<Failure>> RunText(Op op) {
    std::optional<std::string> result;
    std::optional<Failure> failure;
    bool done = false;
    op([&](const std::string& r) { result = r, done = true; },
       [&](std::int32_t c, const std::string& t) { failure = Failure{c, t}, done = true; });
    EXPECT_TRUE(Until([&] { return done; }));
    return {result, failure};
  }

  ZQSDK_PhpApiCommon_2Engine_user_login GuestLogin() {
    using L = ZQSDK_PhpApiCommonLib_Account;
    auto [account, f1] = Run<ZQSDK_PhpApiCommon_2Engine_account_login>(
        [](auto s, auto f) { L::accountLogin_guest(s, f); });
    EXPECT_TRUE(account && !f1);
    ZQSDK_PhpApiCommon_2SDK_user_login req{account->account_token, "af", "", "NZ"};
    auto [user, f2] = Run<ZQSDK_PhpApiCommon_2Engine_user_login>(
        [&](auto s, auto f) { ZQSDK_PhpApiCommonLib_UserHandle::user_login(req, s, f); });
    EXPECT_TRUE(user && !f2) << (f2 ? f2->text : "");
    return user.value_or(ZQSDK_PhpApiCommon_2Engine_user_login{});
  }

  // Every secret the suite saw, to look for in the logs.
  std::vector<std::string> secrets;
  // Both logs: the shell's capture and the service's own request log.
  void NoSecretLogged() {
    for (const auto& l : logs)
      for (const auto& s : secrets) EXPECT_EQ(l.condition.find(s), std::string::npos) << l.condition;
    std::lock_guard guard(serviceLogLock);
    EXPECT_FALSE(serviceLog.empty()) << "the service logged no request";
    for (const auto& l : serviceLog)
      for (const auto& s : secrets) EXPECT_EQ(l.find(s), std::string::npos) << l;
  }
  std::mutex serviceLogLock;
  std::vector<std::string> serviceLog;

  t7test::TempDir dbDir;
  std::atomic<std::int64_t> clock{1'800'000'000};
  std::unique_ptr<Tools::Serve::AccountService> service;
  std::unique_ptr<Tools::Serve::HttpServer> server;
};

}  // namespace accountstest
