// Lists, their pools and scroll panes: virtual lists hold only what can be seen, items come
// back from the pool, scrolling snaps and reports its end, pulling down grows the header,
// and list members of package descriptions are read and checked.
#include <gmock/gmock.h>

#include <set>

#include "tests/EngineUI/UIFixture.h"

using namespace Engine::UI;
using ::testing::HasSubstr;

namespace {

const char* kPkg = R"({
  "name": "Lists", "id": "ls01",
  "components": {
    "Row": {"id": "r1", "size": [200, 50], "children": [{"type": "text", "name": "label", "size": [200, 50]}]},
    "Head": {"id": "h1", "size": [200, 40]},
    "Screen": {"size": [400, 300], "children": [
      {"type": "list", "name": "servers", "xy": [10, 20], "size": [200, 160], "defaultItem": "ui://Lists/Row",
       "lineGap": 10, "virtual": true, "snapToItem": true, "header": "ui://ls01h1", "margin": [0, 0, 0, 0]},
      {"type": "list", "name": "plain", "size": [300, 60], "layout": "row", "columnGap": 5,
       "defaultItem": "ui://ls01r1", "renderOrder": "arch", "bounceBack": true}
    ]}
  }
})";

class ListTest : public t7test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    Package::AddPackageFromText(kPkg, "lists");
    screen = std::static_pointer_cast<UIComponent>(Package::CreateObject("Lists", "Screen"));
    Root::Instance().AddChild(screen);
    list = screen->GetChild<List>("servers");
    ASSERT_NE(list, nullptr);
  }
  std::set<int> VisibleItems() const {
    std::set<int> out;
    for (int i = 0; i < list->numChildren(); ++i) out.insert(list->ChildIndexToItemIndex(i));
    return out;
  }
  std::shared_ptr<UIComponent> screen;
  List* list = nullptr;
};

TEST_F(ListTest, VirtualListHoldsOnlyVisibleItemsAndReusesThemWhileScrolling) {
  std::vector<int> rendered;
  list->itemRenderer.Add([&](int i, UIObject* o) {
    rendered.push_back(i);
    o->As<UIComponent>()->GetChild("label")->SetText("server " + std::to_string(i));
  });
  list->SetNumItems(100000);
  // 160 px of view, 60 px per item (50 + gap 10): items 0..2 are in view.
  EXPECT_EQ(VisibleItems(), (std::set<int>{0, 1, 2}));
  EXPECT_EQ(rendered, (std::vector<int>{0, 1, 2}));
  EXPECT_FLOAT_EQ(list->scrollPane().contentHeight(), 100000 * 60.f - 10);

  rendered.clear();
  list->scrollPane().SetPosY(65);  // items 1..3
  EXPECT_EQ(VisibleItems(), (std::set<int>{1, 2, 3}));
  EXPECT_EQ(rendered, (std::vector<int>{3})) << "only the item that came into view is rendered";
  // Child index k is item first + k, at its place in the content.
  EXPECT_EQ(list->ItemIndexToChildIndex(3), 2);
  EXPECT_FLOAT_EQ(list->GetChildAt(2)->y(), 180);
  // Seen from the root, the content is shifted by the scroll position.
  EXPECT_FLOAT_EQ(list->GetChildAt(0)->LocalToRoot({0, 0}).y, 20 + 60 - 65);

  list->scrollPane().SetPosY(1e9f);  // clamped to the end
  EXPECT_EQ(*VisibleItems().rbegin(), 99999);
  // Everything built so far fits the view plus the one pooled for measuring.
  EXPECT_LE(list->itemPool().createdCount(), 5);
}

TEST_F(ListTest, ReleasedDragSnapsToTheNearestItemAndReportsTheEndOnce) {
  list->SetNumItems(20);
  int scrollEnds = 0;
  list->scrollPane().onScrollEnd.Add([&] { ++scrollEnds; });
  list->scrollPane().BeginDrag();
  list->scrollPane().Drag(0, -100);  // content up by 100: between item 1 (60) and item 2 (120)
  list->scrollPane().EndDrag();
  EXPECT_TRUE(list->scrollPane().isAnimating());
  EXPECT_EQ(scrollEnds, 0);
  Frames(30);
  EXPECT_FALSE(list->scrollPane().isAnimating());
  EXPECT_FLOAT_EQ(list->scrollPane().posY(), 120);
  EXPECT_EQ(scrollEnds, 1);
}

TEST_F(ListTest, PullingDownGrowsTheHeaderAndReleaseBringsItBack) {
  list->SetNumItems(5);
  UIComponent* header = list->scrollPane().header();
  ASSERT_NE(header, nullptr) << "the header URL names the item by package id and item id";
  int released = 0;
  list->scrollPane().onPullDownRelease.Add([&] { ++released; });
  list->scrollPane().BeginDrag();
  list->scrollPane().Drag(0, 60);  // past the top: the content follows at half pace
  EXPECT_FLOAT_EQ(list->scrollPane().posY(), -30);
  EXPECT_FLOAT_EQ(header->height(), 40 + 30);
  list->scrollPane().EndDrag();
  EXPECT_EQ(released, 1);
  Frames(30);
  EXPECT_FLOAT_EQ(header->height(), 40);
  EXPECT_FLOAT_EQ(list->scrollPane().posY(), 0);
}

TEST_F(ListTest, PlainListHasAChildPerItemAndReturnsExtrasToThePool) {
  auto* plain = screen->GetChild<List>("plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->layout, ListLayoutType::SingleRow);
  int inits = 0;
  plain->itemPool().initCallbacks.Add([&](UIObject*) { ++inits; });
  plain->SetNumItems(4);
  EXPECT_EQ(plain->numChildren(), 4);
  EXPECT_FLOAT_EQ(plain->GetChildAt(3)->x(), 3 * 205.f);
  plain->SetNumItems(2);
  EXPECT_EQ(plain->numChildren(), 2);
  EXPECT_EQ(plain->itemPool().count(), 2);
  plain->SetNumItems(4);  // back from the pool, nothing new built
  EXPECT_EQ(inits, 4);
  EXPECT_EQ(plain->itemPool().createdCount(), 4);
  // The arch order draws the apex last, the others by their distance from it.
  plain->apexIndex = 1;
  auto order = plain->DrawingOrder();
  ASSERT_EQ(order.size(), 4u);
  EXPECT_EQ(order.back(), plain->GetChildAt(1));
  EXPECT_EQ(order.front(), plain->GetChildAt(0));
}

TEST_F(ListTest, ItemUrlsOfBothFormsAndExtensionClasses) {
  EXPECT_EQ(Package::ResolveURL("ui://ls01r1"), std::make_pair(std::string("Lists"), std::string("Row")));
  EXPECT_EQ(Package::ResolveURL("ui://Lists/Row"), std::make_pair(std::string("Lists"), std::string("Row")));
  EXPECT_FALSE(Package::ResolveURL("ui://ls01zz"));
  EXPECT_FALSE(Package::ResolveURL("ui:/Lists/Row"));

  struct Special : UIComponent {};
  ItemClasses::Register("Test.Special", [] { return std::make_shared<Special>(); });
  EXPECT_FALSE(ItemClasses::SetForItem("ui://ls01r1", "Test.Unknown"));
  EXPECT_TRUE(ItemClasses::SetForItem("ui://ls01r1", "Test.Special"));
  auto row = Package::CreateObject("Lists", "Row");
  EXPECT_NE(dynamic_cast<Special*>(row.get()), nullptr);
  EXPECT_EQ(row->As<UIComponent>()->GetChild("label") != nullptr, true) << "the class gets the item's children";
}

TEST_F(ListTest, MalformedListMembersNameTheMember) {
  struct Case {
    const char* member;
    const char* fault;
  } cases[] = {
      {R"("layout": "diagonal")", "layout: \"diagonal\" is not one of column, row"},
      {R"("lineGap": -1)", "lineGap: expected 0..100000"},
      {R"("defaultItem": "Row")", "defaultItem: \"Row\" is not an item URL"},
      {R"("margin": [1, 2])", "margin: expected [left, right, top, bottom]"},
      {R"("virtual": 1)", "virtual: expected true or false"},
      {R"("renderOrder": "spiral")", "renderOrder: \"spiral\" is not one of ascent, descent, arch"},
  };
  for (auto& c : cases) {
    std::string text = std::string(R"({"name": "Bad", "components": {"S": {"children": [{"type": "list", "name": "l", )") +
                       c.member + "}]}}}";
    try {
      Package::AddPackageFromText(text, "bad");
      ADD_FAILURE() << c.member << " was accepted";
    } catch (const PackageError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.fault)) << c.member;
    }
    EXPECT_EQ(Package::GetByName("Bad"), nullptr);
  }
}

TEST_F(ListTest, PaintingModeLastsWhileAnyRequesterHoldsIt) {
  DisplayObject d;
  d.EnterPaintingMode(4096, {});
  d.EnterPaintingMode(2048, {});
  d.LeavePaintingMode(4096);
  EXPECT_TRUE(d.paintingMode());
  d.LeavePaintingMode(2048);
  EXPECT_FALSE(d.paintingMode());
  ASSERT_NE(d.paintingGraphics(), nullptr);
  EXPECT_FALSE(d.paintingGraphics()->enabled);
}

}  // namespace
