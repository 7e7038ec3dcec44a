// The debug GUI without a window: layout rectangles, clicks answered from the recorded
// pass, clipping, and drawers that misbehave.
#include <gmock/gmock.h>

#include "tests/support/GuiFixture.h"

using namespace Engine::DebugGui;
using Engine::Input;

namespace {

// Registers small drawers, runs frames with queued input and compares the recorded pass with exact
// rectangles and click counts. A drawer runs again in each frame, and a click is matched against
// widgets recorded earlier, so the tests draw one frame before they tap. The drawers capture local
// variables by reference, and these carry results such as clicks and scroll positions back to the
// test. Input is queued and takes effect with the next frame.
class DebugGuiTest : public t7test::GuiTest {};

TEST_F(DebugGuiTest, LayoutRowPlacesWidgetsInPixels) {
  Gui::AddDrawer([] {
    Layout::BeginArea({10, 20, 544, 64});
    Layout::BeginHorizontal();
    // Widths add up from the area's left edge: 10, 210, 410, 490, and the last button ends at 554,
    // the area's right edge.
    Layout::Label("SendNum:3", nullptr, {Width(200), Height(64)});
    Layout::Label("RecvNum:1", nullptr, {Width(200), Height(64)});
    Layout::Button("Clear", nullptr, {Width(80), Height(64)});
    Layout::Button("[+]", nullptr, {Width(64), Height(64)});
    Layout::EndHorizontal();
    Layout::EndArea();
    Layout::BeginArea({0, 100, 600, 400});
    Layout::BeginHorizontal(nullptr, {Height(48)});
    // Takes its height from the row's 48 pixels. The label after it has no width and gets what is
    // left: 600 - 300 = 300.
    Layout::Label("Time", nullptr, {Width(300)});
    Layout::Label("Name");  // the rest of the row
    Layout::EndHorizontal();
    Layout::Label("below");
    Layout::EndArea();
  });
  Frames(1);
  const Pass& p = Gui::LastPass();
  struct Case {
    WidgetKind kind;
    const char* text;
    Rect rect;
  };
  const Case cases[] = {
      {WidgetKind::Label, "SendNum:3", {10, 20, 200, 64}}, {WidgetKind::Label, "RecvNum:1", {210, 20, 200, 64}},
      {WidgetKind::Button, "Clear", {410, 20, 80, 64}},    {WidgetKind::Button, "[+]", {490, 20, 64, 64}},
      {WidgetKind::Label, "Time", {0, 100, 300, 48}},      {WidgetKind::Label, "Name", {300, 100, 300, 48}},
  };
  for (auto& c : cases) {
    auto* w = p.Find(c.kind, c.text);
    ASSERT_NE(w, nullptr) << c.text;
    EXPECT_EQ(w->rect, c.rect) << c.text;
  }
  auto* below = p.Find(WidgetKind::Label, "below");
  // The next line starts under the row, 100 + 48 = 148, and spans the area's full width.
  EXPECT_FLOAT_EQ(below->rect.y, 148);
  EXPECT_FLOAT_EQ(below->rect.width, 600);
}

TEST_F(DebugGuiTest, ClickOnARecordedButtonAnswersInTheNextPass) {
  int clicks = 0;
  bool toggle = false;
  Gui::AddDrawer([&] {
    if (Gui::Button({100, 100, 80, 40}, "Go")) ++clicks;
    toggle = Gui::Toggle({100, 200, 80, 40}, toggle, "Opt");
  });
  // Records the button, so that the queued click has a rectangle to hit.
  Frames(1);
  auto go = Gui::LastPass().Find(WidgetKind::Button, "Go")->rect;
  Input::QueueClick(go.center().x, go.center().y);
  Frames(1);
  EXPECT_EQ(clicks, 1);
  Frames(3);  // the click is over
  EXPECT_EQ(clicks, 1);

  Tap({140, 220});
  EXPECT_TRUE(toggle);
  Tap({140, 220});
  EXPECT_FALSE(toggle);

  // Pressed on one widget and released on another: neither.
  Input::QueueMove(140, 220);
  Input::QueueButton(0, true);
  Frames(1);
  Input::QueueMove(140, 120);
  Input::QueueButton(0, false);
  Frames(1);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(toggle);
  EXPECT_TRUE(Gui::IsPointerOverGui({140, 120}));
  EXPECT_FALSE(Gui::IsPointerOverGui({10, 10}));
}

TEST_F(DebugGuiTest, WidgetAppearingUnderAHeldPointerIsNotClicked) {
  bool show = false;
  int clicks = 0;
  Gui::AddDrawer([&] {
    if (show && Gui::Button({0, 0, 100, 100}, "late")) ++clicks;
  });
  // The press lands while the drawer shows nothing, so no widget owns it, and the release over the
  // new button must not count.
  Input::QueueMove(50, 50);
  Input::QueueButton(0, true);
  Frames(1);
  show = true;
  Input::QueueButton(0, false);
  Frames(1);
  EXPECT_EQ(clicks, 0);
}

TEST_F(DebugGuiTest, ScrollViewClipsAndScrolls) {
  int clicks = 0;
  Engine::Vector2 scroll;
  Gui::AddDrawer([&] {
    scroll = Gui::BeginScrollView({0, 100, 400, 100}, scroll, {0, 0, 400, 1000});
    // Row i sits at i * 32 in the content, so row 5 is at 160, or 100 + 160 = 260 on screen. The
    // view ends at 200.
    for (int i = 0; i < 30; ++i)
      if (Gui::Button({0, i * 32.f, 400, 32}, "row " + std::to_string(i))) ++clicks;
    Gui::EndScrollView();
  });
  Frames(1);
  // Row 5 lies at y 260 on screen: below the view, so a tap there reaches nothing.
  Tap({10, 270});
  EXPECT_EQ(clicks, 0);

  // The pointer is put inside the view before the wheel turns. Two steps move the content by 80
  // pixels, 40 a step.
  Input::QueueMove(10, 150);
  Input::QueueScroll(-2);  // towards the user: content moves up
  Frames(1);
  EXPECT_FLOAT_EQ(scroll.y, 80);
  auto* row5 = Gui::LastPass().Find(WidgetKind::Button, "row 5");
  EXPECT_FLOAT_EQ(row5->rect.y, 100 + 160 - 80);
  // Row 5 now starts at 180, and the middle of a 32-pixel row is at 196, just above the view's
  // lower edge.
  Tap(row5->rect.center());
  EXPECT_EQ(clicks, 1);

  // Far more than the content allows, to show that the offset stops at 1000 - 100 = 900.
  Input::QueueScroll(-1000);
  Frames(1);
  EXPECT_FLOAT_EQ(scroll.y, 900);  // content height less the view
}

TEST_F(DebugGuiTest, FaultyDrawersAreReportedAndTheRestStillDraws) {
  Gui::AddDrawer([] { throw std::runtime_error("drawer broke"); });
  // Opens a group and never ends it, which must be reported without stopping the drawer after it.
  Gui::AddDrawer([] { Gui::BeginGroup({0, 0, 10, 10}); });
  Gui::AddDrawer([] { Gui::Label({0, 0, 50, 20}, "still here"); });
  Frames(1);
  EXPECT_TRUE(Logged(Engine::LogType::Exception, "drawer broke"));
  EXPECT_TRUE(Logged(Engine::LogType::Error, "left 1 group(s)"));
  EXPECT_NE(Gui::LastPass().Find(WidgetKind::Label, "still here"), nullptr);
}

TEST_F(DebugGuiTest, SkinFindsStylesByName) {
  auto skin = Resources::LoadSkin("debug_skin");
  ASSERT_TRUE(skin);
  for (const char* name : {"Label_MiddleCenter", "Label_Row", "Label_Send", "Label_Recv", "box", "window", "textArea"})
    EXPECT_NE(skin->FindStyle(name), nullptr) << name;
  EXPECT_EQ(skin->FindStyle("Label_Nope"), nullptr);
  // FindStyle answers an unknown name with null, while GetStyle throws.
  EXPECT_THROW(skin->GetStyle("Label_Nope"), std::out_of_range);
  EXPECT_EQ(Resources::LoadTexture("no_such_texture"), nullptr);
  Resources::Unload(skin);
}

}  // namespace
