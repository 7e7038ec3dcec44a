// Windows: init once, shown and hidden callbacks, the hide animation, modality, disposal.
#include <gmock/gmock.h>

#include "tests/EngineUI/UIFixture.h"

using namespace Engine::UI;

namespace {

// Follows a window from its first Show to Dispose. Dialog logs its callbacks in order, and the
// tests compare that log with what isShowing, alpha and the root report. Show puts the window
// under the shared Root, which then holds a reference to it; Hide takes it off at once, or after a
// fade that Frames must drive.
class WindowTest : public t7test::UITest {};

class Dialog : public Window {
 public:
  std::vector<std::string> calls;
  // The pane owns the button, so this pointer is good only while the button lives.
  Button* ok = nullptr;

 protected:
  void OnInit() override {
    calls.push_back("init");
    auto pane = std::make_shared<UIComponent>();
    pane->SetSize(400, 200);
    auto button = std::make_shared<Button>();
    button->name = "ok";
    button->SetSize(100, 40);
    button->SetXY(150, 150);
    ok = static_cast<Button*>(pane->AddChild(button));
    // Also gives the window the pane's size, 400 by 200.
    SetContentPane(pane);
  }
  void OnShown() override { calls.push_back("shown"); }
  void OnHide() override { calls.push_back("hide"); }
};

TEST_F(WindowTest, InitsOnceAndReportsEveryShowAndHide) {
  auto d = std::make_shared<Dialog>();
  EXPECT_FALSE(d->isShowing());
  d->Show();
  EXPECT_TRUE(d->isShowing());
  EXPECT_EQ(d->size(), (Engine::Vector2{400, 200}));
  d->Show();  // already on screen: brought to front only
  d->Hide();
  EXPECT_FALSE(d->isShowing());
  d->Hide();  // not on screen: nothing
  d->Show();
  d->HideImmediately();
  EXPECT_EQ(d->calls, (std::vector<std::string>{"init", "shown", "hide", "shown", "hide"}));
}

TEST_F(WindowTest, HideAnimationFadesBeforeTheWindowLeaves) {
  auto d = std::make_shared<Dialog>();
  d->hideAnimationDuration = 0.5;
  d->Show();
  d->Hide();
  EXPECT_TRUE(d->isShowing());
  EXPECT_TRUE(d->isHiding());
  // 15 frames are 0.25 s of the 0.5 s fade, so alpha is near half; 16 more pass frame 30, where it
  // ends.
  Frames(15, 1.0 / 60);
  EXPECT_TRUE(d->isShowing());
  EXPECT_NEAR(d->alpha(), 0.5f, 0.05f);
  Frames(16, 1.0 / 60);
  EXPECT_FALSE(d->isShowing());
  EXPECT_FLOAT_EQ(d->alpha(), 1.0f);  // ready to be shown again
  EXPECT_EQ(d->calls.back(), "hide");

  // Shown again while fading: it stays, without another hide or shown.
  d->Show();
  d->Hide();
  Frames(10, 1.0 / 60);
  d->Show();
  // Twice the length of the fade, so one still running would have hidden the window.
  Frames(60, 1.0 / 60);
  EXPECT_TRUE(d->isShowing());
  EXPECT_FLOAT_EQ(d->alpha(), 1.0f);
  EXPECT_EQ(std::count(d->calls.begin(), d->calls.end(), "hide"), 1);
}

TEST_F(WindowTest, ModalWindowKeepsClicksFromWhatIsBeneath) {
  auto& root = Root::Instance();
  auto below = std::make_shared<Button>();
  below->SetSize(1280, 720);
  int belowClicks = 0;
  below->onClick.Add([&] { ++belowClicks; });
  root.AddChild(below);

  auto d = std::make_shared<Dialog>();
  d->Show();
  int okClicks = 0;
  d->ok->onClick.Add([&] { ++okClicks; });
  // The button starts at (150, 150) in the pane, so this is 10 units inside it.
  EXPECT_TRUE(root.Tap(d->x() + 160, d->y() + 160));
  EXPECT_TRUE(root.Tap(1000, 700));
  d->modal = true;
  EXPECT_FALSE(root.Tap(1000, 700));
  EXPECT_EQ(okClicks, 1);
  EXPECT_EQ(belowClicks, 1);
}

TEST_F(WindowTest, DisposeHidesAndEndsTheWindow) {
  auto d = std::make_shared<Dialog>();
  d->Show();
  auto* ok = d->ok;
  d->Dispose();
  EXPECT_FALSE(d->isShowing());
  EXPECT_TRUE(d->isDisposed());
  EXPECT_EQ(d->contentPane(), nullptr);
  EXPECT_EQ(d->calls.back(), "hide");
  (void)ok;
  EXPECT_THROW(d->Show(), std::logic_error);

  Dialog onStack;
  // Show needs a window held by a shared_ptr, since the root keeps a reference.
  EXPECT_THROW(onStack.Show(), std::logic_error);
}

TEST_F(WindowTest, ButtonHandlerMayHideItsOwnWindow) {
  auto d = std::make_shared<Dialog>();
  d->Show();
  std::weak_ptr<Window> w = d;
  // A shared_ptr here would close a loop, window to pane to button to handler to window.
  d->ok->onClick.Add([w] {
    if (auto win = w.lock()) win->Dispose();
  });
  auto* ok = d->ok;
  d.reset();  // the root holds the only reference now
  // The handler disposes the window that owns this button, so the click must outlast its owner; ok
  // must not be used afterwards.
  EXPECT_TRUE(ok->FireClick());
  EXPECT_TRUE(w.expired());
  EXPECT_TRUE(Root::Instance().windows().empty());
}

}  // namespace
