// Log capture from the scripts' side: start, listen, read the entries, clear, stop.
#include <gtest/gtest.h>

#include "Engine/Lua/Env.h"
#include "T7Framework/Utils/EngineLogListener.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LuaTestEnv.h"

// Runs one Lua script against the log listener's bindings; the asserts inside the script do most
// of the checking. The listener is static state shared with C++, so it is disposed before the Lua
// environment is checked for leftovers.
struct lua_State;
namespace T7Framework::Utils {
void BindEngineLogListener(lua_State* L);
}

namespace {

// Taking the address makes the linker need the binding's definition, though nothing calls through
// this array.
[[maybe_unused]] void (*volatile g_keep[])(lua_State*) = {&T7Framework::Utils::BindEngineLogListener};

class ConsoleLuaTest : public t7test::EngineTest {
 protected:
  void TearDown() override {
    // Goes before the leftover check, because a script that stops at an assert never reaches its
    // own L.Set(nil) and L.Dispose().
    T7Framework::Utils::EngineLogListener::Dispose();
    EXPECT_EQ(t7test::CollectAndDispose(env), 0);
    EngineTest::TearDown();
  }
  Engine::Lua::Env env;
};

TEST_F(ConsoleLuaTest, ScriptCapturesAndReadsTheLog) {
  // The raw string hands "\n" to Lua undecoded, so Lua makes the line breaks. The leading empty
  // line is neither shown in mainLine nor counted, which leaves 2 lines.
  env.Run(R"lua(
    local L = T7Framework.Utils.EngineLogListener
    assert(L.logs == nil, "no queue before Init")
    assert(L.MAX_LOG_COUNT == 1000)
    L.Init()
    heard = {}
    L.Set(function(entry) heard[#heard + 1] = entry.condition end)
    Engine.Debug.LogWarning("\nfirst line\nsecond")
    local logs = L.logs
    assert(#logs == 1, "one entry")
    local e = logs[1]
    assert(e.type == 2, "a warning")
    assert(e.mainLine:match("^%[%d%d:%d%d:%d%d%] first line$"), e.mainLine)
    assert(e.conditionLineCount == 2)
    e.foldout = true
    assert(L.logs[1].foldout, "entries are shared")
    assert(heard[1] == "\nfirst line\nsecond")
    L.ClearLogs()
    assert(#L.logs == 0)
    L.Set(nil)
    L.Dispose()
    assert(L.logs == nil)
  )lua",
          "capture");
}

}  // namespace
