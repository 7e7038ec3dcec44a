// Log capture and the on-screen console: the bounded queue, line splitting, the badge
// (counts, dragging, edge snap, tap to open) and the console (filters, "Clear", "[-]",
// expanding entries).
#include <gmock/gmock.h>

#include "Engine/Core/Scene.h"
#include "T7Framework/Utils/DebugUI.h"
#include "tests/support/GuiFixture.h"

using namespace T7Framework::Utils;
using namespace Engine::DebugGui;
using Engine::LogType;
using ::testing::MatchesRegex;

namespace {

// Drives the log listener and its console through real log calls and simulated touches, then
// checks both the console's fields and the widgets recorded in the last GUI pass. A message goes
// into the listener's queue and on to the console, which sorts it into lists by kind. The queue
// and the enabled flag are static, so they are reset on both sides of each test. Tests that look
// up a widget must run a frame first, since only a drawn pass holds rectangles.
class ConsoleTest : public t7test::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    EngineLogListener::Dispose();
    EngineLogListener::enabled = false;
  }
  void TearDown() override {
    GuiTest::TearDown();  // destroys the console object, which ends the capture
    EngineLogListener::Dispose();
    EngineLogListener::enabled = false;
  }

  // A console on a phone-sized screen (the console is 1000 pixels high).
  DebugUI* OpenConsole(int width = 1080, int height = 1920) {
    // The size is set before the console exists because its rectangles come from it: on 1920
    // pixels of height the console starts at 1920 - 1000 = 920.
    Gui::SetScreenSize(width, height);
    EngineLogListener::EnableDebugLog();
    auto* go = Engine::Scene::Active().Find("DebugUI");
    return go ? go->GetComponent<DebugUI>() : nullptr;
  }

  // Looks only at the last recorded pass, so a frame must have drawn the widget. A missing widget
  // fails the test without ending it, and the empty rectangle avoids a null dereference.
  Rect WidgetRect(WidgetKind kind, const std::string& text) {
    auto* w = Gui::LastPass().Find(kind, text);
    EXPECT_NE(w, nullptr) << text;
    return w ? w->rect : Rect{};
  }
};

TEST_F(ConsoleTest, QueueKeepsTheLastThousandMessages) {
  EngineLogListener::Init();
  std::vector<std::string> seen;
  EngineLogListener::Set([&](const T7Framework::Utils::LogEntry& e) { seen.push_back(e->condition); });
  // The bound is inclusive, so 1001 messages are sent, numbered 0 to 1000. The queue drops
  // "message 0" to stay at 1000, while the callback still hears all 1001.
  for (int i = 0; i <= EngineLogListener::MAX_LOG_COUNT; ++i) Engine::Debug::Log("message " + std::to_string(i));
  const auto* q = EngineLogListener::logs();
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->size(), 1000u);
  EXPECT_EQ(q->front()->condition, "message 1");
  EXPECT_EQ(q->back()->condition, "message 1000");
  EXPECT_EQ(seen.size(), 1001u);

  EngineLogListener::ClearLogs();
  EXPECT_TRUE(EngineLogListener::logs()->empty());
  EngineLogListener::Dispose();
  EXPECT_EQ(EngineLogListener::logs(), nullptr);
  Engine::Debug::Log("after dispose");
  // Still 1001: disposing also cuts off the callback, not just the queue.
  EXPECT_EQ(seen.size(), 1001u);
}

TEST_F(ConsoleTest, EntriesCountLinesAndStampTheFirstNonEmptyOne) {
  struct Case {
    const char* condition;
    const char* stack;
    const char* firstLine;
    int conditionLines, stackLines;
  };
  // Empty lines count in the stack but not in the condition. "a\n\nb" gives 3 stack lines, and
  // "\n\r\nsecond\r\nthird" gives 2 condition lines. "\r\n" is one break and a lone "\r" is one
  // too, so "a\r\nb\rc\n" gives a, b, c and a last empty line: 4. An empty stack is therefore 1
  // line, an empty condition 0.
  const Case cases[] = {
      {"one line", "", "one line", 1, 1},
      {"\n\r\nsecond\r\nthird", "a\n\nb", "second", 2, 3},
      {"x\ry\n", "a\r\nb\rc\n", "x", 2, 4},
      {"", "", "", 0, 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.condition);
    auto e = EngineLogListener::MakeEntry(c.condition, c.stack, LogType::Warning);
    EXPECT_THAT(e->mainLine, MatchesRegex(R"(\[[0-9][0-9]:[0-9][0-9]:[0-9][0-9]\] .*)"));
    // The stamp "[hh:mm:ss] " is 11 characters long, so the text starts at index 11.
    EXPECT_EQ(e->mainLine.substr(11), c.firstLine);
    EXPECT_EQ(e->conditionLineCount, c.conditionLines);
    EXPECT_EQ(e->stackLineCount, c.stackLines);
    EXPECT_FALSE(e->foldout);
  }
}

TEST_F(ConsoleTest, EnableDebugLogMakesOneConsoleThatSurvivesSceneChanges) {
  Engine::Debug::Log("before the console");
  auto* console = OpenConsole();
  ASSERT_NE(console, nullptr);
  // A second call must not add another console; the count of 1 after the scene change covers both
  // this and survival.
  EngineLogListener::EnableDebugLog();
  Engine::Scene::LoadScene("Next");
  EXPECT_EQ(Engine::Scene::Active().FindObjectsOfType<DebugUI>().size(), 1u);
  EXPECT_TRUE(console->infos.empty());  // messages before the console are not captured
  Engine::Debug::Log("info");
  EXPECT_EQ(console->infos.size(), 1u);
}

TEST_F(ConsoleTest, BadgeCountsEachKind) {
  auto* console = OpenConsole();
  Engine::Debug::Log("i1");
  Engine::Debug::Log("i2");
  Engine::Debug::LogWarning("w");
  Engine::Debug::LogError("e");
  Engine::Debug::LogAssertion("a");
  Frames(1);
  EXPECT_EQ(console->infos.size(), 2u);
  EXPECT_EQ(console->warnings.size(), 1u);
  // The assertion is counted with the errors, which makes 2.
  EXPECT_EQ(console->errors.size(), 2u);
  const Pass& p = Gui::LastPass();
  auto counts = p.FindAll(WidgetKind::Label);
  ASSERT_EQ(counts.size(), 3u);
  EXPECT_EQ(counts[0]->text, "2");
  EXPECT_EQ(counts[1]->text, "1");
  EXPECT_EQ(counts[2]->text, "2");
  // The badge's corner is at half the screen, (540, 960). The count sits 64 pixels to the right of
  // it, in the first of three 64-pixel rows.
  EXPECT_EQ(counts[0]->rect, (Rect{540 + 64, 960, 64, 64}));
}

TEST_F(ConsoleTest, DraggedBadgeSnapsToANearEdge) {
  auto* console = OpenConsole();
  struct Case {
    Engine::Vector2 to;  // where the badge's corner is dragged
    Engine::Vector2 lands;
  };
  // The badge is 128 by 192, so on this screen its corner rests at x = 1080 - 128 = 952 on the
  // right edge and y = 1920 - 192 = 1728 on the bottom edge. Snapping changes one coordinate in
  // these cases and keeps the other.
  const Case cases[] = {
      {{30, 800}, {0, 800}},               // 30 px from the left edge
      {{500, 20}, {500, 0}},               // near the top
      {{1080 - 128 - 40, 900}, {952, 900}},  // 40 px from the right edge
      {{300, 1920 - 192 - 10}, {300, 1728}},  // near the bottom
      {{300, 900}, {300, 900}},            // far from every edge: stays
  };
  for (auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.to.x << "," << c.to.y);
    // Read afresh for each case, because the badge stays where the previous drag left it.
    Rect start = console->floatPoSize;
    // Grabbing 10 pixels inside the corner and releasing with the same offset brings the corner
    // itself to c.to before any snap.
    Engine::Vector2 grab{start.x + 10, start.y + 10};
    Drag(grab, {c.to.x + 10, c.to.y + 10});
    EXPECT_FLOAT_EQ(console->floatPoSize.x, c.lands.x);
    EXPECT_FLOAT_EQ(console->floatPoSize.y, c.lands.y);
    EXPECT_TRUE(console->isFloat);  // a drag is not a tap
  }
}

TEST_F(ConsoleTest, TapOpensTheConsoleAndMinusClosesIt) {
  auto* console = OpenConsole();
  // The tap is answered from a recorded pass, so the badge has to be drawn once first.
  Frames(1);
  Tap({console->floatPoSize.x + 20, console->floatPoSize.y + 20});
  EXPECT_FALSE(console->isFloat);
  EXPECT_EQ(console->recordFloatPos, (Engine::Vector2{10000, 10000}));
  EXPECT_EQ(console->poSize, (Rect{0, 920, 1080, 1000}));
  Frames(1);
  Rect minus = WidgetRect(WidgetKind::Button, "[-]");
  EXPECT_EQ(minus, (Rect{512, 920, 128, 48}));
  Tap(minus.center());
  EXPECT_TRUE(console->isFloat);
}

TEST_F(ConsoleTest, FiltersHideEntriesButKeepTheCounts) {
  auto* console = OpenConsole();
  Engine::Debug::Log("info");
  Engine::Debug::LogWarning("warn 1");
  Engine::Debug::LogWarning("warn 2");
  // Opens the console directly, without the tap on the badge.
  console->isFloat = false;
  Frames(1);
  auto toggles = Gui::LastPass().FindAll(WidgetKind::Toggle);
  ASSERT_EQ(toggles.size(), 3u);
  Rect warningFilter = toggles[1]->rect;
  EXPECT_EQ(warningFilter, (Rect{128, 920, 128, 48}));

  Tap(warningFilter.center());
  Frames(1);
  EXPECT_FALSE(console->showWarning);
  // logs holds what the filters let through, here just "info", while warnings keeps both hidden
  // entries.
  EXPECT_EQ(console->logs.size(), 1u);
  EXPECT_EQ(console->warnings.size(), 2u);
  Engine::Debug::LogWarning("warn 3");  // arrives while hidden
  EXPECT_EQ(console->logs.size(), 1u);
  EXPECT_EQ(Gui::LastPass().FindAll(WidgetKind::Button, "warn").size(), 0u);

  Tap(warningFilter.center());
  Frames(1);
  EXPECT_TRUE(console->showWarning);
  // Turning the filter back on brings in the warning that arrived while hidden: 1 info and 3
  // warnings.
  EXPECT_EQ(console->logs.size(), 4u);
  EXPECT_EQ(console->warnings.size(), 3u);
  EXPECT_EQ(Gui::LastPass().FindAll(WidgetKind::Button, "warn").size(), 3u);
}

TEST_F(ConsoleTest, EntriesExpandOneAtATime) {
  auto* console = OpenConsole();
  Engine::Debug::Write(LogType::Error, "boom\ndetails", "frame 1\nframe 2\nframe 3");
  Engine::Debug::Write(LogType::Log, "hello", "s1");
  console->isFloat = false;
  Frames(1);
  // Newest first: "hello" on the first row, the error under it, coloured red.
  auto rows = Gui::LastPass().FindAll(WidgetKind::Button, "] ");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_THAT(rows[0]->text, ::testing::EndsWith("] hello"));
  EXPECT_THAT(rows[1]->text, MatchesRegex(R"(<color=#FF0000>\[.*\] boom</color>)"));
  Rect hello = rows[0]->rect, boom = rows[1]->rect;
  // The first row starts under the 48-pixel button bar: 920 + 48 = 968.
  EXPECT_EQ(hello, (Rect{32, 968, 1080, 32}));

  Tap(boom.center());
  auto error = console->errors.front();
  EXPECT_TRUE(error->foldout);
  // Only the stack's 3 lines count here, at 32 pixels each, whereas the text area below is sized
  // by stack and condition lines together: 21 * (3 + 2) = 105.
  EXPECT_FLOAT_EQ(console->stackContentHeight, 32 * 3);
  Frames(1);
  auto* area = Gui::LastPass().FindAll(WidgetKind::TextArea).front();
  EXPECT_EQ(area->text, "boom\ndetails\nframe 1\nframe 2\nframe 3");
  EXPECT_FLOAT_EQ(area->rect.height, 21 * (3 + 2));

  // The rectangle recorded earlier still fits, because "hello" is above the expanded error and
  // does not move. Expanding it folds the error, so the height drops from 96 to 32 for its one
  // stack line.
  Tap(hello.center());
  EXPECT_FALSE(error->foldout);
  EXPECT_TRUE(console->infos.front()->foldout);
  EXPECT_FLOAT_EQ(console->stackContentHeight, 32);
  Tap(hello.center());
  EXPECT_FALSE(console->infos.front()->foldout);
  EXPECT_FLOAT_EQ(console->stackContentHeight, 0);
}

TEST_F(ConsoleTest, ClearEmptiesTheQueueAndEveryList) {
  auto* console = OpenConsole();
  Engine::Debug::Write(LogType::Warning, "w", "a\nb");
  console->isFloat = false;
  Frames(1);
  // Expands the entry first, so that stackContentHeight has something to lose when "Clear" is
  // tapped.
  console->ToggleEntry(console->warnings.front());
  Tap(WidgetRect(WidgetKind::Button, "Clear").center());
  EXPECT_TRUE(EngineLogListener::logs()->empty());
  EXPECT_TRUE(console->logs.empty());
  EXPECT_TRUE(console->warnings.empty());
  EXPECT_FLOAT_EQ(console->stackContentHeight, 0);
  // Clearing does not end the capture: the next message still reaches the console.
  Engine::Debug::Log("next");
  EXPECT_EQ(console->logs.size(), 1u);
}

TEST_F(ConsoleTest, ConsoleFitsAScreenLowerThanItself) {
  auto* console = OpenConsole(1280, 720);
  // The height is cut to the screen's 720, so the top is 0 and not 720 - 1000 = -280.
  EXPECT_EQ(console->poSize, (Rect{0, 0, 1280, 720}));
  EXPECT_EQ(console->floatPoSize, (Rect{640, 360, 128, 192}));
}

TEST_F(ConsoleTest, DestroyingTheConsoleEndsCaptureAndReleasesItsArt) {
  int before = Resources::loadedCount();
  OpenConsole();
  EXPECT_EQ(Resources::loadedCount(), before + 6);
  Engine::Scene::Destroy(Engine::Scene::Active().Find("DebugUI"));
  // Checked before any frame runs, so the capture and the 6 loaded resources must be released by
  // the destruction itself.
  EXPECT_EQ(EngineLogListener::logs(), nullptr);
  EXPECT_EQ(Resources::loadedCount(), before);
  Frames(1);
  EXPECT_TRUE(Gui::LastPass().widgets.empty());
}

}  // namespace
