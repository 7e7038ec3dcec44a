/*
 * Runs routines frame by frame to check how their handlers pause, stop and report completion, and
 * checks how the two kinds of singleton come into being. The sample routine logs the frame number
 * of each step, so the tests compare frame counts and never measure time. Starting a routine runs
 * its first step at once; later steps need frames to pass.
 */
#include <gtest/gtest.h>

#include "Engine/Core/Time.h"
#include "T7Framework/Utils/CoroutineManager.h"
#include "T7Framework/Utils/Singleton.h"
#include "tests/support/EngineFixture.h"

using namespace T7Framework::Utils;
using namespace Engine;

namespace {

class CoroutineHandlerTest : public t7test::EngineTest {};

Routine Steps(std::vector<std::uint64_t>& frames, int n) {
  for (int i = 0; i < n; ++i) {
    frames.push_back(Time::frameCount());
    co_yield NextStep{};
  }
}

TEST_F(CoroutineHandlerTest, PauseDelaysEveryLaterStepByThePausedFrames) {
  std::vector<std::uint64_t> plain, paused;
  auto a = CoroutineEx::Start(Steps(plain, 8));
  auto b = CoroutineEx::Start(Steps(paused, 8));
  Frames(2);
  b->Pause();
  Frames(5);
  b->Resume();
  Frames(20);
  ASSERT_EQ(plain.size(), 8u);
  ASSERT_EQ(paused.size(), 8u);
  // Start runs step 0 and the first two frames run steps 1 and 2, so those match. The five paused
  // frames then push steps 3 to 7 back by exactly five.
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(paused[i], i < 3 ? plain[i] : plain[i] + 5) << "step " << i;
}

TEST_F(CoroutineHandlerTest, CompletionTellsStopFromNaturalEnd) {
  std::vector<std::uint64_t> f1, f2;
  std::vector<bool> results;
  auto natural = CoroutineEx::Start(Steps(f1, 2));
  natural->OnComplete([&](bool stopped) { results.push_back(stopped); })
      .OnComplete([&](bool stopped) { results.push_back(stopped); });
  auto stopped = CoroutineEx::Start(Steps(f2, 100));
  stopped->OnComplete([&](bool s) { results.push_back(s); });
  stopped->Stop();
  Frames(1);
  EXPECT_EQ(f2.size(), 1u);  // not advanced after Stop
  Frames(3);
  // The stopped routine reports true first. The two-step routine ends by itself later and calls
  // both of its listeners with false.
  EXPECT_EQ(results, (std::vector<bool>{true, false, false}));
  EXPECT_FALSE(natural->Running);
  EXPECT_FALSE(natural->Coroutine.Valid());
  EXPECT_EQ(natural->ListenerCount(), 0u);
}

TEST_F(CoroutineHandlerTest, StartWithoutARoutineOnlyLogs) {
  auto h = std::make_shared<CoroutineHandler>();
  h->Start();
  EXPECT_FALSE(h->Running);
  EXPECT_TRUE(Logged(LogType::Warning, "Coroutine 未指定，避免直接调用该方法。"));
}

TEST_F(CoroutineHandlerTest, MonoSingletonFindsCreatesAndWarnsOnDuplicates) {
  auto* first = CoroutineManager::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->gameObject()->name, "CoroutineManager");
  EXPECT_EQ(CoroutineManager::Instance(), first);
  // Removing the only manager gives the second half an empty scene, where two are then added by
  // hand.
  Scene::Destroy(first->gameObject());
  EXPECT_FALSE(CoroutineManager::IsValid());

  GameObject::Create("one")->AddComponent<CoroutineManager>();
  GameObject::Create("two")->AddComponent<CoroutineManager>();
  auto* found = CoroutineManager::Instance();
  EXPECT_EQ(found->gameObject()->name, "one");
  EXPECT_TRUE(Logged(LogType::Warning, "2 CoroutineManagers were found! Make sure to have only one at a time!"));
}

struct Service : Singleton<Service> {
  int created = ++count;
  static inline int count = 0;
};

TEST(SingletonTest, CreatedOnceOnFirstUse) {
  // Holds only while nothing else in the process has asked for the instance earlier.
  EXPECT_EQ(Service::count, 0);
  Service& a = Service::Instance();
  Service& b = Service::Instance();
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(Service::count, 1);
}

}  // namespace
