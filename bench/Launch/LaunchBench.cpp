// How long a player waits for the game's first script line: a `t7 run` of the sample
// whose content is already current (the whole launch with nothing to download), against
// a `t7 script` process that only starts the engine and the Lua environment and runs the
// same script. Both are timed from process start to the script's first line on stdout,
// alternately within each iteration, against the sample served on loopback.
// Counters: launch_ms, baseline_ms, ratio (launch / baseline); the last line states the
// ratio against the 1.5x target.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Engine/Core/Log.h"
#include "apps/shell/DemoContent.h"
#include "apps/shell/DemoRun.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The script both processes run: its first line says when it ran, then it quits.
constexpr const char* kEntryScript = R"(print(string.format("T7_FIRST_LINE %.6f", Engine.Time.realtimeSinceStartup))
Engine.Application.Quit(0)
)";
constexpr const char* kMarker = "T7_FIRST_LINE";

fs::path T7Binary() {
  if (const char* dir = std::getenv("T7_BIN_DIR"); dir && *dir) return fs::path(dir) / "apps" / "t7" / "t7";
  // bench/Launch/bench_launch in the build tree.
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path().parent_path() / "apps" / "t7" / "t7";
}

// Starts `args`, reads its stdout until the marker line, and returns the time from the
// start to that line. The process is waited for; a missing line or a failed exit throws.
double SecondsToFirstLine(const std::vector<std::string>& args) {
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const auto start = Clock::now();
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (rc != 0) {
    ::close(out[0]);
    throw std::runtime_error("cannot start " + args[0]);
  }
  std::string seen;
  double seconds = -1;
  char buf[4096];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) {
    seen.append(buf, static_cast<std::size_t>(n));
    if (seconds < 0 && seen.find(kMarker) != std::string::npos)
      seconds = std::chrono::duration<double>(Clock::now() - start).count();
  }
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (seconds < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(args[1] + " ended without its first script line (exit status " + std::to_string(status) + ")");
  return seconds;
}

// The sample with the benchmark's entry script, published on loopback, and a persistent
// folder that already holds the published content.
class Bench {
 public:
  static Bench& Get() {
    static Bench b;
    return b;
  }

  std::vector<std::string> LaunchArgs() const {
    return {t7_.string(), "run", "--game", (root_ / "game").string(), "--persistent", (root_ / "persistent").string(),
            "--fps", "0", "--yes", "--quiet", "--timeout", "30"};
  }
  std::vector<std::string> BaselineArgs() const {
    return {t7_.string(), "script", (root_ / "entry.lua").string(), "--game", (root_ / "game").string(), "--persistent",
            (root_ / "script-persistent").string(), "--fps", "0"};
  }

  ~Bench() {
    servers_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

 private:
  Bench() {
    Engine::Debug::SetConsoleEnabled(false);
    root_ = fs::temp_directory_path() / ("bench_launch_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    const fs::path sample = root_ / "sample";
    t7demo::CopyInto(t7demo::FindSample(), sample);
    t7demo::WriteText(sample / "content/v1/bundles/Lua/core/entrance.lua.txt", kEntryScript);
    t7demo::WriteText(root_ / "entry.lua", kEntryScript);
    const auto built = t7demo::BuildSample(sample, root_ / "build");
    servers_ = std::make_unique<t7demo::DemoServers>(root_ / "www", t7demo::DemoServers::Options{});
    t7demo::Publish(sample, built, root_ / "www", servers_->addresses());
    t7demo::InstallGame(sample, built, root_ / "game", servers_->addresses());
    fs::create_directories(root_ / "script-persistent");
    // The first start downloads the update; every timed one finds nothing to do.
    SecondsToFirstLine(LaunchArgs());
  }

  fs::path t7_ = T7Binary();
  fs::path root_;
  std::unique_ptr<t7demo::DemoServers> servers_;
};

double g_ratio = 0;

void BM_FirstScriptLine(benchmark::State& state) {
  Bench& bench = Bench::Get();
  double launch = 0, baseline = 0;
  bool baselineFirst = true;
  for (auto _ : state) {
    if (baselineFirst) {
      baseline += SecondsToFirstLine(bench.BaselineArgs());
      launch += SecondsToFirstLine(bench.LaunchArgs());
    } else {
      launch += SecondsToFirstLine(bench.LaunchArgs());
      baseline += SecondsToFirstLine(bench.BaselineArgs());
    }
    baselineFirst = !baselineFirst;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["launch_ms"] = launch / n * 1000;
  state.counters["baseline_ms"] = baseline / n * 1000;
  g_ratio = launch / baseline;
  state.counters["ratio"] = g_ratio;
}
BENCHMARK(BM_FirstScriptLine)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_ratio > 0)
    std::printf("launch with nothing to update: %.2fx the bare script start (target below 1.5x): %s\n", g_ratio,
                g_ratio < 1.5 ? "met" : "not met");
  return 0;
}
