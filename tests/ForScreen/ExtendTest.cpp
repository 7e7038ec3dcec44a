// The list extensions: pool reports to the scripts, rendered items with the tag, the
// carousel (filler cells, the selection slot, distance scaling, the selection reported when
// scrolling stops) and the pull-to-refresh header's states.
#include <gmock/gmock.h>

#include "Engine/UI/UI.h"
#include "T7Framework/ForScreen/Extend/EffectList.h"
#include "T7Framework/ForScreen/Extend/Header.h"
#include "T7Framework/ForScreen/Extend/List.h"
#include "T7Framework/ForScreen/Extend/ObjectPool.h"
#include "T7Framework/ForScreen/Extend/Utils.h"
#include "T7Framework/ForScreen/T7ScreenUtility.h"
#include "tests/support/EngineFixture.h"

using namespace Engine::UI;
namespace Extend = T7Framework::ForScreen::Extend;
using T7Framework::ForScreen::T7ScreenUtility;

namespace {

// What the scripts' "screenbinder" hears, as "OnGet cell" lines.
class RecordingBinder : public T7Framework::ForScript::IScreenComponentBindLua {
 public:
  // Returns an empty table because the items' script side comes from the bindComponent hook that
  // the fixture installs, not from this binder.
  Engine::Lua::Table Bind(const std::string&, const std::string&, const std::shared_ptr<UIComponent>&) override {
    return {};
  }
  void OnConstruct(const std::shared_ptr<UIObject>& o) override { Note("OnConstruct", o); }
  void OnDispose(const std::shared_ptr<UIObject>& o) override { Note("OnDispose", o); }
  void OnInit(const std::shared_ptr<UIObject>& o) override { Note("OnInit", o); }
  void OnGet(const std::shared_ptr<UIObject>& o) override { Note("OnGet", o); }
  void OnRest(const std::shared_ptr<UIObject>& o) override { Note("OnRest", o); }
  void OnScreenObjectSetupAfterAdd(const std::shared_ptr<UIObject>&) override {}
  // Compares whole lines, so the event and the object's name must both match: "OnGet Cell" does
  // not count "OnRest Cell".
  int Count(const std::string& what) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), what));
  }
  std::vector<std::string> calls;

 private:
  // Keeps the name alone, not the object. Two Cells therefore write the same line, and the tests
  // can count events but not tell which item they came from.
  void Note(const char* what, const std::shared_ptr<UIObject>& o) { calls.push_back(std::string(what) + " " + o->name); }
};

// The filler item is named by the toolkit's URL form: package id "uhcymohr", item id "ksqa2d4".
const char* kExt = R"({
  "name": "Ext", "id": "uhcymohr",
  "components": {
    "Cell": {"id": "c01", "size": [150, 100], "pivot": [0.5, 0.5],
             "children": [{"type": "text", "name": "label", "size": [150, 100]},
                          {"type": "graph", "name": "mask", "size": [150, 100], "color": "#000000"}]},
    "Solid": {"id": "ksqa2d4", "size": [10, 10]},
    "Head": {"id": "h01", "size": [300, 40], "controllers": [{"name": "c1", "pages": ["idle", "ready", "busy", "done"]}]},
    "Carousel": {"size": [1000, 200], "children": [
      {"type": "list", "name": "list", "size": [1000, 200], "layout": "row"}]},
    "Screen": {"size": [1280, 720], "children": [
      {"type": "list", "name": "servers", "size": [300, 400], "defaultItem": "ui://Ext/Cell"},
      {"type": "list", "name": "news", "size": [300, 200], "defaultItem": "ui://Ext/Cell", "virtual": true,
       "header": "ui://uhcymohrh01"},
      {"type": "component", "name": "areas", "src": "Carousel", "xy": [0, 450]}]}
  }
})";

// Puts one Screen on stage and watches it from two sides: the binder records what the pools
// report, while the hook gives each Cell a numbered string in place of a script table. Comparing
// those strings shows whether an item is new or reused.
class ExtendTest : public t7test::EngineTest {
 protected:
  // The order matters. Binder, hook and list types are in place before the package is read, and
  // the classes for the carousel and the header are set before the Screen is created, because an
  // object's class and script side are settled while it is built.
  void SetUp() override {
    EngineTest::SetUp();
    binder = std::make_shared<RecordingBinder>();
    T7ScreenUtility::binder = binder;
    // Every item but the filler has a script side: its name, numbered as it is built.
    Package::hooks().bindComponent = [this](const Package&, const std::string& item, UIComponent*) -> std::any {
      // An empty any marks an item without a script side. The counter moves for Cells alone, so
      // the first is cell#0 and the next cell#1, however many other items are built in between.
      if (item != "Cell") return {};
      return std::string("cell#") + std::to_string(built++);
    };
    Extend::Utils::RegisterTypes();
    Package::AddPackageFromText(kExt, "ext");
    ItemClasses::SetForItem("ui://Ext/Carousel", Extend::kEffectListType);
    ItemClasses::SetForItem("ui://uhcymohrh01", Extend::kHeaderType);
    screen = std::static_pointer_cast<UIComponent>(Package::CreateObject("Ext", "Screen"));
    Root::Instance().AddChild(screen);
    // Both pointers are borrowed from the screen, which the fixture holds until the test ends.
    // They are null if the child was built as another class, so tests check them before relying on
    // them.
    servers = screen->GetChild<Extend::List>("servers");
    areas = screen->GetChild<Extend::EffectList>("areas");
  }
  static std::string Name(const std::any& table) {
    auto* s = std::any_cast<std::string>(&table);
    return s ? *s : "<none>";
  }
  std::shared_ptr<RecordingBinder> binder;
  int built = 0;
  std::shared_ptr<UIComponent> screen;
  Extend::List* servers = nullptr;
  Extend::EffectList* areas = nullptr;
};

// Follows the counts through growing, shrinking and growing again. Three new items give 3 inits
// and 3 gets; going down to one item returns two; going back to three takes those two out again,
// so gets rise to 3 + 2 = 5 while inits stay at 3.
TEST_F(ExtendTest, PoolTellsTheScriptsOfCreatedTakenAndReturnedItems) {
  ASSERT_NE(servers, nullptr) << "lists of packages are Extend lists";
  servers->SetNumItems(3);
  EXPECT_EQ(binder->Count("OnInit Cell"), 3);
  EXPECT_EQ(binder->Count("OnGet Cell"), 3);
  servers->SetNumItems(1);
  EXPECT_EQ(binder->Count("OnRest Cell"), 2);
  servers->SetNumItems(3);
  EXPECT_EQ(binder->Count("OnInit Cell"), 3) << "reused, not created";
  EXPECT_EQ(binder->Count("OnGet Cell"), 5);

  // Items without a script side are pooled silently; a disposed one is not pooled at all.
  auto& pool = servers->itemPool();
  // Asks by ids where the Cell below is asked for by names. Solid is the item that the hook gives
  // no script side.
  auto solid = pool.GetObject("ui://uhcymohrksqa2d4");
  ASSERT_NE(solid, nullptr);
  auto cell = pool.GetObject("ui://Ext/Cell");
  cell->Dispose();
  int before = pool.count();
  // The baseline is read after both items were taken and the cell was disposed, so whatever those
  // steps reported is already in it and only the two returns are measured.
  auto calls = binder->calls.size();
  pool.ReturnObject(cell);
  EXPECT_EQ(pool.count(), before);
  pool.ReturnObject(solid);
  EXPECT_EQ(pool.count(), before + 1);
  EXPECT_EQ(binder->calls.size(), calls + 0) << "no reports for either";

  // The list hands out its pool as the base type, hence the casts. Clear drops the init callback
  // along with the pooled items, so a cleared pool has to be given its callback again before it
  // can report new items.
  static_cast<Extend::ObjectPool&>(pool).Clear();
  EXPECT_FALSE(static_cast<Extend::ObjectPool&>(pool).initObjDelegate);
}

TEST_F(ExtendTest, RenderedItemsReachTheScriptsWithTheTag) {
  std::vector<std::string> seen;
  servers->Tag = "servers";
  // Set before the item count, because this list renders its items during SetNumItems. A handler
  // added afterwards would miss both calls.
  servers->ScrollCellIndex = [&](const std::any& t, int i, const std::string& tag) {
    seen.push_back(Name(t) + "@" + std::to_string(i) + ":" + tag);
  };
  servers->SetNumItems(2);
  EXPECT_THAT(seen, ::testing::ElementsAre("cell#0@0:servers", "cell#1@1:servers"));
  EXPECT_EQ(Name(servers->GetChildByAt(1)), "cell#1");
  // An index past the end and an unknown name both give an empty any, so callers test has_value
  // instead of catching an error.
  EXPECT_FALSE(servers->GetChildByAt(5).has_value());
  EXPECT_FALSE(servers->GetChildByName("nothing").has_value());
  // A placeholder that is never dereferenced. Because c does not start as null, the null found
  // after the text field must have been written by CheckComponent. The return value says whether
  // there is a script side, and c says whether the object is a component at all.
  UIComponent* c = reinterpret_cast<UIComponent*>(1);
  EXPECT_FALSE(Extend::Utils::CheckComponent(screen->GetChild("areas")->As<UIComponent>()->GetChild("list"), c));
  EXPECT_NE(c, nullptr) << "a component without a script side is still a component";
  TextField t;
  EXPECT_FALSE(Extend::Utils::CheckComponent(&t, c));
  EXPECT_EQ(c, nullptr);
}

// Adds a running carousel to the base fixture: five slots with the selection in the middle and
// three real items. Rendered cells and reported selections are kept as "script side@index" lines.
class CarouselTest : public ExtendTest {
 protected:
  void SetUp() override {
    ExtendTest::SetUp();
    // A failed ASSERT in SetUp makes the test framework skip the test body, so the tests below can
    // use areas and its list without checking again.
    ASSERT_NE(areas, nullptr);
    ASSERT_NE(areas->list, nullptr);
    // Both handlers are set before Init and SetNumItems, so the first rendering is recorded too.
    areas->ScrollCellIndex = [this](const std::any& t, int i, const std::string&) {
      rendered.push_back(Name(t) + "@" + std::to_string(i));
    };
    areas->SelectChange = [this](const std::any& t, int i) { selected.push_back(Name(t) + "@" + std::to_string(i)); };
    // Five cells across 1000 px: 150 px items, 50 px gaps, slot 2 in the middle.
    areas->Init("ui://Ext/Cell", 5, 0);
    areas->SetNumItems(3);
  }
  // Scale of the real item `i`, by its cell.
  float ScaleOf(int i) {
    // Real items follow the leading fillers: with the slot at 2, real item 0 is list index 2.
    // Child indexes count the cells that exist at the moment, so the list index is converted
    // first, and an item with no cell gives -1 rather than an invalid child index.
    int child = areas->list->ItemIndexToChildIndex(areas->selectIndex + i);
    return child < 0 ? -1 : areas->list->GetChildAt(child)->scaleX();
  }
  // Dragging to the left raises the scroll position, so the distance is the current position minus
  // the target: from 0 to 130 it is -130. The frames after EndDrag let the pane settle on an item,
  // so the final position is the snapped one and not x.
  void DragTo(float x) {
    auto& pane = areas->list->scrollPane();
    pane.BeginDrag();
    pane.Drag(pane.posX() - x, 0);
    pane.EndDrag();
    Frames(30);
  }
  std::vector<std::string> rendered, selected;
};

TEST_F(CarouselTest, LayoutFillersAndReportedIndexes) {
  // The fixture passed 0 as the slot, which selects the middle one of the five cells.
  EXPECT_EQ(areas->selectIndex, 2);
  // Each of the five cells gets 1000 / 5 = 200 px. The item takes 150 of them, the gap the other
  // 50, and half a gap, 25, goes to the left margin.
  EXPECT_FLOAT_EQ(areas->list->columnGap, 50);
  EXPECT_FLOAT_EQ(areas->list->itemSize().x, 150);
  EXPECT_FLOAT_EQ(areas->list->margin.left, 25);
  EXPECT_EQ(areas->viewNum, 4);
  // Three real items with two fillers on each side: 2 + 3 + 2 = 7. The fillers let the first and
  // the last real item reach the middle slot.
  EXPECT_EQ(areas->list->numItems(), 7);
  EXPECT_FLOAT_EQ(areas->criterionRatio, 0.5f);
  // The last filler fills what the view leaves: 1000 + 25 - 4 * 200.
  EXPECT_FLOAT_EQ(areas->lastFilling.x, 225);
  // Six cells of 200 px and the wider last filler: 1200 + 225 = 1425.
  EXPECT_FLOAT_EQ(areas->list->scrollPane().contentWidth(), 6 * 200 + 225);
  for (int i : {0, 1, 5, 6}) EXPECT_TRUE(areas->IsSolid(i)) << i;
  for (int i : {2, 3, 4}) EXPECT_FALSE(areas->IsSolid(i)) << i;
  // The provider works on list indexes, fillers included, so index 3 is real item 1.
  EXPECT_EQ(areas->ItemProvider(0), areas->SOLID_RES_URL);
  EXPECT_EQ(areas->ItemProvider(3), "ui://Ext/Cell");
  // Real cells are reported as 0, 1, 2 (the filler cells have no script side); the first
  // is the item Init measured, back from the pool.
  EXPECT_THAT(rendered, ::testing::ElementsAre("cell#0@0", "cell#1@1", "cell#2@2"));
}

// Slots count from 0, so with five cells a requested 9 ends at 4, the last one. A slot within the
// range, such as 1, is kept.
TEST_F(CarouselTest, SelectionSlotIsClampedToTheDisplayedCells) {
  areas->Init("ui://Ext/Cell", 5, 9);
  EXPECT_EQ(areas->selectIndex, 4);
  areas->Init("ui://Ext/Cell", 5, 1);
  EXPECT_EQ(areas->selectIndex, 1);
}

TEST_F(CarouselTest, TheSlotItemIsFullSizeAndOnTopAndTheOthersShrink) {
  // At position 0 the centre C is 487.5. Item 0 starts at 400, so its cell centre is 500 and d is
  // 12.5, well inside half a cell: full scale. Item 1 has its centre at 700 and d = 212.5, which
  // gives 1 - 0.05 * 212.5 / 200, about 0.947.
  EXPECT_FLOAT_EQ(ScaleOf(0), 1);
  EXPECT_LT(ScaleOf(1), 1);
  // apexIndex is a child index, so list index 2 is converted before the two are compared.
  EXPECT_EQ(areas->list->apexIndex, areas->list->ItemIndexToChildIndex(2));
  // d = |C - (x + cell/2)| with C = posX + 487.5: at 112.5 both item 0 and item 1 are
  // exactly half a cell from the slot's centre, and both are drawn at full scale.
  areas->list->scrollPane().SetPosX(112.5f);
  EXPECT_FLOAT_EQ(ScaleOf(0), 1);
  EXPECT_FLOAT_EQ(ScaleOf(1), 1);
  // Half a pixel further moves C to 600.5. Item 0 is now 100.5 away, just over half a cell, and
  // starts to shrink, while item 1 is 99.5 away and stays full size.
  areas->list->scrollPane().SetPosX(113);
  EXPECT_LT(ScaleOf(0), 1);
  EXPECT_FLOAT_EQ(ScaleOf(1), 1);
  // Item 2 has its cell centre at 900, so d = 900 - 600.5 = 299.5 and the scale is about 0.925.
  // Each whole cell of distance costs 0.05.
  EXPECT_FLOAT_EQ(ScaleOf(2), 1 - 0.05f * 299.5f / 200);
}

TEST_F(CarouselTest, StoppingBetweenTwoItemsSelectsTheNearerOne) {
  DragTo(130);  // nearer item 1 (200) than item 0 (0)
  // Real item i rests in the slot at i * 200. The drag stopped at 130, which is 70 from item 1 and
  // 130 from item 0, so the pane goes on to 200.
  EXPECT_FLOAT_EQ(areas->list->scrollPane().posX(), 200);
  EXPECT_THAT(selected, ::testing::ElementsAre("cell#1@1"));
  EXPECT_EQ(areas->curSelect(), 1);
  // This form of any_cast throws on any other type, so the line also checks that the selected item
  // carries its script side.
  EXPECT_EQ(std::any_cast<std::string>(areas->CurSelectItem()), "cell#1");
  // 290 is 90 from item 1 and 110 from item 2 at 400. The pane returns to 200 and the same item is
  // reported once more: a stop is reported even when the selection has not changed.
  DragTo(290);
  EXPECT_THAT(selected, ::testing::ElementsAre("cell#1@1", "cell#1@1")) << "back to item 1";
}

TEST_F(CarouselTest, SettingTheCurrentSelectionReportsWithoutScrolling) {
  // Item 0 already rests in the slot, so there is no scrolling whose end could report it, and the
  // report has to come from the call itself.
  areas->SetCurSelect(0);
  EXPECT_THAT(selected, ::testing::ElementsAre("cell#0@0"));
  EXPECT_FALSE(areas->list->scrollPane().isAnimating());
  // Item 2 rests at 2 * 200 = 400, so this call starts an animation. The frames below let it
  // finish before position and report are checked.
  areas->SetCurSelect(2);
  EXPECT_TRUE(areas->list->scrollPane().isAnimating());
  Frames(30);
  EXPECT_FLOAT_EQ(areas->list->scrollPane().posX(), 400);
  EXPECT_THAT(selected, ::testing::ElementsAre("cell#0@0", "cell#2@2"));

  // Release undoes what Init and the selection left behind: the index returns to 0, the selected
  // object is let go and the list loses the margin it was given.
  areas->Release();
  EXPECT_EQ(areas->curSelect(), 0);
  EXPECT_EQ(areas->curSelectObj, nullptr);
  EXPECT_FLOAT_EQ(areas->list->margin.left, 0);
}

TEST_F(ExtendTest, PullingAListDownPastItsTopMakesItsHeaderReady) {
  auto* news = screen->GetChild<Extend::List>("news");
  ASSERT_NE(news, nullptr);
  // The list's header is created from the URL in the package text, which joins package id and item
  // id. The cast succeeds only if the class set for that URL in SetUp was used.
  auto* head = dynamic_cast<Extend::Header*>(news->scrollPane().header());
  ASSERT_NE(head, nullptr) << "the header item is built as an Extend Header";
  news->SetNumItems(10);
  bool readyAtRelease = false;
  // The state is read inside the event because the header shrinks back after the release. A check
  // made later would see a different height.
  news->scrollPane().onPullDownRelease.Add([&] { readyAtRelease = head->ReadyToRefresh(); });
  news->scrollPane().BeginDrag();
  news->scrollPane().Drag(0, 30);
  EXPECT_TRUE(head->ReadyToRefresh());
  news->scrollPane().EndDrag();
  EXPECT_TRUE(readyAtRelease);
  // Page 2 is "busy". From here the state belongs to the scripts, so the header's return to its
  // designed height must not reset it to idle.
  head->SetRefreshStatus(2);  // the scripts start refreshing
  Frames(30);
  EXPECT_EQ(head->c1->selectedIndex(), 2) << "shrinking back leaves the scripts' state";
  // Status 0 hands the state back to the height rule. The second pull then becomes ready and, as
  // no script takes over this time, falls back to idle once the header has shrunk.
  head->SetRefreshStatus(0);
  news->scrollPane().BeginDrag();
  news->scrollPane().Drag(0, 30);
  news->scrollPane().EndDrag();
  Frames(30);
  EXPECT_FALSE(head->ReadyToRefresh()) << "back to its designed height: idle";
}

// Tries the height rule without a list. The header is designed 40 high: at 80 it is ready, back at
// 40 it is idle. Once a script has set page 2 or 3, neither growing to 90 nor returning to 40
// changes the page.
TEST_F(ExtendTest, HeaderStatesFollowItsHeightUnlessTheScriptsSetThem) {
  auto head = std::dynamic_pointer_cast<Extend::Header>(Package::CreateObjectFromURL("ui://uhcymohrh01"));
  ASSERT_NE(head, nullptr);
  EXPECT_FALSE(head->ReadyToRefresh());
  head->SetSize(300, 80);
  EXPECT_TRUE(head->ReadyToRefresh());
  head->SetSize(300, 40);
  EXPECT_FALSE(head->ReadyToRefresh());
  head->SetRefreshStatus(2);
  head->SetSize(300, 90);
  EXPECT_EQ(head->c1->selectedIndex(), 2) << "a script's state stays whatever the size";
  head->SetRefreshStatus(3);
  head->SetSize(300, 40);
  EXPECT_EQ(head->c1->selectedIndex(), 3);
}

}  // namespace
