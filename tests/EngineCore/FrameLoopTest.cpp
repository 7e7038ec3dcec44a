/*
 * Runs the main frame loop and checks the order of its phases, its clocks, how it ends and how
 * application events reach components. Frames steps the loop with a chosen delta time, while Run
 * keeps going until a quit or a frame limit. The loop, the time and the application handlers are
 * global state, so callbacks that refer to a test's locals are removed again before the test ends.
 */
#include <gtest/gtest.h>

#include "Engine/Core/Application.h"
#include "Engine/Core/FrameLoop.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Time.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

class FrameLoopTest : public t7test::EngineTest {};

TEST_F(FrameLoopTest, PhasesRunInOrderAndFixedStepsFitTheTime) {
  std::vector<std::string> order;
  auto& loop = FrameLoop::Main();
  // Registered in the reverse of the expected order, so the result can only come from the phases
  // and not from the order of adding.
  std::vector<int> ids = {
      loop.Add(FramePhase::EndOfFrame, [&] { order.push_back("end"); }),
      loop.Add(FramePhase::LateUpdate, [&] { order.push_back("late"); }),
      loop.Add(FramePhase::Update, [&] { order.push_back("update"); }),
      loop.Add(FramePhase::FixedUpdate, [&] { order.push_back("fixed"); }),
      loop.AddPump([&] { order.push_back("pump"); }),
  };
  Time::setFixedDeltaTime(0.02);
  Frames(1, 0.05);  // 0.05 s holds two fixed steps of 0.02
  // The callbacks hold a reference to the local list, and the loop outlives this test; left in
  // place, they would write to a dead object in later frames.
  for (int id : ids) loop.Remove(id);
  EXPECT_EQ(order, (std::vector<std::string>{"pump", "fixed", "fixed", "update", "late", "end"}));
  EXPECT_EQ(Time::frameCount(), 1u);
}

TEST_F(FrameLoopTest, TimeScaleAffectsScaledTimeOnly) {
  Time::setTimeScale(0.5);
  Frames(4, 0.1);
  // Each frame of 0.1 s counts as 0.05 s of scaled time, so four frames give 0.2 scaled and 0.4
  // unscaled; the frame count does not depend on the scale.
  EXPECT_NEAR(Time::deltaTime(), 0.05, 1e-9);
  EXPECT_NEAR(Time::unscaledDeltaTime(), 0.1, 1e-9);
  EXPECT_NEAR(Time::time(), 0.2, 1e-9);
  EXPECT_NEAR(Time::unscaledTime(), 0.4, 1e-9);
  EXPECT_EQ(Time::frameCount(), 4u);
}

TEST_F(FrameLoopTest, RunStopsAtQuitAndRaisesTheQuitEventOnce) {
  struct QuitProbe : Component {
    int* quits;
    explicit QuitProbe(int* q) : quits(q) {}
    void Update() override {
      // Quitting in the third frame lets Run return with this code, and the count stays at 3
      // because no further frame begins.
      if (Time::frameCount() == 3) Application::Quit(7);
    }
    void OnApplicationQuit() override { ++*quits; }
  };
  int quits = 0, handlerQuits = 0;
  GameObject::Create("q")->AddComponent<QuitProbe>(&quits);
  int h = Application::OnQuit([&] { ++handlerQuits; });
  EXPECT_EQ(FrameLoop::Main().Run(0), 7);
  // Run has already raised the quit event on its way out. Raising it again must reach neither the
  // component nor the handler, so both counts stay at 1.
  Application::RaiseQuit();
  Application::RemoveHandler(h);
  EXPECT_EQ(Time::frameCount(), 3u);
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(handlerQuits, 1);
}

TEST_F(FrameLoopTest, RunAtATargetRatePacesFrames) {
  double start = Time::realtimeSinceStartup();
  // The second argument ends the run after ten frames, so no quit is needed here.
  FrameLoop::Main().Run(100, 10);
  double elapsed = Time::realtimeSinceStartup() - start;
  EXPECT_GE(elapsed, 0.085);  // ten frames at 100 fps take about 0.1 s, never much less
  EXPECT_EQ(Time::frameCount(), 10u);
}

TEST_F(FrameLoopTest, FocusAndPauseReachComponents) {
  struct AppProbe : Component {
    std::vector<std::string> seen;
    void OnApplicationFocus(bool f) override { seen.push_back(f ? "focus" : "blur"); }
    void OnApplicationPause(bool p) override { seen.push_back(p ? "pause" : "resume"); }
  };
  auto* p = GameObject::Create("p")->AddComponent<AppProbe>();
  // No frame is run between these calls and the check: each event reaches the component during the
  // call, in the order raised.
  Application::RaisePause(true);
  Application::RaiseFocus(false);
  Application::RaiseFocus(true);
  Application::RaisePause(false);
  EXPECT_EQ(p->seen, (std::vector<std::string>{"pause", "blur", "focus", "resume"}));
}

}  // namespace
