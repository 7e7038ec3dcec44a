// A line the log has just written is counted when it comes again, not written again, on
// the terminal and for counted listeners.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/Log.h"

namespace {

using Engine::Debug;
using Engine::LogType;

class LogRepeatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Debug::FlushRepeats();
    console_ = Debug::ConsoleEnabled();
    Debug::SetConsoleEnabled(false);
    id_ = Debug::Subscribe([this](const std::string& text, const std::string&, LogType type) {
      lines.push_back((type == LogType::Error ? "E " : "I ") + text);
    }, true);
    everyId_ = Debug::Subscribe([this](const std::string&, const std::string&, LogType) { ++every; });
  }
  void TearDown() override {
    Debug::Unsubscribe(id_);
    Debug::Unsubscribe(everyId_);
    Debug::FlushRepeats();
    Debug::SetConsoleEnabled(console_);
  }
  std::vector<std::string> lines;  // the counted stream, as the terminal shows it
  int every = 0;                   // messages a plain listener heard

 private:
  int id_ = 0;
  int everyId_ = 0;
  bool console_ = true;
};

TEST_F(LogRepeatsTest, RepeatsAreCountedAndTheCountIsWritten) {
  for (int i = 0; i < 37; ++i) Debug::LogError("manifest refused");
  EXPECT_EQ(lines, (std::vector<std::string>{"E manifest refused", "E manifest refused (repeated 10 times)"}));
  EXPECT_EQ(every, 37);  // tests and other observers still hear each one
  Debug::FlushRepeats();
  EXPECT_EQ(lines.back(), "E manifest refused (repeated 37 times)");
  // Written plainly once more after the flush: nothing is held back any more.
  lines.clear();
  Debug::LogError("manifest refused");
  EXPECT_EQ(lines, (std::vector<std::string>{"E manifest refused"}));
}

// A retry loop logs a few lines in turn; each is counted on its own, and by its key (the
// text without a time stamp) when one is given.
TEST_F(LogRepeatsTest, LinesInTurnAndKeysAreCountedEach) {
  for (int i = 0; i < 100; ++i) {
    Debug::Write(LogType::Error, "[t" + std::to_string(i) + "] fetch failed", {}, "fetch failed");
    Debug::Log("retrying");
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"E [t0] fetch failed", "I retrying", "E [t9] fetch failed (repeated 10 times)",
                                             "I retrying (repeated 10 times)",
                                             "E [t99] fetch failed (repeated 100 times)",
                                             "I retrying (repeated 100 times)"}));
  // The same text at another severity is another line.
  lines.clear();
  Debug::Log("fetch failed");
  EXPECT_EQ(lines, (std::vector<std::string>{"I fetch failed"}));
}

// A line that drops out of the window of recent lines takes its count with it.
TEST_F(LogRepeatsTest, ALinePushedOutOfTheWindowWritesItsCount) {
  Debug::Log("a");
  Debug::Log("a");
  Debug::Log("a");
  for (std::size_t i = 0; i < Debug::kRepeatWindow; ++i) Debug::Log("other " + std::to_string(i));
  ASSERT_EQ(lines.size(), 2 + Debug::kRepeatWindow);
  EXPECT_EQ(lines[0], "I a");
  // Before the line that pushed it out.
  EXPECT_EQ(lines[lines.size() - 2], "I a (repeated 3 times)");
  EXPECT_EQ(lines.back(), "I other " + std::to_string(Debug::kRepeatWindow - 1));
  lines.clear();
  Debug::Log("a");
  EXPECT_EQ(lines, (std::vector<std::string>{"I a"}));
}

}  // namespace
