// A cached Language::Get against a plain hash-map lookup of the same keys returning a copy
// of the same texts, timed alternately in the same iterations. Counters: get_ns and
// baseline_ns per lookup, ratio (get / baseline); the last line states it against the 3x
// target.
#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "Engine/Core/Application.h"
#include "Engine/Core/Log.h"
#include "T7Framework/ForScreen/Language.h"
#include "T7Framework/Config/GameConfig.h"

using T7Framework::ForScreen::Language;
namespace fs = std::filesystem;

namespace {

// Lookups each side makes per benchmark iteration. Two clock reads are spread over 1000 lookups,
// so their own cost hardly shows in the per-lookup figures.
constexpr int kKeys = 1000;

// Builds a throwaway language database, points the static Language state at it and keeps the same
// texts in a map. The benchmark library may call the function several times while it settles the
// iteration count. Each call builds this anew under the same process-id path, so CREATE TABLE
// relies on the destructor having removed the earlier file.
struct Fixture {
  fs::path dir;
  std::vector<std::string> keys;  // as callers spell them: mixed case
  std::unordered_map<std::string, std::string> baseline;

  Fixture() {
    dir = fs::temp_directory_path() / ("bench_language_" + std::to_string(::getpid()));
    fs::create_directories(dir / "languages");
    {
      SQLite::Database db((dir / "languages" / "en").string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
      db.exec("CREATE TABLE en (Id TEXT PRIMARY KEY, Langugae TEXT)");
      // One transaction covers all the inserts, sparing a commit per row. Leaving the scope
      // without commit() would roll them back.
      SQLite::Transaction tx(db);
      SQLite::Statement ins(db, "INSERT INTO en VALUES (?, ?)");
      for (int i = 0; i < kKeys; ++i) {
        std::string key = "Common_Txt_Item_" + std::to_string(i);
        std::string text = "The text shown for item number " + std::to_string(i);
        std::string lower = key;
        // The stored Id is lower case while the baseline keeps the caller's spelling:
        // "Common_Txt_Item_7" is stored as "common_txt_item_7". Get therefore has to bridge the
        // case difference, which the map lookup does not.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        ins.bind(1, lower);
        ins.bind(2, text);
        ins.exec();
        // A stepped statement must be reset before it can be bound and run again.
        ins.reset();
        keys.push_back(key);
        baseline.emplace(key, text);
      }
      tx.commit();
    }
    Engine::Debug::SetConsoleEnabled(false);
    Engine::Application::SetDirectories(dir.string(), dir.string(), dir.string());
    T7Framework::GameConfig::DefaultLanguage = T7Framework::EnumLanguage::en;
    T7Framework::GameConfig::AssetLoadMode = T7Framework::EnumAssetLoadMode::AssetBundle;
    // Reads the path as an ordinary file and ignores the second argument. It captures nothing, so
    // it may outlive the fixture.
    Language::bundleAssetReader = [](const std::string& path, const std::string&) {
      std::ifstream in(path, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    };
    for (auto& k : keys) Language::Get(k);  // warm the cache
  }
  ~Fixture() {
    Language::UnInit();
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

using Clock = std::chrono::steady_clock;
double g_ratio = 0;

void BM_CachedGet(benchmark::State& state) {
  Fixture f;
  // Checked before any timing, so a wrong text ends in an error instead of a ratio. It also proves
  // that each key is in the map, which lets runBaseline dereference find() directly.
  for (auto& k : f.keys) {
    if (Language::Get(k) != f.baseline.at(k)) {
      state.SkipWithError("Language::Get and the baseline disagree");
      return;
    }
  }
  Clock::duration get{}, base{};
  auto runBaseline = [&] {
    auto t0 = Clock::now();
    for (auto& k : f.keys) {
      // Copied into a string, as runGet does with its result, so both sides pay for one.
      std::string text = f.baseline.find(k)->second;
      benchmark::DoNotOptimize(text.data());
    }
    base += Clock::now() - t0;
  };
  auto runGet = [&] {
    auto t0 = Clock::now();
    for (auto& k : f.keys) {
      std::string text = Language::Get(k);
      benchmark::DoNotOptimize(text.data());
    }
    get += Clock::now() - t0;
  };
  bool baselineFirst = true;
  for (auto _ : state) {
    if (baselineFirst) {
      runBaseline();
      runGet();
    } else {
      runGet();
      runBaseline();
    }
    baselineFirst = !baselineFirst;
  }
  // Each iteration looks up every key once per side: 500 iterations make 500,000 lookups, and 50
  // ms in total would be 100 ns each.
  const double lookups = static_cast<double>(state.iterations()) * kKeys;
  state.counters["get_ns"] = std::chrono::duration<double, std::nano>(get).count() / lookups;
  state.counters["baseline_ns"] = std::chrono::duration<double, std::nano>(base).count() / lookups;
  state.counters["ratio"] = g_ratio =
      std::chrono::duration<double>(get).count() / std::chrono::duration<double>(base).count();
}

}  // namespace

BENCHMARK(BM_CachedGet)->MinTime(1.0);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Reports only: missing the target leaves the exit code at 0, and the ratio prints as 0.00x if a
  // filter kept the benchmark from running.
  std::printf("summary: cached Language.Get / hash-map lookup time ratio: %.2fx over %d keys (target <= 3.00x)\n",
              g_ratio, kKeys);
  return 0;
}
