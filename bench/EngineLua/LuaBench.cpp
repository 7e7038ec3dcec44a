// The binding layer against the raw Lua C API doing the same work in the same run:
// a C++ -> Lua bridge call, a Lua -> C++ static call, an instance method call and a
// property read/write. The summary prints each pair's ratio (ours / raw).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "Engine/Lua/Lua.h"

using namespace Engine::Lua;

namespace {

constexpr int kLoop = 1000;  // script-side iterations per benchmark iteration

enum class Fn { Update };
constexpr const char* kNames[] = {"Update"};

const char kLoops[] = "loops = { n = 0 } function loops:Update(dt) self.n = self.n + dt end";

void BridgeCall_Ours(benchmark::State& state) {
  Env env(Env::Options{.bindings = false});
  env.Run(kLoops, "bench");
  auto loops = BindGlobal<Fn>(env, "loops", kNames);
  for (auto _ : state) loops->Call(Fn::Update, 1);
}

void BridgeCall_Raw(benchmark::State& state) {
  Env env(Env::Options{.bindings = false});
  env.Run(kLoops, "bench");
  lua_State* L = env.L();
  lua_getglobal(L, "loops");
  int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : state) {
    lua_pushcfunction(L, MessageHandler);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_getfield(L, -1, "Update");
    if (!lua_isfunction(L, -1)) state.SkipWithError("no Update");
    lua_pushvalue(L, -2);
    lua_pushinteger(L, 1);
    if (lua_pcall(L, 2, 0, -5) != LUA_OK) state.SkipWithError("call failed");
    lua_settop(L, 0);
  }
  luaL_unref(L, LUA_REGISTRYINDEX, ref);
}

long Add(long a, long b) { return a + b; }

int RawAdd(lua_State* L) {
  lua_pushinteger(L, luaL_checkinteger(L, 1) + luaL_checkinteger(L, 2));
  return 1;
}

const char kStaticLoop[] = "local add = Calc.Add return function() local s = 0 for i = 1, 1000 do s = add(s, i) end return s end";

void RunLoop(benchmark::State& state, Env& env, const char* source) {
  Function loop = env.Eval<Function>(source, "loop");
  lua_State* L = env.L();
  for (auto _ : state) {
    loop.Push(L);
    PCall(L, 0, 1);
    benchmark::DoNotOptimize(lua_tointeger(L, -1));
    lua_pop(L, 1);
  }
  state.SetItemsProcessed(state.iterations() * kLoop);
}

void StaticCall_Ours(benchmark::State& state) {
  Env env(Env::Options{.bindings = false});
  StaticClass(env.L(), "Calc").Static("Add", &Add);
  RunLoop(state, env, kStaticLoop);
}

void StaticCall_Raw(benchmark::State& state) {
  Env env(Env::Options{.bindings = false});
  lua_State* L = env.L();
  lua_newtable(L);
  lua_pushcfunction(L, RawAdd);
  lua_setfield(L, -2, "Add");
  lua_setglobal(L, "Calc");
  RunLoop(state, env, kStaticLoop);
}

struct Counter {
  long value = 0;
  long Next() { return ++value; }
  long Get() const { return value; }
  void Set(long v) { value = v; }
};

const char kMethodLoop[] = "local c = counter return function() local s = 0 for i = 1, 1000 do s = c:Next() end return s end";
const char kPropertyLoop[] = "local c = counter return function() for i = 1, 1000 do c.value = c.value + 1 end return c.value end";

// The raw side: a userdata with a metatable, checked by luaL_checkudata.
int RawNext(lua_State* L) {
  auto* c = static_cast<Counter*>(luaL_checkudata(L, 1, "Counter"));
  lua_pushinteger(L, c->Next());
  return 1;
}
int RawIndex(lua_State* L) {
  auto* c = static_cast<Counter*>(luaL_checkudata(L, 1, "Counter"));
  const char* key = luaL_checkstring(L, 2);
  if (std::strcmp(key, "value") == 0) {
    lua_pushinteger(L, c->Get());
    return 1;
  }
  lua_getmetatable(L, 1);
  lua_getfield(L, -1, "methods");
  lua_getfield(L, -1, key);
  return 1;
}
int RawNewIndex(lua_State* L) {
  auto* c = static_cast<Counter*>(luaL_checkudata(L, 1, "Counter"));
  const char* key = luaL_checkstring(L, 2);
  if (std::strcmp(key, "value") != 0) return luaL_error(L, "no property %s", key);
  c->Set(luaL_checkinteger(L, 3));
  return 0;
}

void PushRawCounter(lua_State* L, bool withProperties) {
  new (lua_newuserdatauv(L, sizeof(Counter), 0)) Counter;
  luaL_newmetatable(L, "Counter");
  lua_newtable(L);
  lua_pushcfunction(L, RawNext);
  lua_setfield(L, -2, "Next");
  if (withProperties) {
    lua_setfield(L, -2, "methods");
    lua_pushcfunction(L, RawIndex);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, RawNewIndex);
    lua_setfield(L, -2, "__newindex");
  } else {
    lua_setfield(L, -2, "__index");
  }
  lua_setmetatable(L, -2);
  lua_setglobal(L, "counter");
}

void MethodCall_Ours(benchmark::State& state) {
  Env env(Env::Options{.bindings = false});
  Class<Counter>(env.L(), "Counter").Method("Next", &Counter::Next);
  Counter c;
  env.Global().Set("counter", &c);
  RunLoop(state, env, kMethodLoop);
  ReleaseObject(env.L(), &c);
}

void MethodCall_Raw(benchmark::State& state) {
  Env env(Env::Options{.bindings = false});
  PushRawCounter(env.L(), false);
  RunLoop(state, env, kMethodLoop);
}

void Property_Ours(benchmark::State& state) {
  Env env(Env::Options{.bindings = false});
  Class<Counter>(env.L(), "Counter").Method("Next", &Counter::Next).Property("value", &Counter::Get, &Counter::Set);
  Counter c;
  env.Global().Set("counter", &c);
  RunLoop(state, env, kPropertyLoop);
  ReleaseObject(env.L(), &c);
}

void Property_Raw(benchmark::State& state) {
  Env env(Env::Options{.bindings = false});
  PushRawCounter(env.L(), true);
  RunLoop(state, env, kPropertyLoop);
}

BENCHMARK(BridgeCall_Raw);
BENCHMARK(BridgeCall_Ours);
BENCHMARK(StaticCall_Raw);
BENCHMARK(StaticCall_Ours);
BENCHMARK(MethodCall_Raw);
BENCHMARK(MethodCall_Ours);
BENCHMARK(Property_Raw);
BENCHMARK(Property_Ours);

// Console output as usual, and the times kept for the summary.
class Collecting : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> cpu;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (auto& r : runs)
      if (!r.error_occurred) cpu[r.benchmark_name()] = r.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Collecting reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  struct Pair {
    const char* name;
    double target;
  };
  const Pair pairs[] = {{"BridgeCall", 1.3}, {"StaticCall", 1.3}, {"MethodCall", 1.3}, {"Property", 2.0}};
  std::printf("\nours / raw Lua C API, same run:\n");
  for (const auto& p : pairs) {
    auto ours = reporter.cpu.find(std::string(p.name) + "_Ours");
    auto raw = reporter.cpu.find(std::string(p.name) + "_Raw");
    if (ours == reporter.cpu.end() || raw == reporter.cpu.end() || raw->second <= 0) continue;
    double ratio = ours->second / raw->second;
    std::printf("  %-11s %.2fx (target %.1fx) %s\n", p.name, ratio, p.target, ratio <= p.target ? "ok" : "OVER");
  }
  benchmark::Shutdown();
  return 0;
}
