#pragma once
// Lists of the UI toolkit: items built from package items and kept in a pool for reuse, laid
// out in one column or one row inside a scroll pane.
//
// A virtual list has only the items that can be seen: scrolling returns the ones that left
// the view to the pool and takes the ones that enter it, asking the item renderer to fill
// each with its item index. A list that is not virtual has a child per item.
//
// Positions of items are in the list's content: item i starts at i * (item size + gap) along
// the layout. The content is shifted by the scroll position and the margins
// (childrenOffset), and drawn clipped to the list's box.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Engine/UI/Events.h"
#include "Engine/UI/UIComponent.h"

namespace Engine::UI {

// Handlers with arguments, removed by the id Add gave (a handler may remove itself).
template <class... Args>
class Delegate {
 public:
  using Fn = std::function<void(Args...)>;
  int Add(Fn fn) {
    entries_.push_back({nextId_, std::make_shared<Fn>(std::move(fn))});
    return nextId_++;
  }
  bool Remove(int id) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->first == id) {
        entries_.erase(it);
        return true;
      }
    return false;
  }
  void Clear() { entries_.clear(); }
  bool empty() const { return entries_.empty(); }
  std::size_t count() const { return entries_.size(); }
  void Call(Args... args) const {
    auto snapshot = entries_;
    for (auto& [id, fn] : snapshot) (*fn)(args...);
  }

 private:
  std::vector<std::pair<int, std::shared_ptr<Fn>>> entries_;
  int nextId_ = 1;
};

// Objects by URL, kept for reuse. A take without a pooled object of that URL builds one and
// runs the creation callbacks on it.
class ItemPool {
 public:
  virtual ~ItemPool();
  Delegate<UIObject*> initCallbacks;

  virtual std::shared_ptr<UIObject> GetObject(const std::string& url);
  virtual void ReturnObject(std::shared_ptr<UIObject> obj);
  // Disposes every pooled object.
  virtual void Clear();
  // Pooled objects (not taken).
  int count() const;
  // Objects this pool has built.
  int createdCount() const { return created_; }

 private:
  std::unordered_map<std::string, std::vector<std::shared_ptr<UIObject>>> pool_;
  int created_ = 0;
};

class ScrollPane {
 public:
  explicit ScrollPane(UIComponent* owner) : owner_(owner) {}
  ~ScrollPane();

  float posX() const { return x_; }
  float posY() const { return y_; }
  // Clamped to the content (0..content - view); animated over a short time when asked.
  void SetPosX(float x, bool ani = false) { SetPos(x, y_, ani); }
  void SetPosY(float y, bool ani = false) { SetPos(x_, y, ani); }
  void SetPos(float x, float y, bool ani = false);
  float viewWidth() const;
  float viewHeight() const;
  float contentWidth() const { return contentW_; }
  float contentHeight() const { return contentH_; }
  void SetContentSize(float w, float h);
  float maxX() const;
  float maxY() const;

  bool snapToItem = false;
  // Dragging past an edge moves the content half as far, and a release brings it back.
  bool bouncebackEffect = false;
  EventListener onScroll, onScrollEnd, onPullDownRelease;

  // The pull-to-refresh header: while the content is pulled down past its top, the
  // header's height grows by the distance pulled; released, it shrinks back.
  UIComponent* header() const { return header_.get(); }
  void SetHeader(std::shared_ptr<UIComponent> header);

  // The pointer dragging the content (screen-independent UI pixels).
  void BeginDrag();
  void Drag(float dx, float dy);
  void EndDrag();
  bool isDragging() const { return dragging_; }
  bool isAnimating() const { return animating_; }

  // The position a release settles at when snapping to items (set by the list).
  std::function<Vector2(Vector2)> snapPosition;
  // Called when the position changed, before onScroll (the list refreshes its items).
  std::function<void()> onPositionChanged;

 private:
  void Moved();
  void UpdateHeader();
  UIComponent* owner_;
  float x_ = 0, y_ = 0, contentW_ = 0, contentH_ = 0;
  bool dragging_ = false, animating_ = false;
  std::shared_ptr<UIComponent> header_;
  float headerDesignHeight_ = 0;
  std::shared_ptr<class Tweener> tween_;
};

enum class ListLayoutType { SingleColumn, SingleRow };
enum class ChildrenRenderOrder { Ascent, Descent, Arch };

class List : public UIComponent {
 public:
  List();
  ~List() override;

  ListLayoutType layout = ListLayoutType::SingleColumn;
  float lineGap = 0, columnGap = 0;
  Margin margin;
  // Items are sized across the layout to fill the view (a column's width, a row's height).
  bool autoResizeItem = false;
  ChildrenRenderOrder childrenRenderOrder = ChildrenRenderOrder::Ascent;
  // The child drawn on top in the arch order.
  int apexIndex = 0;
  std::string defaultItem;

  // Fills a child with the item of that index (every handler, in order).
  Delegate<int, UIObject*> itemRenderer;
  // The URL of an item (empty: the default item).
  std::function<std::string(int)> itemProvider;

  ItemPool& itemPool() { return *pool_; }
  void SetItemPool(std::unique_ptr<ItemPool> pool);
  ScrollPane& scrollPane() { return scroll_; }

  int numItems() const { return numItems_; }
  void SetNumItems(int n);
  bool isVirtual() const { return virtual_; }
  void SetVirtual();
  // The size every item has in the layout (virtual lists; the first item's otherwise).
  Vector2 itemSize() const { return itemSize_; }
  void SetItemSize(Vector2 size);
  // The last item's size in the layout when it differs (a filler that fills the view).
  std::optional<Vector2> lastItemSize;

  UIObject* AddItemFromPool(const std::string& url = "");
  std::shared_ptr<UIObject> GetFromPool(const std::string& url = "");
  void ReturnToPool(UIObject* obj);
  void RemoveChildToPool(UIObject* child);
  void RemoveChildrenToPool();

  int ItemIndexToChildIndex(int index) const;
  int ChildIndexToItemIndex(int childIndex) const;
  // Scrolls so that the item is in view (at the start with setFirst).
  void ScrollToView(int index, bool ani = false, bool setFirst = false);
  // Lays the items out and, for a virtual list, brings the visible ones in now.
  void EnsureBoundsCorrect();

  // The children in the order they are drawn (the arch order puts the apex last).
  std::vector<UIObject*> DrawingOrder() const;

  Vector2 childrenOffset() const override { return {margin.left - scroll_.posX(), margin.top - scroll_.posY()}; }
  void Dispose() override;
  const char* typeName() const override { return "list"; }

 protected:
  void OnSizeChanged() override { EnsureBoundsCorrect(); }

 private:
  float Step() const;
  std::string UrlOf(int index) const;
  void Layout();
  void RefreshVirtual();
  std::unique_ptr<ItemPool> pool_;
  ScrollPane scroll_;
  int numItems_ = 0;
  bool virtual_ = false;
  Vector2 itemSize_{};
  bool itemSizeSet_ = false;
  std::unordered_map<const UIObject*, int> itemOf_;
  bool refreshing_ = false;
};

}  // namespace Engine::UI
