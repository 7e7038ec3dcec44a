/*
 * Runs a virtual list as a carousel, with filler cells around the real ones and a scale that
 * depends on the distance from the selection slot. ConstructFromContent finds the list and hooks
 * its events. Init then fixes the cell size and the slot, and SetNumItems relies on both to work
 * out the fillers and lay the list out. From there ListScroll follows each scroll event and
 * records the selected cell, which ListScrollEnd reports to SelectChange.
 */
#include "T7Framework/ForScreen/Extend/EffectList.h"

#include <algorithm>
#include <cmath>

#include "T7Framework/ForScreen/Extend/Utils.h"

namespace T7Framework::ForScreen::Extend {

using Engine::UI::ListLayoutType;

bool EffectList::Row() const { return list && list->layout == ListLayoutType::SingleRow; }

void EffectList::ConstructFromContent() {
  list = GetChild<List>("list");
  if (!list) return;
  list->itemProvider = [this](int index) { return ItemProvider(index); };
  renderer_ = list->itemRenderer.Add([this](int index, Engine::UI::UIObject* item) { ListItemUpdate(index, item); });
  scrollEnd_ = list->scrollPane().onScrollEnd.Add([this] { ListScrollEnd(); });
  scroll_ = list->scrollPane().onScroll.Add([this] { ListScroll(); });
}

// The handlers capture this, so they are taken off the list before the base class is disposed; the
// isDisposed check makes a second call do nothing.
void EffectList::Dispose() {
  if (isDisposed()) return;
  if (list) {
    list->itemProvider = nullptr;
    list->itemRenderer.Remove(renderer_);
    list->scrollPane().onScrollEnd.Remove(scrollEnd_);
    list->scrollPane().onScroll.Remove(scroll_);
    Release();
  }
  SelectChange = nullptr;
  ScrollCellIndex = nullptr;
  UIComponent::Dispose();
  list = nullptr;
}

void EffectList::Init(const std::string& defaultItemUrl, int displayCount, int selectIndex_) {
  if (!list) return;
  selectIndex = selectIndex_;
  list->autoResizeItem = true;
  list->scrollPane().snapToItem = true;
  list->scrollPane().bouncebackEffect = true;
  list->childrenRenderOrder = Engine::UI::ChildrenRenderOrder::Arch;

  list->defaultItem = defaultItemUrl;
  // Borrowed from the pool only to measure the item's natural size; it goes back further down.
  auto sample = list->GetFromPool(defaultItemUrl);
  float w = sample ? sample->width() : 0, h = sample ? sample->height() : 0;

  float c = 0;
  if (!Row()) {
    list->lineGap = 0;
  } else {
    float view = list->scrollPane().viewWidth();
    if (displayCount == 0 && w > 0) displayCount = static_cast<int>(std::ceil(view / w));
    if (displayCount <= 0) displayCount = 1;
    // The gap takes the rounded-down difference and the width takes the rest, so width plus gap
    // stays view / displayCount. A view of 750 with 4 cells of width 200 gives a gap of -13 and a
    // width of 200.5, a step of 187.5.
    c = std::floor(view / static_cast<float>(displayCount) - w);
    w = view / static_cast<float>(displayCount) - c;
    list->columnGap = c;
    // In a row, 0 stands for the middle: 5 shown cells put the slot at index 2.
    if (selectIndex == 0) selectIndex = displayCount / 2;
    selectIndex = std::clamp(selectIndex, 0, displayCount - 1);
  }
  list->margin = {static_cast<float>(static_cast<int>(c) / 2), 0, 0, 0};
  list->SetItemSize({w, h});

  if (sample) list->itemPool().ReturnObject(std::move(sample));
  list->SetVirtual();
  List* l = list;
  list->itemPool().initCallbacks.Add([l](Engine::UI::UIObject* o) { o->SetSize(l->itemSize().x, l->itemSize().y); });
}

// Needs the item size, gap, margin and selectIndex from Init. In a row with a view of 1000, cells
// of 200, no gap or margin and slot 2, k is 5 and viewNum 4. Ten real items then make 14 cells: 0
// and 1 are fillers, 2 to 11 real, 12 and 13 fillers. The ratio is (600 - 100) / 1000 = 0.5, the
// slot's centre.
void EffectList::SetNumItems(int n) {
  if (!list) return;
  realItemNum = n;
  Engine::Vector2 item = list->itemSize();
  if (!Row()) {
    float a = item.y + list->lineGap;
    float H = list->height();
    viewNum = a > 0 ? static_cast<int>(std::ceil(H / a)) : 0;
    criterionRatio = H > 0 ? a * static_cast<float>(selectIndex) / H : 0;
    // The last filler fills what the view has left; the difference is taken as a length.
    lastFilling = {item.x, std::fabs(a - (a * static_cast<float>(viewNum + 1) - H))};
  } else {
    float cell = item.x + list->columnGap;
    float W = list->scrollPane().viewWidth() + list->margin.left;
    int k = cell > 0 ? static_cast<int>(std::ceil(W / cell)) : 0;
    viewNum = k - 1;
    criterionRatio = W > 0 ? (cell * static_cast<float>(selectIndex + 1) - 0.5f * cell) / W : 0;
    lastFilling = {std::fabs(cell * static_cast<float>(k - 1) - W - list->margin.left), item.y};
  }
  list->lastItemSize = lastFilling;
  list->SetNumItems(viewNum + n);
  list->EnsureBoundsCorrect();
  ListScroll();
}

std::string EffectList::ItemProvider(int index) const {
  return IsSolid(index) ? SOLID_RES_URL : (list ? list->defaultItem : std::string());
}

void EffectList::ListItemUpdate(int index, Engine::UI::UIObject* item) {
  if (!list || !item) return;
  // Cells are reused, so one that served as the last filler must get the normal size back.
  if (index == list->numItems() - 1) item->SetSize(lastFilling.x, lastFilling.y);
  else item->SetSize(list->itemSize().x, list->itemSize().y);
  list->EnsureBoundsCorrect();
  if (IsSolid(index)) return;
  Engine::UI::UIComponent* c = nullptr;
  // Subtracting the leading fillers turns the cell index into a real one: with slot 2, cell 2 is
  // item 0.
  if (Utils::CheckComponent(item, c) && ScrollCellIndex) ScrollCellIndex(c->scriptBinding, index - selectIndex, Tag);
}

void EffectList::ListScroll() {
  if (!list) return;
  Engine::Vector2 item = list->itemSize();
  auto& pane = list->scrollPane();
  if (!Row()) {
    float step = item.y + list->lineGap;
    // Counts the whole cells scrolled past, which is also the real item's index: at 430 with a
    // step of 200 it is 2, and with slot 2 the slot holds cell 4, real item 2.
    curSelectIndex = step > 0 ? static_cast<int>(std::floor(pane.posY() / step)) : 0;
  } else {
    float step = item.x + list->columnGap;
    curSelectIndex = step > 0 ? static_cast<int>(std::floor(pane.posX() / step)) : 0;
  }
  int child = list->ItemIndexToChildIndex(selectIndex + curSelectIndex);
  if (child <= 0 || child >= list->numChildren()) return;
  curSelectObj = list->GetChildAt(child);

  float cell = item.x + list->columnGap;
  // The slot's centre in content coordinates, comparable with the cells' own positions.
  float C = pane.posX() + pane.viewWidth() * criterionRatio;
  for (int ci = 0; ci < list->numChildren(); ++ci) {
    int index = list->ChildIndexToItemIndex(ci);
    if (index < 0 || IsSolid(index)) continue;
    Engine::UI::UIObject* o = list->GetChildAt(ci);
    auto* mask = o->As<Engine::UI::UIComponent>() ? o->As<Engine::UI::UIComponent>()->GetChild("mask") : nullptr;
    float d = std::fabs(C - (o->x() + cell / 2));
    if (d > cell / 2) {
      float s = 1 - 0.05f * d / cell;
      o->SetScale(s, s);
      if (mask) mask->SetAlpha(1 - 3 * s);
    } else {
      o->SetScale(1, 1);
      // The list draws its children in arch order, with this child as the top one.
      list->apexIndex = ci;
      if (mask) mask->SetAlpha(0);
    }
  }
}

void EffectList::ListScrollEnd() {
  Engine::UI::UIComponent* c = nullptr;
  if (Utils::CheckComponent(curSelectObj, c) && SelectChange) SelectChange(c->scriptBinding, curSelectIndex);
}

void EffectList::SetCurSelect(int v) {
  // An unchanged value is reported at once without scrolling; a new one is reported by the
  // scroll-end handler.
  if (v == curSelectIndex) {
    ListScrollEnd();
    return;
  }
  curSelectIndex = v;
  // Takes v, not v + selectIndex: with cell v first in view, the slot holds cell v + selectIndex,
  // which is real item v.
  if (list) list->ScrollToView(v, true, true);
}

std::any EffectList::CurSelectItem() const { return Utils::BindingOf(curSelectObj); }

void EffectList::Release() {
  if (!list) return;
  // Drops the size callback that Init added, so Init has to run again before the list is reused.
  list->itemPool().initCallbacks.Clear();
  list->margin = {};
  list->lastItemSize.reset();
  curSelectObj = nullptr;
  curSelectIndex = 0;
}

}  // namespace T7Framework::ForScreen::Extend
