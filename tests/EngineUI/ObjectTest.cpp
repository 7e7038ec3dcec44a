// Objects, controllers, clicks, text markup, progress bars, timers and the root.
#include <gmock/gmock.h>

#include "Engine/Core/Time.h"
#include "tests/EngineUI/UIFixture.h"

using namespace Engine::UI;
using Engine::Vector2;

namespace {

// Drives UI objects straight from C++: they are made by Make or on the stack, joined with
// AddChild, then moved, tapped or given values, and the results read back. Taps enter at the
// shared Root, so a tree must be added there before Tap can find it. Timers and tweens advance
// when Frames runs steps of fixed length, so expected values follow from step count times step
// length.
class ObjectTest : public t7test::UITest {};

template <class T>
std::shared_ptr<T> Make(const std::string& name, float x, float y, float w, float h) {
  auto o = std::make_shared<T>();
  o->name = name;
  o->SetXY(x, y);
  o->SetSize(w, h);
  return o;
}

TEST_F(ObjectTest, PositionsFollowPivotScaleAndParents) {
  auto panel = Make<UIComponent>("panel", 100, 50, 400, 300);
  auto box = Make<Graph>("box", 20, 10, 100, 40);
  panel->AddChild(box);
  EXPECT_EQ(box->LocalToRoot({0, 0}), (Vector2{120, 60}));

  // Scaling about the centre keeps the centre where it was.
  box->SetPivot(0.5f, 0.5f);
  box->SetScale(2, 2);
  // The unscaled centre is at 100 + 20 + 50 = 170 and 50 + 10 + 20 = 80. The corner is now twice
  // the half size away: 170 - 100 = 70 and 80 - 40 = 40.
  EXPECT_EQ(box->LocalToRoot({50, 20}), (Vector2{170, 80}));
  EXPECT_EQ(box->LocalToRoot({0, 0}), (Vector2{70, 40}));
  // With the pivot as anchor, (x, y) is where the pivot sits.
  box->SetPivot(0.5f, 0.5f, true);
  // Now (20, 10) places the centre instead of the corner, giving 100 + 20 and 50 + 10. RootToLocal
  // has to undo both scale and pivot.
  EXPECT_EQ(box->LocalToRoot({50, 20}), (Vector2{120, 60}));
  EXPECT_EQ(box->RootToLocal({120, 60}), (Vector2{50, 20}));
}

TEST_F(ObjectTest, TapReachesTheTopmostClickableUnderThePoint) {
  auto& root = Root::Instance();
  auto panel = Make<UIComponent>("panel", 100, 100, 400, 300);
  auto button = Make<Button>("btn", 10, 10, 100, 40);
  auto title = Make<TextField>("title", 0, 0, 100, 40);
  button->AddChild(title);
  // The cover shares its spot with under and is added after it, so it lies above and must stop the
  // tap.
  auto cover = Make<Graph>("cover", 200, 0, 100, 100);
  cover->shape = GraphShape::Rect;
  auto under = Make<Button>("under", 200, 0, 100, 100);
  panel->AddChild(button);
  panel->AddChild(under);
  panel->AddChild(cover);
  root.AddChild(panel);

  int clicks = 0, underClicks = 0;
  button->onClick.Add([&] { ++clicks; });
  under->onClick.Add([&] { ++underClicks; });

  EXPECT_TRUE(root.Tap(115, 115));  // on the title inside the button: the button gets it
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(root.Tap(305, 105));  // the plain cover on top takes the point
  EXPECT_EQ(underClicks, 0);
  EXPECT_FALSE(root.Tap(50, 50));  // nothing there

  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case blocked[] = {
      {"invisible", [&] { button->SetVisible(false); }},
      {"untouchable", [&] { button->touchable = false; }},
      {"parent untouchable", [&] { panel->touchable = false; }},
      {"parent invisible", [&] { panel->SetVisible(false); }},
  };
  // The state is put back after each tap, so each row blocks the button by one cause alone.
  for (auto& c : blocked) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_FALSE(root.Tap(115, 115));
    button->SetVisible(true);
    button->touchable = panel->touchable = true;
    panel->SetVisible(true);
  }
  EXPECT_EQ(clicks, 1);

  // A scaled parent moves the button's box on screen too.
  panel->SetScale(2, 2);
  // At scale 2 the button starts at 100 + 2 * 10 = 120, so 115 misses it, while 130 is 15 in the
  // panel and 5 in the button.
  EXPECT_FALSE(root.Tap(115, 115));
  EXPECT_TRUE(root.Tap(100 + 2 * 15, 100 + 2 * 15));
  EXPECT_EQ(clicks, 2);

  // The content scale factor maps screen pixels to UI pixels.
  panel->SetScale(1, 1);
  root.SetContentScaleFactor(2);
  EXPECT_TRUE(root.Tap(2 * 115, 2 * 115));
  EXPECT_EQ(clicks, 3);
}

TEST_F(ObjectTest, ClickHandlersAddRemoveAndClear) {
  Button b;
  std::vector<int> calls;
  int first = b.onClick.Add([&] { calls.push_back(1); });
  // Declared ahead of the handler, which captures it by reference and reads it at delivery, when
  // Add has already returned the id. The use of second + 1 relies on ids being handed out in
  // sequence.
  int second = 0;
  second = b.onClick.Add([&] {
    calls.push_back(2);
    b.onClick.Remove(second + 1);  // the third, removed during the delivery: not called
  });
  b.onClick.Add([&] { calls.push_back(3); });
  b.FireClick();
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  EXPECT_TRUE(b.onClick.Remove(first));
  EXPECT_FALSE(b.onClick.Remove(first));
  b.onClick.Clear();
  calls.clear();
  b.FireClick();
  EXPECT_TRUE(calls.empty());

  b.mode = ButtonMode::Check;
  int changes = 0;
  b.onChanged.Add([&] { ++changes; });
  b.FireClick();
  b.FireClick();
  EXPECT_FALSE(b.selected());
  EXPECT_EQ(changes, 2);
}

TEST_F(ObjectTest, ControllerPagesDriveGears) {
  auto panel = std::make_shared<UIComponent>();
  auto* c = panel->AddController("state", {"off", "on"});
  auto text = Make<TextField>("t", 5, 5, 50, 20);
  text->SetText("idle");
  // The display gear lists the pages on which the text shows, here just page 1. The other gears
  // hold a default and per-page overrides; page 0 has no override, so it gives (5, 5) and "idle".
  text->gearDisplay = DisplayGear{c, {1}};
  text->gearXY = ValueGear<Vector2>{c, {5, 5}, {{1, {40, 40}}}};
  text->gearText = TextGear{c, "idle", {{1, "busy"}}};
  panel->AddChild(text);
  // The gears were assigned to plain fields, so they are applied by hand here; later page changes
  // go through the controller.
  text->ApplyGears();
  EXPECT_FALSE(text->visible());

  int changed = 0;
  c->onChanged.Add([&] { ++changed; });
  c->SetSelectedPage("on");
  EXPECT_TRUE(text->visible());
  EXPECT_EQ(text->xy(), (Vector2{40, 40}));
  EXPECT_EQ(text->text(), "busy");
  EXPECT_EQ(c->previousIndex(), 0);
  c->SetSelectedIndex(1);  // same page: no event
  c->SetSelectedIndex(0);
  EXPECT_EQ(changed, 2);
  EXPECT_EQ(text->text(), "idle");
  // Two pages make 0 and 1 the valid indices, and a refused page must leave the selection as it
  // was.
  EXPECT_THROW(c->SetSelectedIndex(2), std::out_of_range);
  EXPECT_THROW(c->SetSelectedPage("dim"), std::invalid_argument);
  EXPECT_EQ(c->selectedIndex(), 0);

  // A text gear made on demand starts from the current text.
  TextField plain;
  plain.SetText("now");
  EXPECT_EQ(plain.GetGearText().defaultValue, "now");
}

TEST_F(ObjectTest, TextMarkupBecomesStyledRuns) {
  auto red = Color::Parse("#FF0000");
  struct Case {
    const char* text;
    std::vector<TextRun> runs;
  };
  // A tag that is not accepted (unknown name, colour that is not hex, close without an open) stays
  // in the text as it is. Nested tags add up: x is red and bold, y just red. An unclosed tag holds
  // to the end, and empty text gives no runs.
  const Case cases[] = {
      {"plain", {{"plain"}}},
      {"a[color=#FF0000]b[/color]c", {{"a"}, {"b", red}, {"c"}}},
      {"[color=#f00][b]x[/b]y[/color]", {{"x", red, true}, {"y", red}}},
      {"[color=#F00]open to the end", {{"open to the end", red}}},
      {"[color=red]x[/color]", {{"[color=red]x[/color]"}}},
      {"a[/b]c", {{"a[/b]c"}}},
      {"[size=24]big[/size][wave]", {{"big", std::nullopt, false, false, 24}, {"[wave]"}}},
      {"", {}},
  };
  for (auto& c : cases) EXPECT_EQ(ParseMarkup(c.text), c.runs) << c.text;
  EXPECT_EQ(ParseMarkup("<color=#FFFF00>w</color>", kAngleTags), (std::vector<TextRun>{{"w", Color::Parse("#FF0")}}));

  TextField t;
  t.SetText("[color=#00FF00]Go[/color] now");
  EXPECT_EQ(t.plainText(), "Go now");
  t.ubbEnabled = false;
  EXPECT_EQ(t.plainText(), "[color=#00FF00]Go[/color] now");
}

TEST_F(ObjectTest, ProgressBarSetsAtOnceOrTweensInFrameTime) {
  auto bar = Make<ProgressBar>("p", 0, 0, 200, 20);
  auto fill = Make<Graph>("bar", 0, 0, 200, 20);
  auto title = Make<TextField>("title", 0, 0, 200, 20);
  bar->AddChild(fill);
  bar->AddChild(title);
  // Runs after both children are added, since it ties the bar to them; the fill's width of 200
  // then stands for 100%.
  bar->ConstructFromContent();

  bar->SetValue(50);
  EXPECT_DOUBLE_EQ(bar->displayValue(), 50);
  EXPECT_FLOAT_EQ(fill->width(), 100);
  EXPECT_EQ(title->text(), "50%");

  bar->TweenValue(100, 1.0);
  EXPECT_DOUBLE_EQ(bar->value(), 100);  // the target at once, the bar follows
  // Thirty frames are half of the one-second tween: 50 + (100 - 50) * 0.5 = 75. The next 31 go one
  // frame past the end, so rounding in the summed time cannot leave it unfinished.
  Frames(30, 1.0 / 60);
  EXPECT_NEAR(bar->displayValue(), 75, 0.5);
  EXPECT_TRUE(bar->isTweening());
  Frames(31, 1.0 / 60);
  EXPECT_DOUBLE_EQ(bar->displayValue(), 100);
  EXPECT_FALSE(bar->isTweening());
  EXPECT_FLOAT_EQ(fill->width(), 200);

  // A new value during a tween starts from where the bar is; SetValue ends it.
  bar->SetValue(0);
  bar->TweenValue(100, 1.0);
  Frames(30, 1.0 / 60);
  // The bar shows about 50 here, and one frame takes off 50 / 60, about 0.8. A restart from 100
  // would break the upper bound.
  bar->TweenValue(0, 1.0);
  Frames(1, 1.0 / 60);
  EXPECT_LT(bar->displayValue(), 50);
  EXPECT_GT(bar->displayValue(), 45);
  bar->SetValue(20);
  Frames(10, 1.0 / 60);
  EXPECT_DOUBLE_EQ(bar->displayValue(), 20);

  // Frame time, not real time: a paused game holds the tween.
  bar->TweenValue(80, 1.0);
  Engine::Time::setTimeScale(0);
  Frames(120, 1.0 / 60);
  EXPECT_DOUBLE_EQ(bar->displayValue(), 20);
  Engine::Time::setTimeScale(1);

  ProgressBar empty;
  // A range of no length must give 0 instead of a division by zero.
  empty.SetRange(5, 5);
  EXPECT_FLOAT_EQ(empty.percent(), 0);
}

TEST_F(ObjectTest, ComboBoxSelectionIsItsTitleAndValue) {
  ComboBox box;
  int changes = 0;
  box.onChanged.Add([&] { ++changes; });
  // The listener is already in place, so the single change counted below covers filling the list
  // as well as the selection.
  box.SetItems({"English", "Русский"}, {"en", "ru"});
  EXPECT_EQ(box.selectedIndex(), 0);
  EXPECT_EQ(box.value(), "en");
  box.SetSelectedIndex(1);
  EXPECT_EQ(box.title(), "Русский");
  EXPECT_EQ(box.value(), "ru");
  EXPECT_EQ(changes, 1);
  EXPECT_THROW(box.SetSelectedIndex(2), std::out_of_range);
}

TEST_F(ObjectTest, TimersRepeatAndStopInFrameTime) {
  auto& timers = Timers::inst();
  int ticks = 0, later = 0;
  timers.Add(0.5, 3, [&] { ++ticks; });
  int forever = timers.Add(1.0, 0, [&] { ++ticks; });
  timers.CallLater([&] { ++later; });
  // 0.125 has an exact binary form, so 24 steps make exactly 3 s and no tick is lost to rounding.
  // The second argument of Add is the number of runs, with 0 for no limit.
  Frames(1, 0.125);
  EXPECT_EQ(later, 1);
  Frames(23, 0.125);  // 3 s: three half-second ticks (all used up) and three one-second ticks
  EXPECT_EQ(ticks, 6);
  EXPECT_TRUE(timers.Exists(forever));
  timers.Remove(forever);
  Frames(16, 0.125);
  EXPECT_EQ(ticks, 6);
  EXPECT_EQ(later, 1);
  EXPECT_EQ(timers.count(), 0u);
}

TEST_F(ObjectTest, GraphHolderOwnsTheSceneObjectItShows) {
  Graph holder;
  auto* first = Engine::GameObject::Create("effect A");
  auto* second = Engine::GameObject::Create("effect B");
  // A Ref compares equal to null once its object is destroyed, which the raw pointers cannot tell.
  Engine::Ref<Engine::GameObject> a(first), b(second);
  holder.SetNativeObject(std::make_shared<SceneObjectWrapper>(first));
  EXPECT_EQ(holder.nativeObject()->wrapTarget(), first);
  holder.SetNativeObject(std::make_shared<SceneObjectWrapper>(second));
  EXPECT_TRUE(a == nullptr);
  EXPECT_FALSE(b == nullptr);
  holder.Dispose();
  EXPECT_TRUE(b == nullptr);
}

TEST_F(ObjectTest, ChildrenByNameIndexAndPath) {
  auto outer = std::make_shared<UIComponent>();
  auto inner = std::make_shared<UIComponent>();
  inner->name = "content";
  auto t = std::make_shared<TextField>();
  t->name = "txt";
  inner->AddChild(t);
  outer->AddChild(inner);
  EXPECT_EQ(outer->GetChildByPath("content.txt"), t.get());
  EXPECT_EQ(outer->GetChildByPath("content.nope"), nullptr);
  EXPECT_EQ(outer->GetChildByPath("txt"), nullptr);
  EXPECT_THROW(outer->GetChildAt(1), std::out_of_range);
  // outer already holds inner, so this would close a loop of parents.
  EXPECT_THROW(inner->AddChild(outer), std::invalid_argument);

  auto moved = std::make_shared<UIComponent>();
  // Adding a child that has a parent moves it. The local t keeps a reference, so the object can
  // still be queried after Dispose detaches it.
  moved->AddChild(t);
  EXPECT_EQ(inner->numChildren(), 0);
  EXPECT_EQ(t->parent(), moved.get());
  t->Dispose();
  EXPECT_EQ(moved->numChildren(), 0);
  EXPECT_TRUE(t->isDisposed());
  EXPECT_FALSE(t->FireClick());
}

TEST_F(ObjectTest, ContentScaleFactorFitsTheDesignToTheScreen) {
  auto& root = Root::Instance();
  root.SetScreenSize(1920, 1080);
  // 1920 / 1280 and 1080 / 720 both give 1.5. After the resize the ratios are 1 and about 1.78:
  // the default takes the smaller, MatchHeight the vertical one.
  root.SetContentScaleFactor(1280, 720);
  EXPECT_FLOAT_EQ(root.contentScaleFactor(), 1.5f);
  EXPECT_FLOAT_EQ(root.width(), 1280);
  root.SetScreenSize(1280, 1280);  // kept across a resize: the narrower side decides
  EXPECT_FLOAT_EQ(root.contentScaleFactor(), 1.0f);
  EXPECT_FLOAT_EQ(root.height(), 1280);
  root.SetContentScaleFactor(1280, 720, ScreenMatchMode::MatchHeight);
  EXPECT_FLOAT_EQ(root.contentScaleFactor(), 1280.f / 720);
  EXPECT_THROW(root.SetContentScaleFactor(0.f), std::invalid_argument);
}

}  // namespace
