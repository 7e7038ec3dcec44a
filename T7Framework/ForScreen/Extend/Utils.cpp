/*
 * Decides whether a UI object has a live script side, hands out its binding, and gives the toolkit
 * factories for the extension classes. The factories build a new shared object per call, so no
 * instance is shared between items.
 */
#include "T7Framework/ForScreen/Extend/Utils.h"

#include "Engine/UI/Package.h"
#include "T7Framework/ForScreen/Extend/EffectList.h"
#include "T7Framework/ForScreen/Extend/Header.h"
#include "T7Framework/ForScreen/Extend/List.h"

namespace T7Framework::ForScreen::Extend {

bool Utils::CheckComponent(Engine::UI::UIObject* obj, Engine::UI::UIComponent*& component) {
  component = obj ? obj->As<Engine::UI::UIComponent>() : nullptr;
  return component && !component->isDisposed() && component->scriptBinding.has_value();
}

std::any Utils::BindingOf(Engine::UI::UIObject* obj) {
  Engine::UI::UIComponent* c = nullptr;
  // CheckComponent runs first, so c is read only when it is a live component.
  return CheckComponent(obj, c) ? c->scriptBinding : std::any();
}

void Utils::RegisterTypes() {
  using Engine::UI::ItemClasses;
  ItemClasses::SetForLists([] { return std::make_shared<List>(); });
  ItemClasses::Register(kEffectListType, [] { return std::make_shared<EffectList>(); });
  ItemClasses::Register(kHeaderType, [] { return std::make_shared<Header>(); });
}

}  // namespace T7Framework::ForScreen::Extend
