#pragma once
// What the extensions share: whether a UI object is a component with a script side, and
// the registration of the extension classes with the toolkit.
#include <any>

#include "Engine/UI/UIComponent.h"

namespace T7Framework::ForScreen::Extend {

class Utils {
 public:
  // True when `obj` is a component bound to a script table; `component` is the object when
  // it is a component at all, otherwise none.
  static bool CheckComponent(Engine::UI::UIObject* obj, Engine::UI::UIComponent*& component);
  // The script table bound to the object (empty when it has none).
  static std::any BindingOf(Engine::UI::UIObject* obj);

  // Every list read from a package becomes an Extend List, and the effect list and the
  // header are known to the toolkit by their script names (for SetForItem).
  static void RegisterTypes();
};

inline constexpr const char* kEffectListType = "T7Framework.ForScreen.Extend.EffectList";
inline constexpr const char* kHeaderType = "T7Framework.ForScreen.Extend.Header";

}  // namespace T7Framework::ForScreen::Extend
