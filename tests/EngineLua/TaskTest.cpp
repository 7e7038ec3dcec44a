// Awaitable results in scripts: task objects, await inside frame-stepped coroutines,
// continuations, and errors nobody awaited.
#include <gtest/gtest.h>

#include "Engine/Core/ProcessState.h"
#include "Engine/Async/Scheduler.h"
#include "Engine/Core/Application.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/FrameLoop.h"
#include "Engine/Core/Time.h"
#include "Engine/Lua/Lua.h"

using namespace Engine;
using namespace Engine::Lua;

namespace {

// Service offers one task in each state: Fetch is pending until a test completes source, Ready is
// already done and Broken has already failed. Every Fetch draws on the same source, so one
// SetResult settles them all.
class LuaTasks : public ::testing::Test {
 protected:
  void SetUp() override {
    // Errors that reach the environment's handler are collected here, so tests can check that one
    // was reported or that none was.
    env.SetErrorHandler([this](const ScriptError& e) { unhandled.push_back(e.Describe()); });
    StaticClass(env.L(), "Service")
        .Static("Fetch", [this] { return source.GetTask(); })
        .Static("Ready", [] { return Async::Task<int>::FromResult(5); })
        .Static("Broken", [] {
          return Async::Task<int>::FromException(std::make_exception_ptr(std::runtime_error("host unreachable")));
        });
  }
  // This runs before the members are destroyed, so env is still alive while the process state is
  // reset.
  void TearDown() override { Engine::ResetProcessState(); }
  // Steps the main loop by hand with a fixed 0.016 seconds per frame, so a test decides exactly
  // how many frames pass.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) FrameLoop::Main().Step(0.016);
  }
  template <class R>
  R Eval(const std::string& text) {
    return env.Eval<R>(text, "test");
  }

  Async::TaskCompletionSource<std::string> source;
  Env env;
  std::vector<std::string> unhandled;
};

TEST_F(LuaTasks, TaskObjectsReportProgressAndResult) {
  // The continuation is added while the task is still pending, and its result is stored in a
  // global that later chunks can read.
  env.Run("t = Service.Fetch() seen = nil t:Then(function(task) seen = task:GetResult() end)", "test");
  EXPECT_FALSE(Eval<bool>("return t:IsDone()"));
  // The method is passed to pcall with t as its explicit self, so asking too early gives an error
  // text and does not end the chunk.
  EXPECT_NE(Eval<std::string>("local ok, e = pcall(t.GetResult, t) return e").find("before the task finished"),
            std::string::npos);
  source.SetResult("payload");
  EXPECT_TRUE(Eval<bool>("return t:IsDone()"));
  EXPECT_EQ(Eval<std::string>("return t:GetResult()"), "payload");
  // No frame has been stepped since SetResult, so the continuation does not depend on the frame
  // loop.
  EXPECT_EQ(Eval<std::string>("return seen"), "payload");
  EXPECT_TRUE(Eval<bool>("return t:GetError() == nil"));
  EXPECT_EQ(Eval<std::string>("return Service.Broken():GetError()"), "host unreachable");
}

TEST_F(LuaTasks, AwaitSuspendsTheCoroutineUntilTheTaskCompletes) {
  // The coroutine meets all three kinds of task in turn. Broken is awaited through pcall, so its
  // failure becomes err and the job still reaches its return value.
  env.Run(
      "log = {}\n"
      "job = Engine.Async.Start(function(tag)\n"
      "  log[#log + 1] = tag .. ' start'\n"
      "  local ready = await(Service.Ready())\n"
      "  local body = await(Service.Fetch())\n"
      "  log[#log + 1] = body .. ' ' .. ready\n"
      "  local ok, err = pcall(await, Service.Broken())\n"
      "  log[#log + 1] = err\n"
      "  return 'finished'\n"
      "end, 'job')",
      "test");
  // Start runs the function at once up to its first wait, so the first entry is there before any
  // frame.
  EXPECT_EQ(Eval<std::string>("return table.concat(log, ';')"), "job start");
  // Frames alone must not resume the coroutine while Fetch is pending.
  Frames(3);
  EXPECT_FALSE(Eval<bool>("return job:IsDone()"));
  source.SetResult("data");
  Frames(1);  // resumed at the frame's update point
  EXPECT_EQ(Eval<std::string>("return table.concat(log, ';')"), "job start;data 5;host unreachable");
  EXPECT_EQ(Eval<std::string>("return job:GetResult()"), "finished");
  EXPECT_TRUE(unhandled.empty());
}

TEST_F(LuaTasks, PlainYieldWaitsOneFrame) {
  // The first pass of the loop runs inside Start and each later pass follows one resume, so three
  // frames are enough to fill all three entries.
  env.Run(
      "frames = {}\n"
      "Engine.Async.Start(function()\n"
      "  for i = 1, 3 do frames[i] = Engine.Time.frameCount coroutine.yield() end\n"
      "end)",
      "test");
  Frames(3);
  // Differences are compared, since the frame count at which the coroutine started does not
  // matter.
  EXPECT_EQ(Eval<int>("return frames[2] - frames[1]"), 1);
  EXPECT_EQ(Eval<int>("return frames[3] - frames[2]"), 1);
}

TEST_F(LuaTasks, AwaitOutsideADrivenCoroutineIsRefused) {
  struct Case {
    const char* script;
    const char* message;
  };
  // The second row does run in a coroutine, but one made by coroutine.wrap, which nothing steps.
  // The third is also outside a driven coroutine yet complains about the number, so the argument
  // is checked first.
  const Case cases[] = {
      {"await(Service.Ready())", "await needs a coroutine started by Engine.Async.Start"},
      {"coroutine.wrap(function() await(Service.Ready()) end)()", "await needs a coroutine started by Engine.Async.Start"},
      {"await(5)", "await expects a task, got number"},
  };
  for (const auto& c : cases) {
    try {
      env.Run(c.script, "test");
      ADD_FAILURE() << c.script;
    } catch (const ScriptError& e) {
      // Only part of the message is matched, because the full text may also carry a script
      // position.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST_F(LuaTasks, UnawaitedFailuresAreReportedWithTraceback) {
  // Both coroutines fail after one yield. The second has a continuation, so its error counts as
  // seen and must not reach the handler, even though that continuation does nothing.
  env.Run(
      "Engine.Async.Start(function()\n"
      "  coroutine.yield()\n"
      "  error('script gave up')\n"
      "end)\n"
      "watched = Engine.Async.Start(function() coroutine.yield() error('seen') end)\n"
      "watched:Then(function() end)",
      "co");
  Frames(2);
  // This must be an ASSERT: with an empty list, the next lines would read past its end.
  ASSERT_EQ(unhandled.size(), 1u);
  EXPECT_NE(unhandled[0].find("co:3: script gave up"), std::string::npos);
  EXPECT_NE(unhandled[0].find("stack traceback:"), std::string::npos);
  EXPECT_EQ(Eval<std::string>("return watched:GetError()"), "co:5: seen");
}

TEST_F(LuaTasks, DisposingAnEnvironmentWithWaitingCoroutines) {
  int resumed = 0;
  StaticClass(env.L(), "Probe").Static("Resumed", [&resumed] { ++resumed; });
  // The probe sits right after the await, so the counter goes up only if the coroutine runs on.
  env.Run("Engine.Async.Start(function() await(Service.Fetch()) Probe.Resumed() end)", "test");
  Frames(1);
  env.Dispose();
  // The task completes after the environment is gone, and the frames that follow give a wrongly
  // kept continuation its chance to run.
  source.SetResult("late");
  Frames(2);
  // It lets go of its handle without running on in the closed state, and without an error
  // to report.
  EXPECT_EQ(resumed, 0);
  EXPECT_EQ(env.LiveRefs(), 0);
  // The streamed front() is evaluated only when the check fails, and then the list has an entry.
  EXPECT_TRUE(unhandled.empty()) << unhandled.front();
}

}  // namespace

namespace {

// Every Engine.* member listed in docs/lua-api.md, touched once from a script.
TEST_F(LuaTasks, EveryEngineMemberIsReachable) {
  // The script expects quitRequested to be false at first and leaves it true, so the state is
  // reset both before and after it.
  Engine::ResetProcessState({"Application"});
  // The script logs a warning and an error on purpose; the console is silenced for it and switched
  // on again afterwards.
  Engine::Debug::SetConsoleEnabled(false);
  // Time settings are put back as soon as they are checked. Delay(0) must be done without a frame,
  // while NextFrame is only checked to be a task. Quit comes last, after the check that no quit
  // was requested.
  env.Run(
      "local A, T, D = Engine.Application, Engine.Time, Engine.Debug\n"
      "assert(A.platform == Engine.RuntimePlatform.pc and Engine.RuntimePlatform.android == 1 and Engine.RuntimePlatform.ios == 2)\n"
      "assert(A.platformName == 'pc' and A.isMobilePlatform == false and A.isEditor == false)\n"
      "assert(type(A.version) == 'string' and type(A.persistentDataPath) == 'string')\n"
      "assert(type(A.streamingAssetsPath) == 'string' and type(A.dataPath) == 'string')\n"
      "A.sleepTimeout = -1 assert(A.sleepTimeout == -1)\n"
      "A.OpenURL('https://example.invalid/')\n"
      "assert(T.frameCount >= 0 and T.deltaTime >= 0 and T.unscaledDeltaTime >= 0)\n"
      "assert(T.time >= 0 and T.unscaledTime >= 0 and T.realtimeSinceStartup >= 0)\n"
      "T.fixedDeltaTime = 0.05 assert(T.fixedDeltaTime == 0.05) T.fixedDeltaTime = 0.02\n"
      "T.timeScale = 2 assert(T.timeScale == 2) T.timeScale = 1\n"
      "D.Log('log') D.LogWarning('warning') D.LogError('error')\n"
      "local d, n = Engine.Async.Delay(0), Engine.Async.NextFrame()\n"
      "assert(Engine.Async.IsTask(d) and Engine.Async.IsTask(n) and not Engine.Async.IsTask({}))\n"
      "assert(d:IsDone() and d:GetError() == nil and d:GetResult() == nil)\n"
      "assert(A.quitRequested == false) A.Quit(3) assert(A.quitRequested)",
      "api");
  // The code given to Quit in the script is read back from C++ and must be checked before the
  // reset below.
  EXPECT_EQ(Engine::Application::exitCode(), 3);
  Engine::Debug::SetConsoleEnabled(true);
  Engine::ResetProcessState({"Application"});
  Frames(1);
}

}  // namespace
