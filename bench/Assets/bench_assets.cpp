// Assets.Get by full name on open bundles, against the name work it memoises.
//
// Get(fullName) of an asset in an open bundle splits the name, takes the bundle's lower-case
// form and dependency list from memos, counts a reference and reads the asset from the
// bundle's loaded objects. The baseline is what resolving the same names would cost
// without the memos: lower-casing the bundle part, joining both data directories and
// asking the file system whether the downloaded copy exists. Both run alternately in the
// same iterations over the same names. Counters: get_ns and baseline_ns per asset, ratio
// (get / baseline); the last line states it against the target.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Engine/Core/ProcessState.h"
#include "Engine/Bundle/BundleBuilder.h"
#include "Engine/Core/Application.h"
#include "Engine/Core/Log.h"
#include "T7Framework/Asset/Assets.h"
#include "T7Framework/Config/GameConfig.h"

namespace {

namespace fs = std::filesystem;
using T7Framework::Asset::Assets;
constexpr int kBundles = 64;

struct Fixture {
  fs::path dir = fs::temp_directory_path() / ("t7bench-assets-" + std::to_string(::getpid()));
  std::vector<std::string> names;

  Fixture() {
    fs::create_directories(dir / "persistent");
    for (int i = 0; i < kBundles; ++i) {
      std::string bundle = "lua/game/mod" + std::to_string(i);
      Engine::Bundle::BundleBuilder b;
      b.Add("entry.lua.txt", std::string_view("return {}"));
      auto bytes = b.Build();
      fs::path file = dir / "packaged" / bundle;
      fs::create_directories(file.parent_path());
      std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      names.push_back("Lua/Game/Mod" + std::to_string(i) + "/entry.lua.txt");
    }
    Engine::Application::SetDirectories((dir / "persistent").string(), (dir / "packaged").string(), dir.string());
    T7Framework::GameConfig::AssetLoadMode = T7Framework::EnumAssetLoadMode::AssetBundle;
    for (auto& n : names) Assets::Instance().Get(n);  // open every bundle, warm every memo
  }
  ~Fixture() {
    Engine::ResetProcessState({"Assets"});
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// Resolving one full name with no memo: what every Get would pay without them.
std::string ResolveUnmemoised(const std::string& fullName) {
  auto slash = fullName.rfind('/');
  std::string bundle = fullName.substr(0, slash);
  std::transform(bundle.begin(), bundle.end(), bundle.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  fs::path downloaded = fs::path(Engine::Application::persistentDataPath()) / bundle;
  std::error_code ec;
  if (fs::is_regular_file(downloaded, ec)) return downloaded.string();
  return (fs::path(Engine::Application::streamingAssetsPath()) / bundle).string();
}

using Clock = std::chrono::steady_clock;
double g_ratio = 0;

void BM_GetOpenBundle(benchmark::State& state) {
  Fixture f;
  Clock::duration get{}, base{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (auto& n : f.names) {
      std::string path = ResolveUnmemoised(n);
      benchmark::DoNotOptimize(path.data());
    }
    auto t1 = Clock::now();
    for (auto& n : f.names) {
      auto asset = Assets::Instance().Get(n);
      benchmark::DoNotOptimize(asset.get());
    }
    auto t2 = Clock::now();
    base += t1 - t0;
    get += t2 - t1;
  }
  const double gets = static_cast<double>(state.iterations()) * kBundles;
  state.counters["get_ns"] = std::chrono::duration<double, std::nano>(get).count() / gets;
  state.counters["baseline_ns"] = std::chrono::duration<double, std::nano>(base).count() / gets;
  state.counters["ratio"] = g_ratio =
      std::chrono::duration<double>(get).count() / std::chrono::duration<double>(base).count();
}

}  // namespace

BENCHMARK(BM_GetOpenBundle)->MinTime(1.0);

int main(int argc, char** argv) {
  Engine::Debug::SetConsoleEnabled(false);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("summary: Assets.Get on open bundles / unmemoised name resolution time ratio: %.2fx over %d assets "
              "(target <= 0.50x)\n",
              g_ratio, kBundles);
  return 0;
}
