// Lua functions as frame-stepped routines: what each yielded value waits for, the handler's
// pause, stop and completion, and the errors that end a routine.
#include <gtest/gtest.h>

#include "Engine/Core/ProcessState.h"
#include "Engine/Core/Time.h"
#include "tests/ForScript/ScriptFixture.h"

namespace {

// Routines started from Lua record the frame numbers in which they run, and the tests compare that
// record with the waits they asked for. SetUp defines the global table and the function mark()
// that fills it, so that chunks run later share them, and Marks() joins the table into one string.
// A routine runs up to its first yield inside the call that starts it, which is why a mark made
// before any frame has passed reads 0.
class ScriptRoutineTest : public t7test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    Run("U = T7Framework.Utils frames = {} function mark() frames[#frames + 1] = Engine.Time.frameCount end");
  }
  std::string Marks() { return Eval<std::string>("return table.concat(frames, ' ')"); }
};

TEST_F(ScriptRoutineTest, YieldedValuesChooseTheWait) {
  struct Case {
    const char* what;
    const char* yield;  // Lua expression yielded between two marks
    const char* frames;  // frames of the marks, 0.1 s per frame
  };
  const Case cases[] = {
      {"nothing: next frame", "", "0 1"},
      {"nil: next frame", "nil", "0 1"},
      {"seconds", "0.25", "0 3"},
      {"a WaitForConst wait", "U.WaitForConst.Get(500)", "0 5"},
  };
  for (const Case& c : cases) {
    // The expected marks are absolute frame numbers, so each case has to start again at frame 0
    // with an empty table.
    Engine::ResetProcessState({"Time"});
    Run(std::string("frames = {} U.CoroutineEx.Start(function() mark() coroutine.yield(") + c.yield + ") mark() end)");
    // At 0.1 s a frame, 0.25 s has passed by frame 3 and 500 ms by frame 5. Eight frames leave
    // room for a late mark to show up as a wrong number.
    Frames(8, 0.1);
    EXPECT_EQ(Marks(), c.frames) << c.what;
  }
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(ScriptRoutineTest, JobRequestWaitsUntilDone) {
  Run("job = U.JobRequest() U.CoroutineManager.Run(function() coroutine.yield(job) mark() end)");
  Frames(3);
  EXPECT_EQ(Marks(), "");
  Run("job:Done(true)");
  Frames(1);
  // Done is called after frame 3 and does not resume the routine itself; the next frame does,
  // hence 4 and not 3.
  EXPECT_EQ(Marks(), "4");
}

TEST_F(ScriptRoutineTest, WaitForConstIsOneSharedWaitPerLength) {
  // rawequal bypasses any __eq metamethod, so this compares identity, not equal lengths.
  EXPECT_TRUE(Eval<bool>("return rawequal(U.WaitForConst.Get(500), U.WaitForConst.Get(500))"));
  EXPECT_FALSE(Eval<bool>("return rawequal(U.WaitForConst.Get(500), U.WaitForConst.Get(250))"));
  EXPECT_DOUBLE_EQ(Eval<double>("return U.WaitForConst.Get(500).seconds"), 0.5);
}

TEST_F(ScriptRoutineTest, HandlerPausesStopsAndTellsHowItEnded) {
  Run(R"lua(
    ended = {}
    local function steps(n) return function() for i = 1, n do mark() coroutine.yield() end end end
    paused = U.CoroutineEx.Start(steps(3))
    assert(rawequal(paused:OnComplete(function(s) ended.paused = s end), paused), "OnComplete chains")
    stopped = U.CoroutineEx.Start(function() for i = 1, 100 do coroutine.yield() end end)
      :OnComplete(function(s) ended.stopped = s end)
  )lua");
  Frames(1);
  Run("paused:Pause() assert(paused.Paused and paused.Running) stopped:Stop() assert(stopped.Stopped)");
  Frames(5);
  EXPECT_EQ(Marks(), "0 1");
  Run("paused:Resume()");
  Frames(5);
  // The pause covers frames 2 to 6 and nothing is made up for afterwards: the third mark falls in
  // frame 7, the first one after Resume.
  EXPECT_EQ(Marks(), "0 1 7");
  // The callback's argument is true after Stop and false when the function returns by itself.
  EXPECT_TRUE(Eval<bool>("return ended.stopped == true and ended.paused == false and not paused.Running"));
}

TEST_F(ScriptRoutineTest, ErrorsEndTheRoutineAndReachTheErrorHandler) {
  Run("U.CoroutineEx.Start(function() coroutine.yield() error('step two failed') end)"
      ":OnComplete(function(s) endedWith = s end)");
  Run("handle = U.CoroutineManager.Instance:Run(function() coroutine.yield({}) end)");
  Frames(2);
  ASSERT_EQ(errors.size(), 2u);
  // This error comes first although its routine was started second: the table is yielded while Run
  // is still starting the routine, whereas the other routine fails only when a frame resumes it.
  EXPECT_NE(errors[0].find("cannot wait for a table"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("test:1: step two failed"), std::string::npos) << errors[1];
  EXPECT_NE(errors[1].find("stack traceback:"), std::string::npos);
  EXPECT_FALSE(Eval<bool>("return handle:IsRunning()"));
  EXPECT_TRUE(Eval<bool>("return endedWith == false")) << "a failed routine ends as a natural end does";

  // A value that is not a function fails in the starting call itself, so the error leaves Run as
  // an exception.
  EXPECT_THROW(Run("U.CoroutineEx.Start(nil)"), Engine::Lua::ScriptError);
  EXPECT_THROW(Run("U.CoroutineManager.Run(42)"), Engine::Lua::ScriptError);
}

TEST_F(ScriptRoutineTest, RoutineHandleStops) {
  Run("h = U.CoroutineManager.Run(function() while true do mark() coroutine.yield() end end)");
  Frames(2);
  Run("assert(h:IsRunning()) h:Stop()");
  Frames(2);
  EXPECT_EQ(Marks(), "0 1 2");
  EXPECT_FALSE(Eval<bool>("return h:IsRunning()"));
}

}  // namespace
