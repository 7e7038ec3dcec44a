// Guest logins (account login, then user login) and then auto logins through the SDK bridge
// and the desktop native layer against the account service, one call at a time with the
// frames stepped until each reply; then the same account-login and auto-login requests sent
// by curl's command line to the same service in one process. Prints logins per second, the
// 99th-percentile round trip, and the layer's time over curl's for the same calls (target
// at most 2x). Usage: bench_accounts [COUNT] (2000 unless given).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "Engine/Core/FrameLoop.h"
#include "Engine/Core/Log.h"
#include "tools/nativesdk/NativeSdk.h"
#include "tools/serve/AccountService.h"
#include "tools/serve/HttpServer.h"
#include "ZQSDK_Package/ZQSDK.h"
#include "ZQSDK_Package/ZQSDK_PhpApiCommonLib.h"

using namespace ZQSDK_Package;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

// Runs the actions the bridge hands it at once, inside the call, so no game-side queue adds to the
// measured times. Errors and messages are dropped here; the benchmark learns of a failure from its
// own `onFail` handler or from `Pump` giving up.
class DirectLogic : public _IZQSDK_DealLogicInterface {
 public:
  void onSDKDealFail(const std::function<void()>& a) override { a(); }
  void onSDKDealDone(const std::function<void()>& a) override { a(); }
  void onZQSDKError(std::int32_t, const std::string&) override {}
  void onZQSDKMsg(const ZQSDK_SDKMsg&) override {}
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Takes the samples by value, so sorting leaves the caller's vector in call order. The index is
// the size times 0.99, cut to a whole number and held to the last element: 200 samples read index
// 198, a single sample reads index 0.
double P99(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(static_cast<double>(v.size()) * 0.99))];
}

// Steps frames until `done`; false when the reply never came.
template <class F>
bool Pump(F done) {
  // `done` is tested before each step, so a condition that already holds costs no frame. The loop
  // does not sleep between steps, which keeps a sleep interval out of the measured latency. The
  // 30-second limit is tested only between steps and cannot interrupt one.
  auto& loop = Engine::FrameLoop::Main();
  const auto give_up = Clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (Clock::now() > give_up) return false;
    loop.Step(0.0);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // atoi gives 0 for text that is not a number and the maximum lifts that to 1, so "abc" runs one
  // login. The count being at least 1 also keeps the divisions and the curl file below valid.
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
  Engine::Debug::SetConsoleEnabled(false);
  const fs::path dir = fs::temp_directory_path() / ("t7-bench-accounts-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The block that follows bounds the lifetime of the server and the service: both are destroyed
  // before the directory holding the database is removed. `status` sits outside it to carry the
  // curl result past that point.
  int status = 0;
  {
    Tools::Serve::AccountServiceOptions o;
    o.database = (dir / "accounts.db").string();
    Tools::Serve::AccountService service(o);
    Tools::Serve::ServerOptions so;
    so.root = dir;
    Tools::Serve::HttpServer server(so);
    // Attached before Start, so the service is in place before the first request can arrive.
    service.Attach(server);
    server.Start();

    // The profile carries `server.url()`, so the server is started first, and the layer is
    // installed before `ZQSDK::init` looks for something to talk to.
    Tools::NativeSdk::NativeSdk::Install(Tools::NativeSdk::Profile::Parse(
        R"({"components": [{"tag": "ZQSDK_Common", "version": "0.2.4.0"}, {"tag": "ZQSDK_Engine", "version": "0.1.2.0"},
                           {"tag": "ZQSDK_PhpApi_Common", "version": "0.1.3.0"}],
            "webApi": ")" + server.url() + "\"}",
        "bench profile"));
    // Set by the init callback while `Pump` steps frames. A callback reporting false leaves it
    // false, so a refused start is also reported only after the 30 seconds run out.
    bool started = false;
    ZQSDK::init(std::make_shared<DirectLogic>(), [&](bool ok, const std::string&) { started = ok; });
    if (!Pump([&] { return started; }) || !ZQSDK_PhpApi_CommonLib::g_isInit()) {
      std::fprintf(stderr, "the bridge or the web API library did not start\n");
      return 1;
    }

    std::vector<double> accountMs, loginMs, autoMs;
    std::vector<std::string> tokens;
    bool failed = false;
    // Both loops wait on "token arrived or failed", so an error ends the wait on its next test
    // instead of running to the time limit, and the loop conditions then stop further calls.
    auto onFail = [&](std::int32_t code, const std::string& text) {
      std::fprintf(stderr, "failed: %d %s\n", code, text.c_str());
      failed = true;
    };
    const auto guestStart = Clock::now();
    for (int i = 0; i < count && !failed; ++i) {
      // An empty string means no reply yet. A null reply stores "-" so that the wait still ends.
      std::string accountToken;
      auto t0 = Clock::now();
      ZQSDK_PhpApiCommonLib_Account::accountLogin_guest(
          [&](const auto& r) { accountToken = r ? r->account_token : "-"; }, onFail);
      if (!Pump([&] { return !accountToken.empty() || failed; })) failed = true;
      auto t1 = Clock::now();
      std::string token;
      ZQSDK_PhpApiCommonLib_UserHandle::user_login({accountToken, "", "", ""},
                                                   [&](const auto& r) { token = r ? r->token : "-"; }, onFail);
      if (!Pump([&] { return !token.empty() || failed; })) failed = true;
      auto t2 = Clock::now();
      accountMs.push_back(Ms(t1 - t0));
      // Measured from `t0`, so this sample spans both calls, while `accountMs` holds the account
      // login alone. Only the latter is set against curl, which sends no user logins.
      loginMs.push_back(Ms(t2 - t0));
      tokens.push_back(token);
      // Runs when `i` is 0, 256, 512 and so on, to keep the layer's record of received calls from
      // growing through the run. It falls after `t2`, outside the samples but inside
      // `guestSeconds`.
      if ((i & 255) == 0) Tools::NativeSdk::NativeSdk::Clear();
    }
    const double guestSeconds = Ms(Clock::now() - guestStart) / 1000;
    const auto autoStart = Clock::now();
    for (int i = 0; i < count && !failed; ++i) {
      std::string token;
      auto t0 = Clock::now();
      // Index `i` is valid because an unfailed guest loop pushed exactly one token per iteration;
      // after a failure this loop does not start.
      ZQSDK_PhpApiCommonLib_UserHandle::user_autoLogin({tokens[static_cast<std::size_t>(i)], "", "", ""},
                                                       [&](const auto& r) { token = r ? r->token : "-"; }, onFail);
      if (!Pump([&] { return !token.empty() || failed; })) failed = true;
      autoMs.push_back(Ms(Clock::now() - t0));
      if ((i & 255) == 0) Tools::NativeSdk::NativeSdk::Clear();
    }
    const double autoSeconds = Ms(Clock::now() - autoStart) / 1000;
    if (failed) return 1;

    // curl: the same account logins and auto logins, one process, one connection.
    const fs::path config = dir / "curl.cfg";
    {
      // The enclosing block ends before curl is run, which closes the stream and so flushes the
      // whole file to disk.
      std::ofstream c(config);
      auto request = [&](const std::string& path, const std::string& body, bool first) {
        // `next` starts a new set of per-request options in curl, which is why the data and header
        // lines are written again for each request.
        if (!first) c << "next\n";
        // Dumping the body as a JSON string adds the quotes and backslashes that curl's config
        // syntax needs: {} is written as "{}", and inner quotes come out as \".
        c << "url = \"" << server.url() << path << "\"\n"
          << "data = " << nlohmann::json(body).dump() << "\n"
          << "header = \"Content-Type: application/json\"\n"
          << "silent\noutput = /dev/null\n";
      };
      for (int i = 0; i < count; ++i) request("/api/accountLogin/guest", "{}", i == 0);
      for (int i = 0; i < count; ++i)
        request("/api/user/autoLogin", nlohmann::json{{"token", tokens[static_cast<std::size_t>(i)]}}.dump(), false);
    }
    const auto curlStart = Clock::now();
    // The time includes starting the shell and curl and reading the config file. A nonzero result
    // sets the exit status, but the summary is still printed.
    const int rc = std::system(("curl -K '" + config.string() + "'").c_str());
    const double curlSeconds = Ms(Clock::now() - curlStart) / 1000;
    if (rc != 0) {
      std::fprintf(stderr, "curl failed (%d)\n", rc);
      status = 1;
    }

    // Adds up the per-call samples in milliseconds instead of using the loop times, so user logins
    // and the `Clear` calls stay out of the comparison. Dividing by 1000 matches the seconds of
    // `curlSeconds`.
    double layerSame = 0;
    for (double v : accountMs) layerSame += v;
    for (double v : autoMs) layerSame += v;
    layerSame /= 1000;
    // Missing the target only changes the printed word to OVER; the exit status does not depend on
    // it.
    const double ratio = layerSame / curlSeconds;
    std::printf("guest logins: %d in %.2fs, %.0f/s, p99 %.2fms (account login p99 %.2fms)\n", count, guestSeconds,
                count / guestSeconds, P99(loginMs), P99(accountMs));
    std::printf("auto logins:  %d in %.2fs, %.0f/s, p99 %.2fms\n", count, autoSeconds, count / autoSeconds, P99(autoMs));
    std::printf("summary: %d account logins + %d auto logins, desktop layer %.2fs / curl %.2fs: %.2fx (target <= 2.00x) %s\n",
                count, count, layerSame, curlSeconds, ratio, ratio <= 2.0 ? "ok" : "OVER");
    Tools::NativeSdk::NativeSdk::Uninstall();
    server.Stop();
  }
  fs::remove_all(dir);
  return status;
}
