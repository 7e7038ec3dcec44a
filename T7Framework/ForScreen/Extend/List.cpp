/*
 * Forwards each rendered item that passes CheckComponent to ScrollCellIndex, together with its
 * binding, index and Tag. The constructor installs the ObjectPool that supplies the items,
 * ConstructFromContent hooks the renderer, and Dispose unhooks it before the base class is torn
 * down.
 */
#include "T7Framework/ForScreen/Extend/List.h"

#include "T7Framework/ForScreen/Extend/ObjectPool.h"
#include "T7Framework/ForScreen/Extend/Utils.h"

namespace T7Framework::ForScreen::Extend {

List::List() { SetItemPool(std::make_unique<ObjectPool>()); }

std::any List::GetChildByAt(int index) const {
  if (index < 0 || index >= numChildren()) return {};
  return Utils::BindingOf(GetChildAt(index));
}

std::any List::GetChildByName(const std::string& childName) const { return Utils::BindingOf(GetChild(childName)); }

void List::ReturnToListPool(Engine::UI::UIObject* gObject) {
  if (!gObject) return;
  itemPool().ReturnObject(gObject->shared_from_this());
}

void List::ListItemUpdate(int index, Engine::UI::UIObject* item) {
  Engine::UI::UIComponent* c = nullptr;
  if (Utils::CheckComponent(item, c) && ScrollCellIndex) ScrollCellIndex(c->scriptBinding, index, Tag);
}

void List::ConstructFromContent() {
  Engine::UI::List::ConstructFromContent();
  // The stored id doubles as a flag, so a second call does not add the handler twice.
  if (!renderer_) renderer_ = itemRenderer.Add([this](int i, Engine::UI::UIObject* o) { ListItemUpdate(i, o); });
}

void List::Dispose() {
  // Keeps a repeated call from running the base Dispose again.
  if (isDisposed()) return;
  if (renderer_) itemRenderer.Remove(renderer_);
  renderer_ = 0;
  itemRenderer.Clear();
  ScrollCellIndex = nullptr;
  Engine::UI::List::Dispose();
}

}  // namespace T7Framework::ForScreen::Extend
