#pragma once
// A window: a content pane shown on the UI root above the other UI.
//
// Create windows with std::make_shared (the root holds them while they are on screen).
// Subclasses build themselves in OnInit (first Show), and hear OnShown after every Show
// that puts the window on screen and OnHide after it left. Hide plays the hide animation
// (DoHideAnimation; by default a fade over hideAnimationDuration seconds of frame time, or
// none) and then removes the window; HideImmediately removes it at once.
#include <memory>

#include "Engine/UI/UIComponent.h"

namespace Engine::UI {

class Tweener;

class Window : public UIComponent {
 public:
  Window();
  ~Window() override;

  UIComponent* contentPane() const { return content_.get(); }
  // Replaces the content (the previous one is disposed); the window takes its size.
  void SetContentPane(std::shared_ptr<UIComponent> content);

  void Show();
  void Hide();
  void HideImmediately();
  // On the root (a window playing its hide animation is still showing).
  bool isShowing() const;
  bool isHiding() const { return hiding_ != nullptr; }
  bool isInited() const { return inited_; }

  // Clicks outside a modal window reach nothing beneath it.
  bool modal = false;
  // Seconds of the default hide animation (an alpha fade); 0 hides at once.
  double hideAnimationDuration = 0;

  // Sizes the window and its content to the whole root.
  void MakeFullScreen();
  void Center();

  void Dispose() override;
  const char* typeName() const override { return "window"; }

 protected:
  virtual void OnInit() {}
  virtual void OnShown() {}
  virtual void OnHide() {}
  virtual void DoShowAnimation() { OnShown(); }
  // Must end in HideImmediately (at once or when the animation ends).
  virtual void DoHideAnimation();

 private:
  friend class Root;
  void ArrivedOnRoot();

  std::shared_ptr<UIComponent> content_;
  std::shared_ptr<Tweener> hiding_;
  float hidingFromAlpha_ = 1;
  bool inited_ = false;
};

}  // namespace Engine::UI
