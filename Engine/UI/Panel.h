#pragma once
// A scene component that shows one component of a UI package: what a panel placed in a
// scene holds.
#include <memory>
#include <string>

#include "Engine/Core/Scene.h"
#include "Engine/UI/UIComponent.h"

namespace Engine::UI {

class UIPanel : public Component {
 public:
  std::string packageName, componentName;
  // The component shown, once created.
  std::shared_ptr<UIComponent> ui;
  const char* TypeName() const override { return "UIPanel"; }
};

}  // namespace Engine::UI
