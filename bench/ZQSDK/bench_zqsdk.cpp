// One request and its reply through the SDK bridge and the desktop native layer (the
// request written, handed over, read by the layer, answered on the next frame, the reply
// read and handed to its handler), against the JSON library alone writing and reading the
// same two records. The pair is timed alternately in the same iterations; the summary
// prints bridge / JSON-alone time against the 3x target.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "Engine/Core/FrameLoop.h"
#include "Engine/Core/Log.h"
#include "ZQSDK_Package/ZQSDK.h"
#include "tools/nativesdk/NativeSdk.h"

using namespace ZQSDK_Package;

namespace {

using Clock = std::chrono::steady_clock;
double g_ratio = 0;

const std::string kArgs = R"({"tag":"device_id"})";
const std::string kResult = "desktop-bench-0001";

class DirectLogic : public _IZQSDK_DealLogicInterface {
 public:
  void onSDKDealFail(const std::function<void()>& a) override { a(); }
  void onSDKDealDone(const std::function<void()>& a) override { a(); }
  void onZQSDKError(std::int32_t, const std::string&) override {}
  void onZQSDKMsg(const ZQSDK_SDKMsg&) override {}
};

bool StartBridge() {
  Engine::Debug::SetConsoleEnabled(false);
  Tools::NativeSdk::NativeSdk::Install(Tools::NativeSdk::Profile::Parse(
      R"({"components": [{"tag": "ZQSDK_Common", "version": "0.2.4.0"}, {"tag": "ZQSDK_Engine", "version": "0.1.2.0"}],
          "info": {"device_id": "desktop-bench-0001"}})",
      "bench profile"));
  static bool started = false;
  ZQSDK::init(std::make_shared<DirectLogic>(), [](bool ok, const std::string&) { started = ok; });
  for (int i = 0; i < 20 && !started; ++i) Engine::FrameLoop::Main().Step(0.0);
  return started;
}

// The JSON library alone: the request written and read, the reply written and read.
std::string JsonAlone(std::int64_t id) {
  nlohmann::ordered_json request{{"mainOrder", "sys"}, {"subOrder", "info"}, {"callbackId", id}, {"args", kArgs}};
  auto requestRead = nlohmann::ordered_json::parse(request.dump());
  nlohmann::ordered_json reply{{"code", 0}, {"callbackId", requestRead["callbackId"].get<std::int64_t>()}, {"content", kResult}};
  auto replyRead = nlohmann::ordered_json::parse(reply.dump());
  return replyRead["content"].get<std::string>();
}

void BM_RequestAndReply(benchmark::State& state) {
  if (!StartBridge()) {
    state.SkipWithError("the bridge did not start");
    return;
  }
  auto& loop = Engine::FrameLoop::Main();
  std::string got;
  Clock::duration bridge{}, alone{};
  std::int64_t n = 0;
  auto runBridge = [&] {
    auto t0 = Clock::now();
    ZQSDK::sendMsgToPhonePlatform("sys", "info", kArgs,
                                  std::make_shared<ZQSDK_CallbackDealer_Action>(
                                      [&got](const std::string& s) { got = s; }, nullptr));
    loop.Step(0.0);  // the layer answers on a later frame
    bridge += Clock::now() - t0;
    benchmark::DoNotOptimize(got.data());
  };
  auto runAlone = [&] {
    auto t0 = Clock::now();
    std::string s = JsonAlone(++n);
    alone += Clock::now() - t0;
    benchmark::DoNotOptimize(s.data());
  };
  bool aloneFirst = true;
  for (auto _ : state) {
    if (aloneFirst) {
      runAlone();
      runBridge();
    } else {
      runBridge();
      runAlone();
    }
    aloneFirst = !aloneFirst;
    if (got != kResult) {
      state.SkipWithError("the reply did not arrive on the next frame");
      return;
    }
    got.clear();
    // The layer's log of what it received is for tests; it would only grow here.
    if ((n & 1023) == 0) Tools::NativeSdk::NativeSdk::Clear();
  }
  auto us = [](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); };
  const double iters = static_cast<double>(state.iterations());
  state.counters["bridge_us"] = us(bridge) / iters;
  state.counters["json_alone_us"] = us(alone) / iters;
  state.counters["ratio"] = g_ratio = us(bridge) / us(alone);
}

}  // namespace

BENCHMARK(BM_RequestAndReply)->MinTime(1.0);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("summary: one request and reply, bridge + desktop layer / JSON library alone: %.2fx (target <= 3.00x) %s\n",
              g_ratio, g_ratio <= 3.0 ? "ok" : "OVER");
  return 0;
}
