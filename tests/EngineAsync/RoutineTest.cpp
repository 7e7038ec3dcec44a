/*
 * Runs coroutine routines on a host component and steps them with simulated frames. StartRoutine
 * runs the body to its first yield at once, and later frames resume it when the yielded wait is
 * over: a step, a time, a custom condition, the end of the frame or a nested routine. A routine
 * lives only as long as its host is active, and an exception ends it and goes to the log. Each
 * test counts steps or records frame numbers to show when the body was resumed.
 */
#include <gtest/gtest.h>

#include "Engine/Async/Routine.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Time.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

class RoutineTest : public t7test::EngineTest {
 protected:
  Component* host = nullptr;
  void SetUp() override {
    EngineTest::SetUp();
    host = GameObject::Create("host")->AddComponent<Component>();
  }
};

// Counts before it yields, so n shows how often the body was resumed. With 3 steps n is 3 after
// the second frame, but the routine ends only on the third, when it is resumed past its last
// yield. The counter is held by reference and must outlive the routine.
Routine Count(int& n, int steps) {
  for (int i = 0; i < steps; ++i) {
    ++n;
    co_yield NextStep{};
  }
}

TEST_F(RoutineTest, RunsToFirstYieldAtOnceThenOneStepPerFrame) {
  int n = 0;
  auto h = StartRoutine(host, Count(n, 3));
  EXPECT_EQ(n, 1);
  Frames(1);
  EXPECT_EQ(n, 2);
  Frames(1);
  EXPECT_EQ(n, 3);
  EXPECT_TRUE(h.IsRunning());
  Frames(1);
  EXPECT_FALSE(h.IsRunning());
}

TEST_F(RoutineTest, WaitKinds) {
  std::vector<std::string> log;
  struct Flag : CustomYieldInstruction {
    bool* go;
    explicit Flag(bool* g) : go(g) {}
    bool keepWaiting() override { return !*go; }
  };
  bool go = false;
  // The body takes its data as parameters instead of captures: a coroutine keeps its parameters in
  // its own frame, while captures stay in the lambda object and would dangle if that went first.
  auto body = [](std::vector<std::string>& l, bool* g) -> Routine {
    co_yield WaitForSeconds{0.5};
    l.push_back("seconds@" + std::to_string(Time::frameCount()));
    co_yield std::make_shared<Flag>(g);
    l.push_back("custom@" + std::to_string(Time::frameCount()));
    co_yield WaitForEndOfFrame{};
    l.push_back("eof@" + std::to_string(Time::frameCount()));
  };
  StartRoutine(host, body(log, &go));
  Frames(5, 0.1);  // t = 0.5 at frame 5
  EXPECT_EQ(log, (std::vector<std::string>{"seconds@5"}));
  Frames(2, 0.1);
  go = true;
  Frames(1, 0.1);
  // The custom wait passes in frame 8, the first one run with the flag set, after 5 + 2 frames.
  // The end-of-frame wait that follows is over within the same frame, so both entries carry 8.
  EXPECT_EQ(log, (std::vector<std::string>{"seconds@5", "custom@8", "eof@8"}));
}

TEST_F(RoutineTest, NestedRoutineIsWaitedFor) {
  int inner = 0;
  std::vector<int> after;
  auto outer = [](int& in, std::vector<int>& a) -> Routine {
    co_yield Count(in, 2);
    a.push_back(in);
  };
  StartRoutine(host, outer(inner, after));
  Frames(3);
  // The outer body goes on only after Count has ended, so it records 2; had it not waited, it
  // would have recorded the 1 from the first step.
  EXPECT_EQ(after, (std::vector<int>{2}));
}

TEST_F(RoutineTest, StopsWhenItsObjectIsDeactivatedOrDestroyed) {
  int n = 0, m = 0;
  auto a = StartRoutine(host, Count(n, 100));
  auto* other = GameObject::Create("other")->AddComponent<Component>();
  auto b = StartRoutine(other, Count(m, 100));
  host->gameObject()->SetActive(false);
  Scene::Destroy(other->gameObject());
  Frames(2);
  EXPECT_FALSE(a.IsRunning());
  EXPECT_FALSE(b.IsRunning());
  // Both counters stay at 1, the step made by StartRoutine itself; neither routine is resumed
  // after its object was deactivated or destroyed.
  EXPECT_EQ(n, 1);
  EXPECT_EQ(m, 1);
  // Starting on an inactive host throws instead of creating a routine that could not go on.
  EXPECT_THROW(StartRoutine(host, Count(n, 1)), std::logic_error);
}

TEST_F(RoutineTest, AnExceptionEndsTheRoutineAndIsLogged) {
  auto bad = []() -> Routine {
    co_yield NextStep{};
    // Thrown after the first yield, so it surfaces inside a frame and not from StartRoutine; the
    // frame must still return normally.
    throw std::runtime_error("routine failed");
  };
  auto h = StartRoutine(host, bad());
  Frames(1);
  EXPECT_FALSE(h.IsRunning());
  EXPECT_TRUE(Logged(LogType::Exception, "routine failed"));
}

}  // namespace
