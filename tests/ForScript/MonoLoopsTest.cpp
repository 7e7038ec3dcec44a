// MonoLoops: every frame and application event reaches the script table "loops"; a
// missing function is an error at every call while the others keep working; "loops" is
// read once; the quit order.
#include <gtest/gtest.h>

#include "Engine/Core/Application.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Time.h"
#include "T7Framework/ForScript/MonoLoops.h"
#include "tests/ForScript/ScriptFixture.h"

using T7Framework::ForScript::MonoLoops;

namespace {

// Builds a loops table whose functions append their name to calls, with the first argument in
// brackets if there is one, as in "OnApplicationPause(true)". calls is a global looked up at each
// call, so Calls() can put a new table in its place.
const char* kRecordingLoops = R"lua(
calls = {}
local function record(name) return function(self, ...)
  assert(self == loops, "called in method style")
  local args = {...}
  calls[#calls + 1] = name .. (#args > 0 and ("(" .. tostring(args[1]) .. ")") or "")
end end
loops = {}
for _, name in ipairs({"Update", "LateUpdate", "FixedUpdate", "OnApplicationPause", "OnApplicationFocus",
                       "OnApplicationQuit"}) do loops[name] = record(name) end
)lua";

class MonoLoopsTest : public t7test::ScriptTest {
 protected:
  // The quit hooks are process-wide and the tests' lambdas capture locals by reference, so they
  // must be cleared before another test raises a quit.
  void TearDown() override {
    MonoLoops::quitHooks() = {};
    ScriptTest::TearDown();
  }
  // Compares whole entries, so counting "Update" does not take in "LateUpdate" or "FixedUpdate".
  // An event with an argument has to be given with its brackets.
  int Count(const std::string& call) {
    return Eval<int>("local n = 0 for _, c in ipairs(calls) do if c == '" + call + "' then n = n + 1 end end return n");
  }
  // Returns the entries in call order and empties the list, so the next check sees only newer
  // calls.
  std::string Calls() { return Eval<std::string>("local s = table.concat(calls, ' ') calls = {} return s"); }
};

TEST_F(MonoLoopsTest, ForwardsFrameAndApplicationEvents) {
  Run(kRecordingLoops);
  Run("mono = T7Framework.ForScript.MonoLoops.Attach()");
  EXPECT_TRUE(Eval<bool>("return mono.bound"));
  // The fixed step equals the frame time passed to Frames, so three frames leave room for about
  // one fixed step each.
  Engine::Time::setFixedDeltaTime(0.02);
  Frames(3, 0.02);
  EXPECT_EQ(Count("Update"), 3);
  EXPECT_EQ(Count("LateUpdate"), 3);
  EXPECT_GE(Count("FixedUpdate"), 2);  // fixed steps begin once the component has started
  EXPECT_EQ(Eval<std::string>("return calls[#calls]"), "LateUpdate");
  // Discards the frame calls, so that the comparison below holds only the pause and focus events.
  Calls();

  Engine::Application::RaisePause(true);
  Engine::Application::RaisePause(false);
  Engine::Application::RaiseFocus(false);
  Engine::Application::RaiseFocus(true);
  EXPECT_EQ(Calls(), "OnApplicationPause(true) OnApplicationPause(false) OnApplicationFocus(false) OnApplicationFocus(true)");

  // The object survives a scene change and keeps forwarding.
  Engine::Scene::LoadScene("Next");
  Frames(1, 0.02);
  EXPECT_EQ(Count("Update"), 1);
  // The streamed text is evaluated only when the expectation fails, so errors.front() is not
  // reached while the list is empty.
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// loops has Update and FixedUpdate but no LateUpdate, so four frames give four updates and four
// errors. An error in one event must not unbind the table or stop the next frame.
TEST_F(MonoLoopsTest, MissingFunctionFailsEveryFrameWhileTheOthersRun) {
  Run("updates = 0 loops = { Update = function() updates = updates + 1 end,"
      "  FixedUpdate = function() end }");
  Run("T7Framework.ForScript.MonoLoops.Attach(Engine.GameObject('Main'))");
  Frames(4);
  EXPECT_EQ(Eval<int>("return updates"), 4);
  EXPECT_EQ(ErrorsLogged("no such function LateUpdate"), 4);

  // A function found through the table's __index chain counts; a script error carries its message.
  Run("setmetatable(loops, { __index = { LateUpdate = function() error('late failed') end } })");
  Frames(2);
  // Two more frames bring the updates from 4 to 6. The missing-function count stays at 4 because
  // the lookup happens at each call and now finds the inherited function, whose own error is
  // logged twice.
  EXPECT_EQ(Eval<int>("return updates"), 6);
  EXPECT_EQ(ErrorsLogged("no such function LateUpdate"), 4);
  EXPECT_EQ(ErrorsLogged("late failed"), 2);
}

// A component attached before loops exists stays unbound, even once the table is defined, and it
// is silent instead of logging a missing function each frame.
TEST_F(MonoLoopsTest, ReadsLoopsOnlyWhenAttached) {
  Run("early = T7Framework.ForScript.MonoLoops.Attach()");
  Run(kRecordingLoops);
  Frames(2);
  EXPECT_FALSE(Eval<bool>("return early.bound"));
  EXPECT_EQ(Calls(), "");
  EXPECT_FALSE(Logged(Engine::LogType::Exception, "no such function"));

  // Once destroyed, a bound one calls nothing more.
  Run("late = T7Framework.ForScript.MonoLoops.Attach(Engine.GameObject('late'))");
  Frames(1);
  // One entry of each kind shows that only the late component forwards; the early one, still
  // alive, would have doubled them.
  EXPECT_EQ(Calls(), "Update LateUpdate");
  Run("Engine.GameObject.Destroy(Engine.GameObject('other'))");  // unrelated objects do not matter
  Engine::Scene::Destroy(Engine::Scene::Active().Find("late"));
  Frames(2);
  EXPECT_EQ(Calls(), "");
}

TEST_F(MonoLoopsTest, QuitCallsTheScriptThenReleasesAndDisconnectsInOrder) {
  std::vector<std::string> order;
  auto& hooks = MonoLoops::quitHooks();
  // Evaluates a script flag inside the hook, so "blur" is recorded only if the script's quit
  // function has already run, and "blur first" would reveal the wrong order.
  hooks.releaseBlurUtility = [&] { order.push_back(Eval<bool>("return quitSeen == true") ? "blur" : "blur first"); };
  hooks.disconnectGameServer = [&] { order.push_back("GSClient"); };
  hooks.disconnectLoginServer = [&] { order.push_back("LSClient"); };
  Run(kRecordingLoops);
  Run("loops.OnApplicationQuit = function() quitSeen = true end"
      " T7Framework.ForScript.MonoLoops.Attach()");
  Engine::Application::RaiseQuit();
  EXPECT_TRUE(Eval<bool>("return quitSeen"));
  EXPECT_EQ(order, (std::vector<std::string>{"blur", "GSClient", "LSClient"}));
}

// The script table is bound but empty, so its quit call fails. The error is logged once and the
// release steps still go ahead; the two hooks left unset are skipped.
TEST_F(MonoLoopsTest, QuitStillReleasesWhenTheScriptFails) {
  std::vector<std::string> order;
  MonoLoops::quitHooks().disconnectLoginServer = [&] { order.push_back("LSClient"); };
  Run("loops = {} T7Framework.ForScript.MonoLoops.Attach()");
  Engine::Application::RaiseQuit();
  EXPECT_EQ(order, (std::vector<std::string>{"LSClient"}));
  EXPECT_EQ(ErrorsLogged("no such function OnApplicationQuit"), 1);
}

}  // namespace
