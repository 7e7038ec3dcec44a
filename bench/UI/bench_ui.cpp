// Two costs of the UI, each as a ratio to a baseline timed alternately in the same run:
//   - a virtual list of 100,000 items scrolled for 600 frames against the same scrolling over
//     100 items (what is visible sets the cost, not the list's length; target <= 2x);
//   - binding a constructed component to its script table through "screenbinder" against a
//     plain Lua table lookup of the same name (target <= 3x).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "Engine/Core/Log.h"
#include "Engine/Lua/Env.h"
#include "Engine/UI/UI.h"
#include "T7Framework/ForScreen/T7ScreenUtility.h"
#include "T7Framework/ForScript/ScriptBridges.h"

using namespace Engine::UI;
using Clock = std::chrono::steady_clock;

namespace {

// A row is 50 px high with a 10 px gap, so rows repeat every 60 px and the 600 px list shows about
// ten at a time.
const char* kPkg = R"({
  "name": "Bench", "id": "bn01",
  "components": {
    "Row": {"id": "r1", "size": [400, 50], "children": [{"type": "text", "name": "label", "size": [400, 50]}]},
    "Screen": {"size": [400, 600], "children": [
      {"type": "list", "name": "list", "size": [400, 600], "defaultItem": "ui://Bench/Row", "lineGap": 10,
       "virtual": true}]}
  }
})";

constexpr int kFrames = 600;
constexpr float kPixelsPerFrame = 9;  // 600 frames cover 5,400 px: within the 100 items' 6,000

// A screen holding one list with the given number of items. The list pointer is raw and refers
// into the tree that screen keeps alive, so it must not be used after screen is released.
struct ScrolledList {
  std::shared_ptr<UIComponent> screen;
  List* list = nullptr;
  explicit ScrolledList(int items) {
    screen = std::static_pointer_cast<UIComponent>(Package::CreateObject("Bench", "Screen"));
    list = screen->GetChild<List>("list");
    // Added before SetNumItems, so that rows filled by that call already have a renderer.
    // Formatting and setting the label is the work done for a row each time it is rendered.
    list->itemRenderer.Add([](int index, UIObject* o) {
      o->As<UIComponent>()->GetChild("label")->SetText("server " + std::to_string(index));
    });
    list->SetNumItems(items);
  }
  // Starts from the top on every pass, so all passes cover the same positions: 9 px at frame 1,
  // 5,400 px at frame 600. With rows 60 px apart, a new row comes into view about every seven
  // frames.
  void Scroll() {
    list->scrollPane().SetPosY(0);
    for (int f = 1; f <= kFrames; ++f) list->scrollPane().SetPosY(kPixelsPerFrame * static_cast<float>(f));
  }
};

double g_scrollRatio = 0, g_bindRatio = 0;

void BM_VirtualListScroll(benchmark::State& state) {
  Engine::Debug::SetConsoleEnabled(false);
  Package::AddPackageFromText(kPkg, "bench");
  // Both lists are built outside the timed part, so the cost of setting 100,000 items does not
  // enter the ratio.
  ScrolledList large(100000), small(100);
  Clock::duration tLarge{}, tSmall{};
  bool largeFirst = true;
  for (auto _ : state) {
    auto run = [](ScrolledList& l, Clock::duration& into) {
      auto t0 = Clock::now();
      l.Scroll();
      into += Clock::now() - t0;
    };
    if (largeFirst) {
      run(large, tLarge);
      run(small, tSmall);
    } else {
      run(small, tSmall);
      run(large, tLarge);
    }
    largeFirst = !largeFirst;
  }
  // At offset 9 the view spans 9 to 609 px and touches 11 rows, 0 to 10. Up to 13 children leaves
  // room for two spare ones; more means that rows exist for items out of view, and the ratio would
  // not describe a virtual list.
  if (large.list->numChildren() > 13 || small.list->numChildren() > 13) state.SkipWithError("not virtual");
  // Time is divided by scrolled frames: 10 iterations of 600 frames give 6,000 per list.
  const double n = static_cast<double>(state.iterations()) * kFrames;
  state.counters["large_ns_per_frame"] = std::chrono::duration<double, std::nano>(tLarge).count() / n;
  state.counters["small_ns_per_frame"] = std::chrono::duration<double, std::nano>(tSmall).count() / n;
  state.counters["ratio"] = g_scrollRatio =
      std::chrono::duration<double>(tLarge).count() / std::chrono::duration<double>(tSmall).count();
  // Clears the global package registry, since the function may be called again and adds the same
  // package each time.
  Package::RemoveAllPackages();
}

void BM_BindComponent(benchmark::State& state) {
  Engine::Debug::SetConsoleEnabled(false);
  Engine::Lua::Env env;
  // The script's Bind does nothing but return classes[item], the same table that the baseline
  // fetches. What the ratio shows above 1 is therefore the cost of going through T7ScreenUtility
  // and the script bridge.
  env.Run(R"(
    classes = { Row = { kind = "row" } }
    screenbinder = { OnConstruct = function() end, OnDispose = function() end, OnInit = function() end,
                     OnGet = function() end, OnRest = function() end, OnScreenObjectSetupAfterAdd = function() end }
    function screenbinder:Bind(pkg, item, component) return classes[item] end
    extensionBinder = { RegisterExtensionTypes = function() end, GetExtensionParams = function() return "" end }
    function extensionBinder:Bind(url, component) return nil end
  )", "bench");
  using T7Framework::ForScreen::T7ScreenUtility;
  // Both binders are static state and are installed before Row is created, so the component is
  // constructed with them in place.
  T7ScreenUtility::binder = T7Framework::ForScript::BindScreenBinder(env);
  T7ScreenUtility::extensionBinder = T7Framework::ForScript::BindExtensionBinder(env);
  auto* pkg = Package::AddPackageFromText(kPkg, "bench");
  auto row = std::static_pointer_cast<UIComponent>(pkg->CreateObject("Row"));
  // The classes table is fetched once, so the baseline times a single field lookup and not the
  // search for the global as well.
  auto classes = env.Global().Get<Engine::Lua::Table>(std::string("classes"));
  const std::string name = "Row";

  // Calls per side in each iteration, enough to make the two clock reads around them negligible.
  constexpr int kCalls = 1000;
  Clock::duration tBind{}, tLookup{};
  auto runBind = [&] {
    auto t0 = Clock::now();
    for (int i = 0; i < kCalls; ++i) {
      auto bound = T7ScreenUtility::Bind(*pkg, name, row.get());
      benchmark::DoNotOptimize(&bound);
    }
    tBind += Clock::now() - t0;
  };
  auto runLookup = [&] {
    auto t0 = Clock::now();
    for (int i = 0; i < kCalls; ++i) {
      auto t = classes.Get<Engine::Lua::Table>(name);
      benchmark::DoNotOptimize(&t);
    }
    tLookup += Clock::now() - t0;
  };
  // An empty result would make the bind side look cheap, so binding is proved to work before
  // anything is timed.
  if (!T7ScreenUtility::Bind(*pkg, name, row.get()).has_value()) {
    state.SkipWithError("the component was not bound");
    return;
  }
  bool bindFirst = true;
  for (auto _ : state) {
    if (bindFirst) {
      runBind();
      runLookup();
    } else {
      runLookup();
      runBind();
    }
    bindFirst = !bindFirst;
  }
  const double n = static_cast<double>(state.iterations()) * kCalls;
  state.counters["bind_ns"] = std::chrono::duration<double, std::nano>(tBind).count() / n;
  state.counters["lookup_ns"] = std::chrono::duration<double, std::nano>(tLookup).count() / n;
  state.counters["ratio"] = g_bindRatio =
      std::chrono::duration<double>(tBind).count() / std::chrono::duration<double>(tLookup).count();
  row.reset();
  // The static binders were built from env, a local that is destroyed on return. They are dropped
  // while it is still alive, after the row that was bound through them.
  T7ScreenUtility::binder.reset();
  T7ScreenUtility::extensionBinder.reset();
  classes = {};
  Package::RemoveAllPackages();
}

}  // namespace

// Both sides run inside the measured loop, so the one-second minimum covers their combined time.
BENCHMARK(BM_VirtualListScroll)->MinTime(1.0);
BENCHMARK(BM_BindComponent)->MinTime(1.0);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Each ratio stays 0 if its benchmark was filtered out, and then prints as 0.00x. Neither target
  // affects the exit code.
  std::printf("summary: virtual list of 100000 items / of 100 items, scrolled %d frames: %.2fx (target <= 2.00x)\n",
              kFrames, g_scrollRatio);
  std::printf("summary: binding a component to its script table / a plain Lua table lookup: %.2fx (target <= 3.00x)\n",
              g_bindRatio);
  return 0;
}
