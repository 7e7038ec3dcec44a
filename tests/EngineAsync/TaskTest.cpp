/*
 * Drives coroutine tasks with simulated frames and checks when they finish and what they hand
 * over. A task starts running when it is called and stops at its first unfinished await; the
 * scheduler then resumes it in a later frame or phase, or when the awaited task or completion
 * source finishes. Results and exceptions are kept in the task until Result or an awaiter takes
 * them. Pending waits are shared through the static Scheduler, which can cancel them all.
 */
#include <gtest/gtest.h>

#include "Engine/Async/Scheduler.h"
#include "Engine/Async/Task.h"
#include "Engine/Core/Time.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;
using namespace Engine::Async;

namespace {

class TaskTest : public t7test::EngineTest {};

// Each pass uses up one frame, so the value is there after exactly that many frames; with 0 the
// task would be finished on return.
Task<int> FramesLater(int frames, int value) {
  for (int i = 0; i < frames; ++i) co_await NextFrame();
  co_return value;
}

Task<int> Throws() {
  co_await NextFrame();
  throw std::runtime_error("bad thing");
}

TEST_F(TaskTest, ResultsArriveAfterTheFramesTheyWaited) {
  auto t = FramesLater(3, 42);
  EXPECT_FALSE(t.IsDone());
  Frames(2);
  EXPECT_FALSE(t.IsDone());
  Frames(1);
  ASSERT_TRUE(t.IsDone());
  EXPECT_EQ(t.Result(), 42);
  // Result does not wait: asking an unfinished task throws, so callers must check IsDone or
  // co_await it.
  EXPECT_THROW(FramesLater(1, 0).Result(), std::logic_error);  // not finished yet
}

TEST_F(TaskTest, ExceptionsReachTheAwaiterAndFireAndForgetReportsThem) {
  // The lambda object is gone once this statement ends, while the coroutine is still suspended.
  // The inner task is therefore passed as a parameter, which lives in the coroutine's own frame; a
  // capture would dangle.
  auto outer = [](Task<int> inner) -> Task<std::string> {
    try {
      co_await inner;
    } catch (const std::exception& e) {
      co_return std::string("caught ") + e.what();
    }
    co_return "none";
  }(Throws());
  // No one awaits this task, so its exception can only show up in the log, with the label in front
  // of its text.
  Forget(Throws(), "background job");
  Frames(1);
  ASSERT_TRUE(outer.IsDone());
  EXPECT_EQ(outer.Result(), "caught bad thing");
  EXPECT_TRUE(Logged(LogType::Exception, "background job: bad thing"));
}

TEST_F(TaskTest, WaitUntilPollsOncePerFrameAndSkipsWhenAlreadyTrue) {
  int polls = 0;
  bool flag = false;
  auto t = [](int& p, bool& f) -> Task<void> {
    // Capturing by reference is sound here because p and f are parameters of the coroutine and
    // stay alive while it is suspended.
    const WaitUntil until{[&] {
      ++p;
      return f;
    }};
    co_await until;
  }(polls, flag);
  EXPECT_EQ(polls, 1);  // checked once before suspending
  Frames(3);
  EXPECT_EQ(polls, 4);
  flag = true;
  Frames(1);
  EXPECT_TRUE(t.IsDone());
  Frames(2);
  // One poll at the start, three with the flag unset and one that saw it set make 5; the two
  // frames after completion add none.
  EXPECT_EQ(polls, 5);

  auto immediate = []() -> Task<void> { co_await WaitUntil{[] { return true; }}; }();
  EXPECT_TRUE(immediate.IsDone());
}

TEST_F(TaskTest, DelaysInFrameTimeFollowTheTimeScale) {
  Time::setTimeScale(0.5);
  auto scaled = []() -> Task<void> { co_await Delay{0.5}; }();
  Frames(9, 0.1);  // 0.45 s of game time
  EXPECT_FALSE(scaled.IsDone());
  // Two more frames bring the scaled time to 0.55. A single one would land on 0.5, where rounding
  // of the sum could decide the outcome.
  Frames(2, 0.1);
  EXPECT_TRUE(scaled.IsDone());
}

TEST_F(TaskTest, RealtimeDelayIgnoresFrameTime) {
  const double start = Time::realtimeSinceStartup();
  auto real = []() -> Task<void> { co_await DelayRealtime(0.2); }();
  // Ten seconds of frame time each, however slowly the frames come: the delay may end only
  // once its real time has passed.
  int frames = 0;
  // The limit of 60 real seconds keeps a delay that never ends from hanging the test run.
  while (!real.IsDone() && Time::realtimeSinceStartup() - start < 60) {
    Frames(1, 10.0);
    ++frames;
    if (real.IsDone()) {
      EXPECT_GE(Time::realtimeSinceStartup() - start, 0.2) << "after " << frames << " frames";
    }
  }
  EXPECT_TRUE(real.IsDone());
  // One frame already carries 10 s of frame time, so a delay measured in it would have ended after
  // the first.
  EXPECT_GE(frames, 2);
}

TEST_F(TaskTest, WhenAllKeepsOrderAndWaitsForEveryTaskBeforeRethrowing) {
  // The tasks finish in the order 2, 3, 1, but the results must keep the order in which the tasks
  // were given.
  auto all = WhenAll(std::vector<Task<int>>{FramesLater(3, 1), FramesLater(1, 2), FramesLater(2, 3)});
  Frames(2);
  EXPECT_FALSE(all.IsDone());
  Frames(1);
  ASSERT_TRUE(all.IsDone());
  EXPECT_EQ(all.Result(), (std::vector<int>{1, 2, 3}));

  auto slow = FramesLater(4, 9);
  auto failing = WhenAll(std::vector<Task<int>>{Throws(), slow});
  Frames(2);
  EXPECT_FALSE(failing.IsDone());  // the failure is held until the slow one has finished
  Frames(2);
  ASSERT_TRUE(failing.IsDone());
  EXPECT_THROW(failing.Result(), std::runtime_error);
}

TEST_F(TaskTest, CompletionSourceCompletesOnceAndAwaitersResume) {
  TaskCompletionSource<std::string> tcs;
  auto waiter = [](Task<std::string> t) -> Task<std::size_t> { co_return (co_await t).size(); }(tcs.GetTask());
  EXPECT_FALSE(waiter.IsDone());
  // No frame is run before the checks: SetResult resumes the waiter itself. The second call is
  // refused and changes nothing, so the size is that of "hello", 5.
  EXPECT_TRUE(tcs.SetResult("hello"));
  EXPECT_FALSE(tcs.SetResult("again"));
  ASSERT_TRUE(waiter.IsDone());
  EXPECT_EQ(waiter.Result(), 5u);
}

TEST_F(TaskTest, PhaseYieldsResumeAtTheirPointOfTheSameFrame) {
  std::vector<std::string> seen;
  auto t = [](std::vector<std::string>& s) -> Task<void> {
    co_await NextFrame();
    s.push_back("update");
    co_await Yield{FramePhase::LateUpdate};
    s.push_back("late");
    co_await Yield{FramePhase::EndOfFrame};
    s.push_back("end");
  }(seen);
  Frames(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"update", "late", "end"}));
  EXPECT_TRUE(t.IsDone());
}

TEST_F(TaskTest, CancelAllUnwindsWaitersSoNothingLeaks) {
  auto t = FramesLater(1000, 1);
  EXPECT_EQ(Scheduler::Pending(), 1u);
  // Cancelling resumes the waiting coroutine with a Cancelled exception, so it unwinds and its
  // locals are destroyed. The task then counts as done, and Result throws that exception.
  Scheduler::CancelAll();
  ASSERT_TRUE(t.IsDone());
  EXPECT_THROW(t.Result(), Cancelled);
  EXPECT_EQ(Scheduler::Pending(), 0u);
}

TEST_F(TaskTest, DroppedTaskStillRunsToItsEnd) {
  int ran = 0;
  // The returned task is discarded at the end of this statement, yet the body must still be
  // resumed; dropping the handle does not cancel the work.
  [](int& r) -> Task<void> {
    co_await NextFrame();
    ++r;
  }(ran);
  Frames(1);
  EXPECT_EQ(ran, 1);
}

}  // namespace
