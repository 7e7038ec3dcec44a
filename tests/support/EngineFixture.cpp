/*
 * Resets the engine around each test, points it at two temporary directories and collects log
 * messages until TearDown ends the subscription. Derived fixtures that override either method must
 * call the base one.
 */
#include "tests/support/EngineFixture.h"

#include "Engine/Core/Application.h"
#include "Engine/Core/FrameLoop.h"
#include "Engine/Core/ProcessState.h"

namespace t7test {

void EngineTest::SetUp() {
  Engine::Debug::SetConsoleEnabled(false);
  Engine::ResetProcessState();
  Engine::Application::SetDirectories(persistent.str(), streaming.str(), streaming.str());
  // Subscribing after the reset keeps whatever the reset itself logs out of `logs`.
  logSub_ = Engine::Debug::Subscribe([this](const std::string& c, const std::string& s, Engine::LogType t) {
    logs.push_back({c, s, t});
  });
}

void EngineTest::TearDown() {
  Engine::ResetProcessState();
  Engine::Debug::Unsubscribe(logSub_);
}

void EngineTest::Frames(int n, double dt) {
  for (int i = 0; i < n; ++i) Engine::FrameLoop::Main().Step(dt);
}

bool EngineTest::Logged(Engine::LogType type, const std::string& substring) const {
  for (auto& l : logs)
    if (l.type == type && l.condition.find(substring) != std::string::npos) return true;
  return false;
}

}  // namespace t7test
