// How much one frame's network pump moves, and how long it holds the frame, for several
// read sizes and budgets. Each case downloads from the in-process server for a fixed
// number of 16 ms frames (the rest of each frame is idle, as the socket fills meanwhile).
// A transfer that reaches the frame's budget is paused until the next frame, so the
// longest pump should stay near the budget whatever the read size. The baseline is 16 KiB
// reads within the 4 ms budget; the counters give each case's bytes per frame as a ratio
// to it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Engine/Net/Http.h"
#include "tools/serve/HttpServer.h"

namespace {

using namespace Engine::Net;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kFrames = 60;
constexpr auto kFrame = std::chrono::milliseconds(16);

struct Fixture {
  fs::path dir;
  std::unique_ptr<Tools::Serve::HttpServer> server;

  Fixture() {
    char pattern[] = "/tmp/t7-bench-net-XXXXXX";
    dir = mkdtemp(pattern);
    std::ofstream out(dir / "large.bin", std::ios::binary);
    std::string block(1 << 20, 'x');
    for (int i = 0; i < 256; ++i) out.write(block.data(), static_cast<std::streamsize>(block.size()));
    out.close();
    Tools::Serve::ServerOptions o;
    o.root = dir;
    server = std::make_unique<Tools::Serve::HttpServer>(std::move(o));
    server->Start();
  }
  ~Fixture() {
    server.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  static Fixture& Get() {
    static Fixture f;
    return f;
  }
};

struct Result {
  double bytesPerFrame = 0;
  double longestPumpMs = 0;
};

Result Measure(long buffer, double budget) {
  auto& f = Fixture::Get();
  HttpClient::SetReadBufferSize(buffer);
  HttpClient::SetFrameBudget(budget);
  auto r = HttpRequest::Get(f.server->url() + "/large.bin");
  r->DownloadToFile(f.dir / "copy.bin");
  r->Send();
  // Let the connection open before the frames are counted.
  while (r->downloadedBytes() == 0 && !r->isDone()) {
    HttpClient::Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  Result res;
  auto first = r->downloadedBytes();
  int frames = 0;
  for (; frames < kFrames && !r->isDone(); ++frames) {
    auto t0 = Clock::now();
    HttpClient::Pump();
    auto spent = Clock::now() - t0;
    res.longestPumpMs = std::max(res.longestPumpMs, std::chrono::duration<double, std::milli>(spent).count());
    if (spent < kFrame) std::this_thread::sleep_for(kFrame - spent);
  }
  res.bytesPerFrame = static_cast<double>(r->downloadedBytes() - first) / std::max(frames, 1);
  r->Abort();
  return res;
}

const Result& Baseline() {
  static Result b = Measure(16 * 1024, 0.004);
  return b;
}

void BM_Pump(benchmark::State& state) {
  long buffer = state.range(0) * 1024;
  double budget = static_cast<double>(state.range(1)) / 1000.0;
  Result res;
  for (auto _ : state) res = Measure(buffer, budget);
  const auto& base = Baseline();
  state.counters["MB_per_s_at_60fps"] = res.bytesPerFrame * 60 / 1e6;
  state.counters["longest_pump_ms"] = res.longestPumpMs;
  state.counters["bytes_per_frame_vs_baseline"] = res.bytesPerFrame / base.bytesPerFrame;
  state.counters["baseline_MB_per_s"] = base.bytesPerFrame * 60 / 1e6;
}

}  // namespace

// Args: read buffer in KiB, frame budget in ms (0: one piece of body per frame).
BENCHMARK(BM_Pump)
    ->ArgNames({"buffer_KiB", "budget_ms"})
    ->Args({64, 0})
    ->Args({16, 4})
    ->Args({64, 4})  // the default
    ->Args({64, 2})
    ->Args({64, 8})
    ->Args({256, 4})
    ->Args({1024, 4})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
