#pragma once
// On a UI panel's scene object: prepares the panel's package dependencies at its first frame
// and removes the panel's dissolve filter when it is switched off. The authored values
// describe the look for the editor; the shell does not read them.
#include "Engine/Core/Scene.h"
#include "Engine/Render/Material.h"
#include "Engine/UI/Panel.h"

namespace T7Framework::ForScreen {

class ScreenImageDissolve : public Engine::Component {
 public:
  std::shared_ptr<Engine::Texture2D> dissolveTexture;
  Engine::Vector2 dissolveTilling{1, 1};
  Engine::Vector2 dissolveOffset{};
  Engine::ColorRGBA OutsideColor{1, 0.92f, 0.016f, 1};
  Engine::ColorRGBA InsideColor{1, 0, 0, 1};
  float amount = 0;
  float power = 5;
  float lineWidth = 0.2f;
  float duration = 0;

  Engine::UI::UIPanel* uiPanel = nullptr;
  bool inited = false;

  static constexpr const char* kDependencyRoot = "Assets/PackAssets/internal/ui/";
  const char* TypeName() const override { return "ScreenImageDissolve"; }

 protected:
  void Awake() override;
  void Start() override;
  void OnDisable() override;
};

}  // namespace T7Framework::ForScreen
