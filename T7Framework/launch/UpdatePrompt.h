#pragma once
// The client update prompt, built from the component "RecommendedUpdate" of the launch UI
// package: the notice text, a button to the store page (client configuration
// "newClientUpdateUrl") and, for a recommended update only, a button to continue.
// A forced update has no way past it: the launch waits while the user goes to the store.
#include <functional>
#include <memory>

#include "Engine/UI/Widgets.h"
#include "Engine/UI/Window.h"

namespace T7Framework {

class RecommendedUpdate : public Engine::UI::Window {
 public:
  using CloseHandler = std::function<void(bool)>;

  static inline std::shared_ptr<RecommendedUpdate> instance;

  // Throws when the UI package is missing or lacks the prompt's parts.
  static void Open(bool _canClose, CloseHandler _onClose);
  static void Close();

  RecommendedUpdate();

  Engine::UI::Label* btnLater = nullptr;
  Engine::UI::Label* btnGoto = nullptr;
  Engine::UI::TextField* txtCloseTip = nullptr;
  Engine::UI::Controller* ctrlType = nullptr;
  Engine::UI::RichTextField* labTitle = nullptr;
  Engine::UI::TextField* txtContent = nullptr;
  Engine::UI::RichTextField* txtTips = nullptr;

  CloseHandler onClose;
  bool canClose = false;

 protected:
  void OnInit() override;
  void OnShown() override;
  void OnHide() override;

 private:
  void OnLater();
  void OnGoto();
  int laterHandler_ = 0;
  int gotoHandler_ = 0;
};

}  // namespace T7Framework
