// Fetching many small files, and a few large ones, one after another through
// NetworkHelper.Get (the frame-pumped HTTP transport, frames stepped back to back) from
// the in-process server, against curl's command-line tool fetching the same files from
// the same server in the same run (one curl process for the whole list, so it keeps its
// connection as our transport does).
//
// Get hands every body over in memory, so the like-for-like baseline is curl writing each
// file into memory too (a file on /dev/shm); curl discarding the bytes (/dev/null) is run
// as well, to show what holding the bytes costs. The closing summary gives curl's
// throughput as a ratio to ours for both; the target is at most 1.25.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

#include "Engine/Core/FrameLoop.h"
#include "Engine/Core/Log.h"
#include "T7Framework/Network/NetworkHelper.h"
#include "T7Framework/Utils/Log.h"
#include "tools/serve/HttpServer.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using T7Framework::Network::NetworkHelper;

constexpr int kSmallCount = 2000;
constexpr std::size_t kSmallSize = 2048;
constexpr int kLargeCount = 10;
constexpr std::size_t kLargeSize = 50u << 20;

struct Fixture {
  fs::path dir;
  std::unique_ptr<Tools::Serve::HttpServer> server;
  std::vector<std::string> small, large;

  Fixture() {
    char pattern[] = "/tmp/t7-bench-network-XXXXXX";
    dir = mkdtemp(pattern);
    fs::create_directories(dir / "small");
    fs::create_directories(dir / "large");
    std::string body(kSmallSize, '\0');
    for (int i = 0; i < kSmallCount; ++i) {
      for (std::size_t j = 0; j < body.size(); ++j) body[j] = static_cast<char>('a' + (i + j) % 26);
      std::ofstream(dir / "small" / fmt::format("{:04}.txt", i), std::ios::binary) << body;
    }
    std::string block(1 << 20, '\0');
    for (std::size_t j = 0; j < block.size(); ++j) block[j] = static_cast<char>(j * 31 % 251);
    for (int i = 0; i < kLargeCount; ++i) {
      std::ofstream out(dir / "large" / fmt::format("{}.bin", i), std::ios::binary);
      for (std::size_t n = 0; n < kLargeSize; n += block.size()) out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    Tools::Serve::ServerOptions o;
    o.root = dir;
    server = std::make_unique<Tools::Serve::HttpServer>(std::move(o));
    server->Start();
    for (int i = 0; i < kSmallCount; ++i) small.push_back(server->url() + fmt::format("/small/{:04}.txt", i));
    for (int i = 0; i < kLargeCount; ++i) large.push_back(server->url() + fmt::format("/large/{}.bin", i));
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

// Seconds for one pass over `urls`, and the bytes received.
struct Pass {
  double seconds = 0;
  double bytes = 0;
};

Pass ThroughNetworkHelper(const std::vector<std::string>& urls) {
  Pass p;
  const auto t0 = Clock::now();
  for (const auto& url : urls) {
    auto task = NetworkHelper::Get(url);
    while (!task.IsDone()) Engine::FrameLoop::Main().Step();
    const std::string& body = task.Result();
    if (body.empty()) throw std::runtime_error("fetch failed: " + url);
    p.bytes += static_cast<double>(body.size());
  }
  p.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  return p;
}

// Where curl puts what it fetched: into memory (tmpfs, as Get keeps its bodies), or nowhere.
std::string Sink(bool toMemory) {
  if (!toMemory) return "/dev/null";
  const fs::path shm = "/dev/shm";
  const fs::path dir = fs::is_directory(shm) ? shm : Fixture::Get().dir;
  return (dir / fmt::format("t7-bench-network-{}.out", getpid())).string();
}

Pass ThroughCurlCli(const std::vector<std::string>& urls, std::size_t bytesEach, bool toMemory) {
  auto& f = Fixture::Get();
  const fs::path config = f.dir / "curl.cfg";
  const std::string sink = Sink(toMemory);
  {
    std::ofstream out(config);
    for (const auto& url : urls) out << "url = \"" << url << "\"\noutput = \"" << sink << "\"\n";
  }
  std::vector<std::string> args{"curl", "--silent", "--show-error", "--fail", "--config", config.string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  Pass p;
  const auto t0 = Clock::now();
  pid_t pid = -1;
  if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0)
    throw std::runtime_error("curl could not be started");
  int status = 0;
  waitpid(pid, &status, 0);
  p.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  if (toMemory) fs::remove(sink);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("curl failed");
  p.bytes = static_cast<double>(bytesEach) * static_cast<double>(urls.size());
  return p;
}

// Best pass of each case, for the summary.
std::map<std::string, Pass>& Best() {
  static std::map<std::string, Pass> best;
  return best;
}

template <class F>
void Run(benchmark::State& state, const std::string& name, F pass) {
  Fixture::Get();
  Pass last;
  for (auto _ : state) {
    last = pass();
    state.SetIterationTime(last.seconds);
    auto& b = Best()[name];
    if (b.seconds == 0 || last.seconds < b.seconds) b = last;
  }
  state.counters["MB_per_s"] = last.bytes / last.seconds / 1e6;
  state.counters["files_per_s"] = state.range(0) / last.seconds;
}

void BM_Small_NetworkHelper(benchmark::State& s) {
  Run(s, "small/ours", [] { return ThroughNetworkHelper(Fixture::Get().small); });
}
void BM_Small_CurlCli_ToMemory(benchmark::State& s) {
  Run(s, "small/curl to memory", [] { return ThroughCurlCli(Fixture::Get().small, kSmallSize, true); });
}
void BM_Small_CurlCli_Discard(benchmark::State& s) {
  Run(s, "small/curl discarding", [] { return ThroughCurlCli(Fixture::Get().small, kSmallSize, false); });
}
void BM_Large_NetworkHelper(benchmark::State& s) {
  Run(s, "large/ours", [] { return ThroughNetworkHelper(Fixture::Get().large); });
}
void BM_Large_CurlCli_ToMemory(benchmark::State& s) {
  Run(s, "large/curl to memory", [] { return ThroughCurlCli(Fixture::Get().large, kLargeSize, true); });
}
void BM_Large_CurlCli_Discard(benchmark::State& s) {
  Run(s, "large/curl discarding", [] { return ThroughCurlCli(Fixture::Get().large, kLargeSize, false); });
}

}  // namespace

#define T7_CASE(fn, count) BENCHMARK(fn)->Arg(count)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond)
T7_CASE(BM_Small_CurlCli_ToMemory, kSmallCount);
T7_CASE(BM_Small_CurlCli_Discard, kSmallCount);
T7_CASE(BM_Small_NetworkHelper, kSmallCount);
T7_CASE(BM_Large_CurlCli_ToMemory, kLargeCount);
T7_CASE(BM_Large_CurlCli_Discard, kLargeCount);
T7_CASE(BM_Large_NetworkHelper, kLargeCount);

int main(int argc, char** argv) {
  // Every Get writes a log line; the terminal would measure itself.
  Engine::Debug::SetConsoleEnabled(false);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  auto& best = Best();
  const auto rate = [](const Pass& p) { return p.bytes / p.seconds; };
  for (const char* set : {"small", "large"}) {
    auto ours = best.find(std::string(set) + "/ours");
    if (ours == best.end()) continue;
    for (const char* baseline : {"curl to memory", "curl discarding"}) {
      auto curl = best.find(std::string(set) + "/" + baseline);
      if (curl == best.end()) continue;
      std::printf("%s files: NetworkHelper.Get %.1f MB/s, %s %.1f MB/s, curl/ours = %.2f (target <= 1.25)\n", set,
                  rate(ours->second) / 1e6, baseline, rate(curl->second) / 1e6, rate(curl->second) / rate(ours->second));
    }
  }
  return 0;
}
