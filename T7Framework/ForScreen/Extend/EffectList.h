#pragma once
// A one-row or one-column carousel over a virtual Extend List (the child "list"): filler
// cells before and after the real items let every real item reach the selection slot; the
// item in the slot is drawn at full scale and on top, the others shrink with their
// distance from it, and the scripts hear which item is selected when scrolling stops.
#include <any>
#include <functional>
#include <string>

#include "Engine/UI/UIComponent.h"
#include "T7Framework/ForScreen/Extend/List.h"

namespace T7Framework::ForScreen::Extend {

class EffectList : public Engine::UI::UIComponent {
 public:
  std::string SOLID_RES_URL = "ui://uhcymohrksqa2d4";
  List* list = nullptr;
  int selectIndex = 0;
  int realItemNum = 0;
  int curSelectIndex = 0;
  int viewNum = 0;
  float criterionRatio = 0;
  Engine::UI::UIObject* curSelectObj = nullptr;
  Engine::Vector2 lastFilling{};
  // (item's script table, index of the real item)
  std::function<void(const std::any&, int)> SelectChange;
  std::function<void(const std::any&, int, const std::string&)> ScrollCellIndex;
  std::string Tag;

  void Init(const std::string& defaultItemUrl, int displayCount, int selectIndex);
  int numItems() const { return realItemNum; }
  void SetNumItems(int n);
  int curSelect() const { return curSelectIndex; }
  void SetCurSelect(int v);
  std::string defaultItem() const { return list ? list->defaultItem : std::string(); }
  void SetDefaultItem(const std::string& url) {
    if (list) list->defaultItem = url;
  }
  // The bound table of the cell in the selection slot, or empty.
  std::any CurSelectItem() const;
  bool IsSolid(int index) const { return index < selectIndex || index > selectIndex + realItemNum - 1; }
  std::string ItemProvider(int index) const;
  void Release();

  void ListItemUpdate(int index, Engine::UI::UIObject* item);
  void ListScroll();
  void ListScrollEnd();

  void ConstructFromContent() override;
  void Dispose() override;

 private:
  bool Row() const;
  int renderer_ = 0, scroll_ = 0, scrollEnd_ = 0;
};

}  // namespace T7Framework::ForScreen::Extend
