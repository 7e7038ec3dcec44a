#pragma once
#include "Engine/UI/UI.h"
#include "tests/support/EngineFixture.h"

namespace t7test {

// A clean engine and an empty UI (root, packages, hooks, timers, tweens) per test.
class UITest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
  }
  void TearDown() override {
    EngineTest::TearDown();
  }
};

}  // namespace t7test
