/*
 * Follows a job from its callbacks to its completion and through the things that wait for it: the
 * manager that polls it every frame, the batch that counts completions, and a routine suspended on
 * it. Completion is triggered by hand with Done, so the tests choose the frame on which it
 * happens.
 */
#include <gtest/gtest.h>

#include "T7Framework/Utils/CoroutineManager.h"
#include "T7Framework/Utils/JobRequest.h"
#include "tests/support/EngineFixture.h"

using namespace T7Framework::Utils;
using namespace Engine;

namespace {

class JobTest : public t7test::EngineTest {};

TEST_F(JobTest, DoneAndRestKeepTheTypedValues) {
  JobRequest job;
  int completions = 0;
  job.OnComplete = [&] { ++completions; };
  job.IntValue = 7;
  job.StringValue = "s";
  job.FloatValue = 1.5f;
  job.Error = "e";
  job.ObjValue = 3;
  job.Done(true);
  EXPECT_TRUE(job.IsDone);
  EXPECT_TRUE(job.IsSuccess);
  EXPECT_EQ(completions, 1);
  job.Rest();
  // Rest clears the flags, callbacks, error and object value but leaves the int, string and float,
  // so a reused job still shows the old ones.
  EXPECT_FALSE(job.IsDone || job.IsSuccess || job.OnComplete || job.OnCheck || job.ObjValue.has_value());
  EXPECT_TRUE(job.Error.empty());
  EXPECT_EQ(job.IntValue, 7);
  EXPECT_EQ(job.StringValue, "s");
  EXPECT_EQ(job.FloatValue, 1.5f);
}

TEST_F(JobTest, ManagerPollsUntilDoneAndKeepsOneEntryPerJob) {
  auto job = std::make_shared<JobRequest>();
  int checks = 0;
  job->OnCheck = [&] {
    if (++checks == 3) job->Done(true);
  };
  auto& mgr = AsyncManager::Instance();
  mgr.AddJob(job);
  mgr.AddJob(job);
  EXPECT_EQ(mgr.ProcessingJobs().size(), 1u);
  Frames(3);
  // A second entry for the same job would have polled it twice per frame.
  EXPECT_EQ(checks, 3);
  Frames(1);  // the pass after completion removes it
  EXPECT_TRUE(mgr.ProcessingJobs().empty());
  EXPECT_EQ(checks, 3);
  // The callback refers to this test's locals, so it is removed before they go out of scope.
  job->OnCheck = nullptr;
}

TEST_F(JobTest, BatchWaitCountsCompletionsIncludingRepeats) {
  auto a = std::make_shared<JobRequest>();
  auto b = std::make_shared<JobRequest>();
  auto c = std::make_shared<JobRequest>();
  c->IsDone = true;  // already done: counted at construction
  int previous = 0;
  a->OnComplete = [&] { ++previous; };
  auto wait = WaitAsyncJobBatch::Create({a, b, c});
  EXPECT_TRUE(wait->keepWaiting());
  a->Done(true);
  EXPECT_EQ(previous, 1);  // the job's own callback still runs
  a->Done(true);           // twice counts twice
  // One count from c and two from a reach the batch size of three, so the wait ends although b
  // never finished.
  EXPECT_FALSE(wait->keepWaiting());
  EXPECT_EQ(wait->CompletedCount(), 3);
}

TEST_F(JobTest, RoutineWaitsForAJob) {
  auto job = std::make_shared<JobRequest>();
  bool resumed = false;
  // The job is a parameter and not a capture: parameters are copied into the coroutine's frame,
  // while captures live in the lambda object.
  auto body = [](std::shared_ptr<JobRequest> j, bool& r) -> Routine {
    co_yield std::make_shared<WaitAsyncJob>(j);
    r = true;
  };
  CoroutineManager::Instance()->Run(body(job, resumed));
  Frames(3);
  EXPECT_FALSE(resumed);
  // A failed job ends the wait as well.
  job->Done(false);
  Frames(1);
  EXPECT_TRUE(resumed);
}

TEST(WaitForConstTest, SharedPerDuration) {
  auto a = WaitForConst::Get(500);
  EXPECT_EQ(a, WaitForConst::Get(500));
  EXPECT_DOUBLE_EQ(a->seconds, 0.5);
  EXPECT_NE(a, WaitForConst::Get(250));
}

}  // namespace
