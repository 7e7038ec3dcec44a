#pragma once
// A fresh process for each test: every registered service reset before and after it
// (Engine::ResetProcessState: empty scene, frame 0, no pending waits or routines, no shell
// state), and a fresh persistent directory. Frames are stepped by hand with a fixed frame time.
#include <gtest/gtest.h>

#include "Engine/Core/Log.h"
#include "tests/support/TempDir.h"

namespace t7test {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Steps n frames of `dt` seconds each.
  void Frames(int n = 1, double dt = 1.0 / 60);

  // Messages logged since the test started, by type.
  struct LogEntry {
    std::string condition;
    std::string stack;
    Engine::LogType type;
  };
  std::vector<LogEntry> logs;
  bool Logged(Engine::LogType type, const std::string& substring) const;

  TempDir persistent;
  TempDir streaming;

 private:
  int logSub_ = 0;
};

}  // namespace t7test
