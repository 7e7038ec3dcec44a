// The binding layer against the raw Lua C API doing the same work in the same run:
// a C++ -> Lua bridge call, a Lua -> C++ static call, an instance method call and a
// property read/write. The summary prints each pair's ratio (ours / raw).
//
// The raw side is written as one would write it by hand for speed, so that the ratio
// prices what the binding adds: what it needs across calls stays on the stack or in
// upvalues (the function's name as an interned string, the metatable as the type tag,
// the methods table), keys are compared as Lua values rather than as C strings, and no
// table is looked up that the work does not need.
#include <benchmark/benchmark.h>

#include <cstdio>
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

// The same call as the bridge makes (the name looked up in the table on every call, so a
// script may replace the function; method style; a traceback handler), with the handler,
// the table and the name kept on the stack between calls.
void BridgeCall_Raw(benchmark::State& state) {
  Env env(Env::Options{.bindings = false});
  env.Run(kLoops, "bench");
  lua_State* L = env.L();
  const int base = lua_gettop(L);
  lua_pushcfunction(L, MessageHandler);  // base + 1
  lua_getglobal(L, "loops");             // base + 2
  lua_pushliteral(L, "Update");          // base + 3
  for (auto _ : state) {
    lua_pushvalue(L, base + 3);
    if (lua_rawget(L, base + 2) != LUA_TFUNCTION) {
      state.SkipWithError("no Update");
      break;
    }
    lua_pushvalue(L, base + 2);
    lua_pushinteger(L, 1);
    if (lua_pcall(L, 2, 0, base + 1) != LUA_OK) {
      state.SkipWithError("call failed");
      break;
    }
  }
  lua_settop(L, base);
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

// The raw side: a userdata whose metatable is its type tag. Every function that takes a
// Counter holds that metatable as upvalue 1 and checks the argument against it with one
// raw comparison (no registry lookup by name, as luaL_checkudata makes).
constexpr int kTag = 1;    // upvalue: the metatable
constexpr int kKey = 2;    // upvalue: the interned string "value"
constexpr int kMethods = 3;  // upvalue: the methods table

Counter* ToCounter(lua_State* L, int index) {
  void* p = lua_touserdata(L, index);
  if (p && lua_getmetatable(L, index)) {
    const bool tagged = lua_rawequal(L, -1, lua_upvalueindex(kTag));
    lua_pop(L, 1);
    if (tagged) return static_cast<Counter*>(p);
  }
  luaL_typeerror(L, index, "Counter");
  return nullptr;
}

int RawNext(lua_State* L) {
  lua_pushinteger(L, ToCounter(L, 1)->Next());
  return 1;
}
// Short strings are interned, so comparing the key with the upvalue is a pointer test.
int RawIndex(lua_State* L) {
  Counter* c = ToCounter(L, 1);
  if (lua_rawequal(L, 2, lua_upvalueindex(kKey))) {
    lua_pushinteger(L, c->Get());
    return 1;
  }
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(kMethods));
  return 1;
}
int RawNewIndex(lua_State* L) {
  Counter* c = ToCounter(L, 1);
  if (!lua_rawequal(L, 2, lua_upvalueindex(kKey))) return luaL_error(L, "no property %s", luaL_tolstring(L, 2, nullptr));
  c->Set(luaL_checkinteger(L, 3));
  return 0;
}

void PushRawCounter(lua_State* L, bool withProperties) {
  new (lua_newuserdatauv(L, sizeof(Counter), 0)) Counter;  // [1] counter
  lua_newtable(L);                                         // [2] metatable
  lua_newtable(L);                                         // [3] methods
  lua_pushvalue(L, -2);
  lua_pushcclosure(L, RawNext, 1);
  lua_setfield(L, -2, "Next");
  if (withProperties) {
    // __index and __newindex: closures over the tag, the key and the methods.
    lua_pushvalue(L, -2);
    lua_pushliteral(L, "value");
    lua_pushvalue(L, -3);
    lua_pushcclosure(L, RawIndex, 3);
    lua_setfield(L, -3, "__index");
    lua_pushvalue(L, -2);
    lua_pushliteral(L, "value");
    lua_pushcclosure(L, RawNewIndex, 2);
    lua_setfield(L, -3, "__newindex");
    lua_pop(L, 1);
  } else {
    lua_setfield(L, -2, "__index");  // a plain table: Lua looks the method up itself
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
