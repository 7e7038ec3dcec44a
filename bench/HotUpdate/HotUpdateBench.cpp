// The hot update against baselines measured in the same run:
//
//   * a whole pass (comparison, downloads with size and MD5 checks, manifest written) of
//     10 bundles of 50 MB and of 2,000 small bundles from the in-process server, with the
//     frame loop uncapped, against what a user must run for the same guarantee: curl's
//     command-line tool fetching the same files two at a time (one process,
//     --parallel-max 2), then md5sum over them two files at a time (and, when files are
//     flushed, a sync of each). curl alone is reported too, and so is the 2-core floor:
//     the CPU time of curl and of md5sum together, spread over two cores, which no
//     pipeline that fetches and hashes on two cores can beat. A pass with the checks
//     switched off is held against curl alone;
//   * Analysis and CompareLocalAndRemote over manifests of 100,000 entries against
//     simdjson's on-demand parse of the same file (read from disk, every member read).
//
// The pass and its baselines run in alternating order from one iteration to the next, so
// neither side always meets a cache the other warmed. Each case reports its times as
// counters and the ratios between them; a summary line per case follows the table.
// Measure pinned to two cores (taskset -c 0,1): the floor assumes two.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <simdjson.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/ProcessState.h"
#include "Engine/Async/Task.h"
#include "Engine/Core/Application.h"
#include "Engine/Core/FrameLoop.h"
#include "Engine/Core/Log.h"
#include "Engine/Storage/Settings.h"
#include "T7Framework/Asset/AssetHotfixManager.h"
#include "T7Framework/Asset/AssetVersionManager.h"
#include "T7Framework/Asset/BundleVersion.h"
#include "T7Framework/Asset/DownloadTask.h"
#include "T7Framework/Network/PHP/PHP_ClientConfig.h"
#include "T7Framework/Network/PHP/PHP_URL.h"
#include "T7Framework/Utils/FileUtility.h"
#include "T7Framework/Utils/MD5Helper.h"
#include "T7Framework/Config/GameConfig.h"
#include "tools/serve/HttpServer.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace T7Framework;
using namespace T7Framework::Asset;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// User and system time of this process (the server and the client) and of its finished
// children (curl).
double CpuSeconds() {
  rusage self{}, children{};
  getrusage(RUSAGE_SELF, &self);
  getrusage(RUSAGE_CHILDREN, &children);
  auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return s(self.ru_utime) + s(self.ru_stime) + s(children.ru_utime) + s(children.ru_stime);
}

void Fill(std::string& out, std::size_t size, std::uint64_t seed) {
  out.resize(size);
  std::uint64_t x = 0x9E3779B97F4A7C15ull * (seed + 1);
  for (std::size_t i = 0; i + 8 <= size; i += 8) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    std::memcpy(out.data() + i, &x, 8);
  }
}

void WriteFile(const fs::path& p, std::string_view bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The served directory, the in-process server, the client configuration pointing at it,
// and the data directories of the client.
struct World {
  fs::path root;
  fs::path www;
  fs::path persistent;
  fs::path packaged;
  std::unique_ptr<Tools::Serve::HttpServer> server;
  std::string origin;

  World() {
    char pattern[] = "/tmp/t7-bench-hotupdate-XXXXXX";
    root = mkdtemp(pattern);
    www = root / "www";
    persistent = root / "persistent";
    packaged = root / "packaged";
    fs::create_directories(www);
    fs::create_directories(packaged);
    WriteFile(packaged / "internal.json", "{\"bundleVersions\":[]}");
    Tools::Serve::ServerOptions o;
    o.root = www;
    server = std::make_unique<Tools::Serve::HttpServer>(std::move(o));
    server->Start();
    origin = server->url();

    Engine::Debug::SetConsoleEnabled(false);
    Engine::Application::setVersion("1.0.0");
    GameConfig::PHPUrls = std::make_shared<std::vector<std::string>>(std::vector<std::string>{origin.substr(7)});
    GameConfig::ChannelId = "5000";
    GameConfig::RuntimeEnvironment = EnumRuntimeEnvironment::pc;
    GameConfig::AssetLoadMode = EnumAssetLoadMode::AssetBundle;
    const std::string dir = Network::PHP::PHP_ClientConfig::Directory(Network::PHP::PHP_URL::GetCdn());
    const std::string doc = "{\"version\":\"1\",\"config\":{\"gameUpdatePath\":\"res\",\"resUpdateCDNUrlRootList\":\"" +
                            origin + "/h1\"}}";
    WriteFile(www / dir.substr(origin.size() + 1) / "latest.txt", doc);
    WriteFile(www / dir.substr(origin.size() + 1) / "1.txt", doc);
    FreshClient();
    if (!Run(Network::PHP::PHP_ClientConfig::Query())) throw std::runtime_error("client configuration not loaded");
  }
  ~World() {
    server.reset();
    Engine::Settings::Close();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  static World& Get() {
    static World w;
    return w;
  }

  fs::path Location() const { return www / "h1" / "res" / "pc"; }
  std::string LocationUrl() const { return origin + "/h1/res/pc"; }

  // An empty persistent directory: the first start of a fresh installation.
  void FreshClient() {
    Engine::Settings::Close();
    std::error_code ec;
    fs::remove_all(persistent, ec);
    fs::create_directories(persistent);
    Engine::Application::SetDirectories(persistent.string(), packaged.string(), packaged.string());
  }

  // Steps uncapped frames until the task is done.
  template <class T>
  static T Run(const Engine::Async::Task<T>& task) {
    while (!task.IsDone()) Engine::FrameLoop::Main().Step();
    return task.Result();
  }
  static void Run(const Engine::Async::Task<void>& task) {
    while (!task.IsDone()) Engine::FrameLoop::Main().Step();
    task.Result();
  }

  // Publishes the bundles (files and manifest) on host h1.
  void Publish(const std::vector<std::pair<std::string, std::string>>& bundles) {
    std::error_code ec;
    fs::remove_all(Location(), ec);
    BundleVersionFile file;
    for (auto& [path, bytes] : bundles) {
      WriteFile(Location() / path, bytes);
      BundleVersion bv;
      bv.relativePath = path;
      bv.size = static_cast<std::int64_t>(bytes.size());
      bv.crc = Utils::FileUtility::CalculateCRC32(std::string_view(bytes));
      bv.md5 = Utils::MD5Helper::ToMD5(bytes);
      file.bundleVersions.push_back(std::move(bv));
    }
    WriteFile(Location() / "internal.json", SerializeBundleVersionFile(file));
  }

  // One pass as the launch runs it, from an empty persistent directory. Seconds.
  double HotUpdatePass() {
    FreshClient();
    auto& versions = AssetVersionManager::Instance();
    auto& hotfix = AssetHotfixManager::Instance();
    Engine::ResetProcessState({"AssetVersionManager", "AssetHotfixManager"});
    const auto t0 = Clock::now();
    Run(versions.Analysis());
    if (Run(versions.CompareLocalAndRemote(LocationUrl())) != CompareErrorType::None)
      throw std::runtime_error("comparison failed");
    hotfix.AddRange(origin + "/h1", versions.UpdateBundles);
    hotfix.CalculateTotalSize();
    bool done = false;
    hotfix.Start({}, [&done] { done = true; });
    while (!done) Engine::FrameLoop::Main().Step();
    if (hotfix.FailedCount() != 0) throw std::runtime_error("a download failed");
    versions.RefreshBundleVersionFile();
    return Seconds(t0, Clock::now());
  }

  static pid_t Spawn(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The parallel progress meter ignores --silent, and md5sum's lines are not read:
    // their output goes nowhere.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, args[0].c_str(), &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) throw std::runtime_error(args[0] + " could not be started");
    return pid;
  }
  static void Reap(pid_t pid, const char* what) {
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(std::string(what) + " failed");
  }

  fs::path CurlOut() const { return root / "curl"; }

  // curl fetching the same files, two at a time, into a fresh folder. Seconds.
  double CurlPass(const std::vector<std::string>& paths) {
    const fs::path out = CurlOut();
    std::error_code ec;
    fs::remove_all(out, ec);
    fs::create_directories(out);
    // The addresses and targets go through a config file: 2,000 of them would make a
    // long command line.
    const fs::path config = root / "curl.conf";
    {
      std::ofstream c(config);
      for (std::size_t i = 0; i < paths.size(); ++i)
        c << "url = \"" << origin << "/h1/res/pc/" << paths[i] << "\"\noutput = \"" << (out / std::to_string(i)).string()
          << "\"\n";
    }
    const auto t0 = Clock::now();
    Reap(Spawn({"curl", "--silent", "--fail", "--parallel", "--parallel-max", "2", "--config", config.string()}), "curl");
    return Seconds(t0, Clock::now());
  }

  // md5sum over what curl fetched, two processes at a time, each over its share of the
  // files (one file each when there are few); with `flush`, each process then flushes
  // its files' data to the disk. Seconds.
  double DigestPass(std::size_t count, bool flush) {
    const std::size_t perJob = std::max<std::size_t>(1, count / 20);
    std::vector<std::vector<std::string>> jobs;
    for (std::size_t i = 0; i < count; i += perJob) {
      std::vector<std::string> job = flush ? std::vector<std::string>{"sh", "-c", "md5sum \"$@\" && sync -d \"$@\"", "sh"}
                                           : std::vector<std::string>{"md5sum"};
      for (std::size_t j = i; j < std::min(count, i + perJob); ++j) job.push_back((CurlOut() / std::to_string(j)).string());
      jobs.push_back(std::move(job));
    }
    const auto t0 = Clock::now();
    std::vector<pid_t> running;
    for (auto& job : jobs) {
      if (running.size() == 2) {
        Reap(running.front(), "md5sum");
        running.erase(running.begin());
      }
      running.push_back(Spawn(job));
    }
    for (pid_t pid : running) Reap(pid, "md5sum");
    return Seconds(t0, Clock::now());
  }
};

std::map<std::string, std::string>& Summary() {
  static std::map<std::string, std::string> lines;
  return lines;
}

std::string Verdict(double ratio, double target) {
  if (target <= 0) return {};
  char text[64];
  std::snprintf(text, sizeof text, " (target %.2f: %s)", target, ratio <= target ? "met" : "missed");
  return text;
}

void SummaryLine(const std::string& name, double ours, double baseline, const char* baseName, double target) {
  char line[256];
  std::snprintf(line, sizeof line, "%s: %.3f s against %s %.3f s, ratio %.2f", name.c_str(), ours, baseName, baseline,
                ours / baseline);
  Summary()[name] = line + Verdict(ours / baseline, target);
}

void Report(benchmark::State& state, const std::string& name, double ours, double baseline, const char* baseName,
            double target) {
  state.counters["ours_s"] = ours;
  state.counters[std::string(baseName) + "_s"] = baseline;
  state.counters["ratio"] = ours / baseline;
  SummaryLine(name, ours, baseline, baseName, target);
}

struct Targets {
  double pipeline = 0;    // against curl then md5sum
  double floor = 0;       // against the 2-core floor
  double unverified = 0;  // a pass without the checks, against curl alone
  double curl = 0;        // against curl alone
};

void DownloadCase(benchmark::State& state, int count, std::size_t size, std::string name, Targets targets) {
  const bool flush = state.range(0) != 0;
  DownloadTask::flushToDisk = flush;
  name += flush ? ", files flushed to the disk" : ", files left to the page cache";
  auto& w = World::Get();
  std::vector<std::pair<std::string, std::string>> bundles;
  std::vector<std::string> paths;
  std::string bytes;
  for (int i = 0; i < count; ++i) {
    Fill(bytes, size + static_cast<std::size_t>(i % 7), static_cast<std::uint64_t>(i));
    paths.push_back("b/" + std::to_string(i / 100) + "/bundle" + std::to_string(i));
    bundles.emplace_back(paths.back(), bytes);
  }
  w.Publish(bundles);
  bundles.clear();
  double ours = 0, curl = 0, digest = 0, unverified = 0;
  double oursCpu = 0, curlCpu = 0, digestCpu = 0;
  int n = 0;
  // Without the checks, nothing to compare but the transfer: measured where nothing is
  // flushed either, against curl as it is.
  const bool withUnverified = !flush;
  auto baselines = [&] {
    const double c0 = CpuSeconds();
    curl += w.CurlPass(paths);
    const double c1 = CpuSeconds();
    digest += w.DigestPass(paths.size(), flush);
    const double c2 = CpuSeconds();
    curlCpu += c1 - c0;
    digestCpu += c2 - c1;
  };
  auto pass = [&] {
    const double c0 = CpuSeconds();
    ours += w.HotUpdatePass();
    oursCpu += CpuSeconds() - c0;
  };
  auto unverifiedPass = [&] {
    if (!withUnverified) return;
    DownloadTask::checkExpected = false;
    unverified += w.HotUpdatePass();
    DownloadTask::checkExpected = true;
  };
  for (auto _ : state) {
    if (n % 2 == 0) {
      baselines();
      pass();
      unverifiedPass();
    } else {
      unverifiedPass();
      pass();
      baselines();
    }
    ++n;
  }
  ours /= n, curl /= n, digest /= n, unverified /= n, oursCpu /= n, curlCpu /= n, digestCpu /= n;
  const double pipeline = curl + digest;
  const double floor = (curlCpu + digestCpu) / 2;
  state.counters["ours_s"] = ours;
  state.counters["curl_s"] = curl;
  state.counters["curl_md5sum_s"] = pipeline;
  state.counters["floor_s"] = floor;
  state.counters["ratio_curl"] = ours / curl;
  state.counters["ratio_pipeline"] = ours / pipeline;
  state.counters["ratio_floor"] = ours / floor;
  state.counters["ours_cpu_s"] = oursCpu;
  state.counters["curl_cpu_s"] = curlCpu;
  state.counters["md5sum_cpu_s"] = digestCpu;
  char line[512];
  std::snprintf(line, sizeof line,
                "%s: %.3f s; against curl %.3f s: %.2f%s; against curl then md5sum%s %.3f s: %.2f%s; against the 2-core "
                "floor %.3f s: %.2f%s",
                name.c_str(), ours, curl, ours / curl, Verdict(ours / curl, targets.curl).c_str(), flush ? " and sync" : "",
                pipeline, ours / pipeline, Verdict(ours / pipeline, targets.pipeline).c_str(), floor, ours / floor,
                Verdict(ours / floor, targets.floor).c_str());
  std::string text = line;
  if (withUnverified) {
    state.counters["unverified_s"] = unverified;
    state.counters["ratio_unverified_curl"] = unverified / curl;
    std::snprintf(line, sizeof line, "; without the checks %.3f s against curl: %.2f%s", unverified, unverified / curl,
                  Verdict(unverified / curl, targets.unverified).c_str());
    text += line;
  }
  std::snprintf(line, sizeof line, "; CPU time %.2f s against curl %.2f s + md5sum %.2f s (with the server's share)",
                oursCpu, curlCpu, digestCpu);
  Summary()[name] = text + line;
  DownloadTask::flushToDisk = true;
}

void BM_LargeBundles(benchmark::State& state) {
  DownloadCase(state, 10, 50u << 20, "10 bundles of 50 MB", {.pipeline = 0.9, .floor = 1.15, .unverified = 1.25});
}
void BM_SmallBundles(benchmark::State& state) { DownloadCase(state, 2000, 2000, "2,000 bundles of 2 KB", {.curl = 2.0}); }

// ---- manifests of 100,000 entries ----

constexpr int kEntries = 100'000;

std::string BigManifest(int changedEvery) {
  BundleVersionFile file;
  file.bundleVersions.reserve(kEntries);
  for (int i = 0; i < kEntries; ++i) {
    BundleVersion bv;
    bv.relativePath = "assets/group" + std::to_string(i % 500) + "/bundle_" + std::to_string(i) + ".ab";
    bv.size = 1000 + i;
    bv.crc = static_cast<std::uint32_t>(i * 2654435761u) ^ (changedEvery > 0 && i % changedEvery == 0 ? 1u : 0u);
    bv.md5 = Utils::MD5Helper::ToMD5(bv.relativePath);
    file.bundleVersions.push_back(std::move(bv));
  }
  return SerializeBundleVersionFile(file);
}

// The baseline: load the file and read every member of every entry with simdjson.
double SimdjsonParse(const fs::path& file, std::uint64_t& sink) {
  const auto t0 = Clock::now();
  simdjson::padded_string json;
  if (simdjson::padded_string::load(file.string()).get(json)) throw std::runtime_error("cannot load the manifest");
  simdjson::ondemand::parser parser;
  auto doc = parser.iterate(json);
  for (auto entry : doc["bundleVersions"].get_array()) {
    auto object = entry.get_object();
    for (auto field : object) {
      std::string_view key = field.unescaped_key();
      if (key == "size" || key == "crc")
        sink += field.value().get_uint64().value();
      else
        sink += field.value().get_string().value().size();
    }
  }
  return Seconds(t0, Clock::now());
}

void BM_Manifests(benchmark::State& state) {
  auto& w = World::Get();
  const std::string installed = BigManifest(0);
  const std::string published = BigManifest(100);  // 1,000 bundles changed
  w.FreshClient();
  WriteFile(w.persistent / "internal.json", installed);
  Engine::Settings::SetString(AssetVersionManager::LS_CLIENT_VERSION, Engine::Application::version());
  WriteFile(w.Location() / "internal.json", published);
  auto& versions = AssetVersionManager::Instance();

  double analysis = 0, compare = 0, parse = 0;
  int n = 0;
  std::uint64_t sink = 0;
  for (auto _ : state) {
    if (n % 2 == 0) parse += SimdjsonParse(w.persistent / "internal.json", sink);
    Engine::ResetProcessState({"AssetVersionManager"});
    auto t0 = Clock::now();
    World::Run(versions.Analysis());
    analysis += Seconds(t0, Clock::now());
    t0 = Clock::now();
    if (World::Run(versions.CompareLocalAndRemote(w.LocationUrl())) != CompareErrorType::None)
      throw std::runtime_error("comparison failed");
    compare += Seconds(t0, Clock::now());
    if (versions.UpdateBundles.size() != kEntries / 100) throw std::runtime_error("wrong comparison");
    if (n % 2 == 1) parse += SimdjsonParse(w.persistent / "internal.json", sink);
    ++n;
  }
  benchmark::DoNotOptimize(sink);
  state.counters["manifest_MB"] = static_cast<double>(installed.size()) / 1e6;
  Report(state, "Analysis of 100,000 entries", analysis / n, parse / n, "simdjson", 3.0);
  state.counters["compare_s"] = compare / n;
  state.counters["compare_ratio"] = compare / parse;
  SummaryLine("CompareLocalAndRemote of 100,000 entries", compare / n, parse / n, "simdjson", 3.0);
}

BENCHMARK(BM_Manifests)->Unit(benchmark::kMillisecond)->Iterations(10);
// Argument: 1 flushes every finished file to the disk (the default), 0 does not.
BENCHMARK(BM_SmallBundles)->Unit(benchmark::kMillisecond)->Iterations(6)->Arg(1)->Arg(0);
BENCHMARK(BM_LargeBundles)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(1)->Arg(0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (auto& [name, line] : Summary()) std::printf("%s\n", line.c_str());
  return 0;
}
