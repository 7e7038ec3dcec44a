/*
 * Lays out a scrolling list whose items are recycled through a pool. A virtual list has children
 * only for the items in view: each scroll movement goes from ScrollPane::Moved through
 * onPositionChanged to RefreshVirtual, which returns items that left the view, takes others from
 * the pool, sorts and places them and then calls the renderer. There, itemOf_ ties each child to
 * its item index. In other lists the child index is the item index, and SetNumItems renders them
 * all. Layout also reports the content size to the scroll pane, which limits its position by it.
 */
#include "Engine/UI/List.h"

#include <algorithm>
#include <cmath>

#include "Engine/UI/Package.h"
#include "Engine/UI/Timers.h"

namespace Engine::UI {

namespace {
constexpr double kScrollAnimation = 0.3;  // seconds of frame time

std::string UrlFromSource(const UIObject& o) {
  if (!o.sourceItem()) return {};
  return Package::GetItemURL(o.sourceItem()->packageName, o.sourceItem()->itemName);
}
}  // namespace

// ---- ItemPool ----

ItemPool::~ItemPool() = default;

// Takes the most recently returned object first. created_ and initCallbacks apply only to newly
// built objects, so a reused one is not initialised again.
std::shared_ptr<UIObject> ItemPool::GetObject(const std::string& url) {
  auto it = pool_.find(url);
  if (it == pool_.end() && !url.empty()) {
    // The same item named the other way ("ui://Pkg/Item" and "ui://<id><id>").
    if (auto probe = Package::ResolveURL(url)) it = pool_.find(Package::GetItemURL(probe->first, probe->second));
  }
  if (it != pool_.end() && !it->second.empty()) {
    auto o = std::move(it->second.back());
    it->second.pop_back();
    return o;
  }
  auto o = Package::CreateObjectFromURL(url);
  if (!o) return nullptr;
  ++created_;
  initCallbacks.Call(o.get());
  return o;
}

void ItemPool::ReturnObject(std::shared_ptr<UIObject> obj) {
  if (!obj || obj->isDisposed()) return;
  obj->RemoveFromParent();
  // Filed under the URL built from its source item, whatever form of URL it was requested by;
  // GetObject converts to this form when its first lookup fails.
  pool_[UrlFromSource(*obj)].push_back(std::move(obj));
}

void ItemPool::Clear() {
  // Emptied before disposing, so a Dispose that reaches this pool does not alter the map being
  // walked.
  auto all = std::move(pool_);
  pool_.clear();
  for (auto& [url, objects] : all)
    for (auto& o : objects) o->Dispose();
}

int ItemPool::count() const {
  int n = 0;
  for (auto& [url, objects] : pool_) n += static_cast<int>(objects.size());
  return n;
}

// ---- ScrollPane ----

ScrollPane::~ScrollPane() {
  // The tween's callbacks capture this pane, so it must not outlive it.
  if (tween_) tween_->Kill();
}

float ScrollPane::viewWidth() const {
  auto* l = dynamic_cast<List*>(owner_);
  float m = l ? l->margin.left + l->margin.right : 0;
  return std::max(0.f, owner_->width() - m);
}
float ScrollPane::viewHeight() const {
  auto* l = dynamic_cast<List*>(owner_);
  float m = l ? l->margin.top + l->margin.bottom : 0;
  return std::max(0.f, owner_->height() - m);
}
float ScrollPane::maxX() const { return std::max(0.f, contentW_ - viewWidth()); }
float ScrollPane::maxY() const { return std::max(0.f, contentH_ - viewHeight()); }

void ScrollPane::SetContentSize(float w, float h) {
  contentW_ = std::max(0.f, w);
  contentH_ = std::max(0.f, h);
  // During an animation, Moved can lead through Layout back to here; calling SetPos then would
  // kill the running tween. A drag may hold the position past an edge, and EndDrag brings it back.
  if (!dragging_ && !animating_ && (x_ > maxX() || y_ > maxY())) SetPos(x_, y_);
}

// Moves to a position limited to the content, at once or over a tween, after stopping any tween in
// progress. An immediate move to the current position raises nothing.
void ScrollPane::SetPos(float x, float y, bool ani) {
  x = std::clamp(x, 0.f, maxX());
  y = std::clamp(y, 0.f, maxY());
  if (tween_) {
    tween_->Kill();
    tween_.reset();
    animating_ = false;
  }
  if (!ani) {
    if (x == x_ && y == y_) return;
    x_ = x;
    y_ = y;
    Moved();
    return;
  }
  float fromX = x_, fromY = y_;
  animating_ = true;
  tween_ = Tween::To(0, 1, kScrollAnimation);
  tween_->SetTarget(owner_)
      .OnUpdate([this, fromX, fromY, x, y](float t) {
        x_ = fromX + (x - fromX) * t;
        y_ = fromY + (y - fromY) * t;
        Moved();
      })
      .OnComplete([this] {
        animating_ = false;
        tween_.reset();
        onScrollEnd.Call();
      });
}

void ScrollPane::SetHeader(std::shared_ptr<UIComponent> header) {
  header_ = std::move(header);
  // UpdateHeader overwrites the header's height, so the original is kept: 60 high and pulled to y
  // = -40, it becomes 100.
  headerDesignHeight_ = header_ ? header_->height() : 0;
}

void ScrollPane::UpdateHeader() {
  if (!header_) return;
  header_->SetSize(header_->width(), headerDesignHeight_ + std::max(0.f, -y_));
}

void ScrollPane::Moved() {
  UpdateHeader();
  // The list's own hook runs before onScroll, so handlers there see a virtual list after its
  // refresh.
  if (onPositionChanged) onPositionChanged();
  onScroll.Call();
}

void ScrollPane::BeginDrag() {
  if (tween_) {
    tween_->Kill();
    tween_.reset();
    animating_ = false;
  }
  dragging_ = true;
}

void ScrollPane::Drag(float dx, float dy) {
  if (!dragging_) BeginDrag();
  bool elastic = bouncebackEffect || header_;
  // From 10, a delta of 30 gives -20: the step that crosses the edge keeps its full length. From
  // -20, a further 10 gives -25. Without elasticity the first step stops at 0.
  auto move = [elastic](float pos, float delta, float max) {
    float next = pos - delta;
    if (!elastic) return std::clamp(next, 0.f, max);
    // Past an edge the content follows at half the pointer's pace.
    if (next < 0) next = std::min(pos, 0.f) + (next - std::min(pos, 0.f)) * (pos > 0 ? 1.f : 0.5f);
    if (next > max) next = std::max(pos, max) + (next - std::max(pos, max)) * (pos < max ? 1.f : 0.5f);
    return next;
  };
  x_ = move(x_, dx, maxX());
  y_ = move(y_, dy, maxY());
  Moved();
}

void ScrollPane::EndDrag() {
  if (!dragging_) return;
  dragging_ = false;
  if (y_ < 0 && header_) onPullDownRelease.Call();
  Vector2 target{std::clamp(x_, 0.f, maxX()), std::clamp(y_, 0.f, maxY())};
  if (snapToItem && snapPosition) {
    target = snapPosition(target);
    // Snapping can round past the end: with a step of 70 and a maximum of 120, 120 becomes 140 and
    // is limited to 120 again.
    target = {std::clamp(target.x, 0.f, maxX()), std::clamp(target.y, 0.f, maxY())};
  }
  // No tween will run, so the end of the scroll is raised here instead of in SetPos.
  if (target.x == x_ && target.y == y_) {
    onScrollEnd.Call();
    return;
  }
  SetPos(target.x, target.y, true);
}

// ---- List ----

List::List() : pool_(std::make_unique<ItemPool>()), scroll_(this) {
  clipping = true;
  scroll_.onPositionChanged = [this] {
    if (virtual_) RefreshVirtual();
  };
  scroll_.snapPosition = [this](Vector2 p) {
    float step = Step();
    if (step <= 0) return p;
    if (layout == ListLayoutType::SingleRow) p.x = std::round(p.x / step) * step;
    else p.y = std::round(p.y / step) * step;
    return p;
  };
}

List::~List() = default;

void List::SetItemPool(std::unique_ptr<ItemPool> pool) {
  if (pool_) pool_->Clear();
  pool_ = std::move(pool);
}

float List::Step() const {
  return layout == ListLayoutType::SingleRow ? itemSize_.x + columnGap : itemSize_.y + lineGap;
}

std::string List::UrlOf(int index) const {
  std::string url = itemProvider ? itemProvider(index) : std::string();
  return url.empty() ? defaultItem : url;
}

void List::SetItemSize(Vector2 size) {
  itemSize_ = size;
  itemSizeSet_ = true;
  EnsureBoundsCorrect();
}

std::shared_ptr<UIObject> List::GetFromPool(const std::string& url) {
  auto o = pool_->GetObject(url.empty() ? defaultItem : url);
  // The first object taken sets the item size for the whole list, unless SetItemSize gave one; the
  // spacing of the items follows from it.
  if (o && !itemSizeSet_) {
    itemSize_ = o->size();
    itemSizeSet_ = true;
  }
  return o;
}

UIObject* List::AddItemFromPool(const std::string& url) {
  auto o = GetFromPool(url);
  if (!o) return nullptr;
  return AddChild(std::move(o));
}

void List::ReturnToPool(UIObject* obj) {
  if (!obj) return;
  itemOf_.erase(obj);
  pool_->ReturnObject(obj->shared_from_this());
}

void List::RemoveChildToPool(UIObject* child) {
  if (GetChildIndex(child) < 0) return;
  ReturnToPool(child);
}

void List::RemoveChildrenToPool() {
  while (numChildren() > 0) RemoveChildToPool(GetChildAt(numChildren() - 1));
}

void List::SetVirtual() {
  if (virtual_) return;
  virtual_ = true;
  // Children made before the switch have no entry in itemOf_, so they go back to the pool first.
  RemoveChildrenToPool();
  RefreshVirtual();
}

void List::SetNumItems(int n) {
  numItems_ = std::max(0, n);
  if (virtual_) {
    // Every visible item shows new data: take them all back and render afresh.
    RemoveChildrenToPool();
    RefreshVirtual();
    return;
  }
  while (numChildren() > numItems_) RemoveChildToPool(GetChildAt(numChildren() - 1));
  while (numChildren() < numItems_)
    if (!AddItemFromPool(UrlOf(numChildren()))) break;
  Layout();
  for (int i = 0; i < numChildren(); ++i) itemRenderer.Call(i, GetChildAt(i));
  Layout();
}

void List::Layout() {
  float step = Step();
  float across = layout == ListLayoutType::SingleRow ? scroll_.viewHeight() : scroll_.viewWidth();
  for (int ci = 0; ci < numChildren(); ++ci) {
    UIObject* c = GetChildAt(ci);
    int index = ChildIndexToItemIndex(ci);
    if (autoResizeItem) {
      if (layout == ListLayoutType::SingleRow) c->SetSize(c->width(), across);
      else c->SetSize(across, c->height());
    }
    if (layout == ListLayoutType::SingleRow) c->SetXY(index * step, c->pivotAsAnchor() ? c->y() : 0);
    else c->SetXY(c->pivotAsAnchor() ? c->x() : 0, index * step);
  }
  bool row = layout == ListLayoutType::SingleRow;
  Vector2 last = lastItemSize.value_or(itemSize_);
  // The gap after the last item is not counted: five items 40 high with a gap of 10 give 4 * 50 +
  // 40 = 240.
  float length = numItems_ > 0 ? (numItems_ - 1) * step + (row ? last.x : last.y) : 0;
  if (layout == ListLayoutType::SingleRow) scroll_.SetContentSize(length, itemSize_.y);
  else scroll_.SetContentSize(itemSize_.x, length);
}

void List::RefreshVirtual() {
  if (refreshing_) return;
  refreshing_ = true;
  if (!itemSizeSet_ && numItems_ > 0) {
    // Learn the item size from one item, which stays in the pool for the first take.
    if (auto probe = GetFromPool(UrlOf(0))) pool_->ReturnObject(std::move(probe));
  }
  float step = Step();
  int first = 0, last = -1;
  if (numItems_ > 0 && step > 0) {
    bool row = layout == ListLayoutType::SingleRow;
    float pos = row ? scroll_.posX() : scroll_.posY();
    float view = row ? scroll_.viewWidth() : scroll_.viewHeight();
    // With a step of 50, a position of 120 and a view of 200, first is 2 and last is ceil(6.4) - 1
    // = 6. A negative position during a pull counts as 0 for first.
    first = std::clamp(static_cast<int>(std::floor(std::max(0.f, pos) / step)), 0, numItems_ - 1);
    // An item starting exactly at the view's end is not in view.
    last = std::clamp(static_cast<int>(std::ceil((pos + view) / step)) - 1, first, numItems_ - 1);
  }
  // Items that left the view go back to the pool.
  for (int ci = numChildren() - 1; ci >= 0; --ci) {
    // Walking backwards keeps the remaining indexes valid after a removal.
    UIObject* c = GetChildAt(ci);
    auto it = itemOf_.find(c);
    if (it == itemOf_.end() || it->second < first || it->second > last) RemoveChildToPool(c);
  }
  // Only newly taken items are rendered, and only after the layout; those that stayed in view keep
  // their content.
  std::vector<std::pair<int, UIObject*>> fresh;
  for (int i = first; i <= last; ++i) {
    if (ItemIndexToChildIndex(i) >= 0) continue;
    auto o = GetFromPool(UrlOf(i));
    if (!o) break;
    UIObject* added = AddChild(std::move(o));
    itemOf_[added] = i;
    fresh.emplace_back(i, added);
  }
  // Children stay in item order, so that child index k is item first + k.
  std::vector<UIObject*> order;
  for (auto& c : children()) order.push_back(c.get());
  // Scrolling back brings in items that precede the ones already shown.
  std::sort(order.begin(), order.end(), [this](UIObject* a, UIObject* b) { return itemOf_[a] < itemOf_[b]; });
  for (int k = 0; k < static_cast<int>(order.size()); ++k)
    if (GetChildAt(k) != order[static_cast<std::size_t>(k)]) SetChildIndex(order[static_cast<std::size_t>(k)], k);
  Layout();
  for (auto& [i, o] : fresh) itemRenderer.Call(i, o);
  refreshing_ = false;
}

int List::ItemIndexToChildIndex(int index) const {
  if (!virtual_) return index >= 0 && index < numChildren() ? index : -1;
  for (int ci = 0; ci < numChildren(); ++ci) {
    auto it = itemOf_.find(GetChildAt(ci));
    if (it != itemOf_.end() && it->second == index) return ci;
  }
  return -1;
}

int List::ChildIndexToItemIndex(int childIndex) const {
  if (!virtual_) return childIndex;
  if (childIndex < 0 || childIndex >= numChildren()) return -1;
  auto it = itemOf_.find(GetChildAt(childIndex));
  return it == itemOf_.end() ? -1 : it->second;
}

void List::ScrollToView(int index, bool ani, bool setFirst) {
  if (index < 0 || index >= numItems_) return;
  bool row = layout == ListLayoutType::SingleRow;
  float start = index * Step();
  float size = row ? itemSize_.x : itemSize_.y;
  float cur = row ? scroll_.posX() : scroll_.posY();
  float view = row ? scroll_.viewWidth() : scroll_.viewHeight();
  float target = cur;
  // Scrolls no further than needed: with items 40 high, a step of 50 and a view of 200 at 0, item
  // 5 spans 250 to 290 and the target is 90. With setFirst the target is 250 instead.
  if (setFirst || start < cur) target = start;
  else if (start + size > cur + view) target = start + size - view;
  if (row) scroll_.SetPosX(target, ani);
  else scroll_.SetPosY(target, ani);
}

void List::EnsureBoundsCorrect() {
  if (virtual_) RefreshVirtual();
  else Layout();
}

std::vector<UIObject*> List::DrawingOrder() const {
  std::vector<UIObject*> out;
  int n = numChildren();
  if (childrenRenderOrder == ChildrenRenderOrder::Descent) {
    for (int i = n - 1; i >= 0; --i) out.push_back(GetChildAt(i));
  } else if (childrenRenderOrder == ChildrenRenderOrder::Arch && n > 0) {
    // Both sides are drawn towards the apex, which comes last and so on top: five children with
    // apex 2 give 0, 1, 4, 3, 2.
    int apex = std::clamp(apexIndex, 0, n - 1);
    for (int i = 0; i < apex; ++i) out.push_back(GetChildAt(i));
    for (int i = n - 1; i > apex; --i) out.push_back(GetChildAt(i));
    out.push_back(GetChildAt(apex));
  } else {
    for (int i = 0; i < n; ++i) out.push_back(GetChildAt(i));
  }
  return out;
}

void List::Dispose() {
  if (isDisposed()) return;
  // Detached first, so that no scroll movement during disposal can refresh the list and take items
  // from the pool.
  scroll_.onPositionChanged = nullptr;
  itemRenderer.Clear();
  if (pool_) pool_->Clear();
  itemOf_.clear();
  UIComponent::Dispose();
}

}  // namespace Engine::UI
