#pragma once
// A list whose items report to the scripts when they are rendered (with the list's Tag),
// over an ObjectPool that reports their creation, taking and return.
#include <any>
#include <functional>
#include <string>

#include "Engine/UI/List.h"

namespace T7Framework::ForScreen::Extend {

class List : public Engine::UI::List {
 public:
  List();

  std::string Tag;
  // (item's script table, item index, Tag)
  std::function<void(const std::any&, int, const std::string&)> ScrollCellIndex;

  // The bound script table of that child, or empty when it is missing or has none.
  std::any GetChildByAt(int index) const;
  std::any GetChildByName(const std::string& childName) const;
  void UpdateListBounds() { EnsureBoundsCorrect(); }
  void ReturnToListPool(Engine::UI::UIObject* gObject);
  void ListItemUpdate(int index, Engine::UI::UIObject* item);

  void ConstructFromContent() override;
  void Dispose() override;

 private:
  int renderer_ = 0;
};

}  // namespace T7Framework::ForScreen::Extend
