/*
 * Puts a window on the UI root and takes it off again, at once or after an alpha fade. Show hands
 * the window to the root, which then calls ArrivedOnRoot; Hide ends in HideImmediately. While a
 * fade runs, hiding_ holds its tween and hidingFromAlpha_ the alpha to restore if it is cut short.
 */
#include "Engine/UI/Window.h"

#include <stdexcept>

#include <fmt/format.h>

#include "Engine/UI/Root.h"
#include "Engine/UI/Timers.h"

namespace Engine::UI {

Window::Window() { name = "window"; }
Window::~Window() = default;

void Window::SetContentPane(std::shared_ptr<UIComponent> content) {
  // The old pane is disposed below, so setting the same pane again must stop here.
  if (content_ == content) return;
  if (content_) RemoveChild(content_.get(), true);
  content_ = std::move(content);
  if (content_) {
    AddChildAt(content_, 0);
    content_->SetXY(0, 0);
    SetSize(content_->width(), content_->height());
  }
}

void Window::Show() {
  if (isDisposed()) throw std::logic_error(fmt::format("window \"{}\" is disposed", name));
  auto self = std::dynamic_pointer_cast<Window>(weak_from_this().lock());
  if (!self) throw std::logic_error(fmt::format("window \"{}\" must be created with std::make_shared", name));
  Root::Instance().ShowWindow(self);
}

void Window::Hide() {
  if (!isShowing() || hiding_) return;
  DoHideAnimation();
}

void Window::DoHideAnimation() {
  if (hideAnimationDuration <= 0) {
    HideImmediately();
    return;
  }
  float before = alpha();
  std::weak_ptr<UIObject> self = weak_from_this();
  hiding_ = Tween::To(before, 0, hideAnimationDuration);
  hiding_->SetTarget(this)
      .OnUpdate([this, self](float a) {
        if (!self.expired()) SetAlpha(a);
      })
      .OnComplete([this, self, before] {
        if (self.expired()) return;
        // With hiding_ cleared first, HideImmediately has no tween to kill, and the alpha comes
        // back only once the window is off the root, so it does not flash.
        hiding_.reset();
        HideImmediately();
        SetAlpha(before);
      });
  hidingFromAlpha_ = before;
}

void Window::HideImmediately() {
  if (hiding_) {
    hiding_->Kill();
    hiding_.reset();
    SetAlpha(hidingFromAlpha_);
  }
  if (!isShowing()) return;
  // The root may hold the last reference; keep lets OnHide run on a living window.
  auto keep = weak_from_this().lock();
  Root::Instance().RemoveChild(this);
  OnHide();
}

bool Window::isShowing() const { return parent() != nullptr && Root::IsRoot(parent()); }

void Window::MakeFullScreen() {
  auto& root = Root::Instance();
  SetSize(root.width(), root.height());
  if (content_) content_->SetSize(root.width(), root.height());
}

void Window::Center() {
  auto& root = Root::Instance();
  SetXY((root.width() - width()) / 2, (root.height() - height()) / 2);
}

void Window::Dispose() {
  if (isDisposed()) return;
  HideImmediately();
  content_.reset();
  UIComponent::Dispose();
}

// Called by the root once the window is on it.
void Window::ArrivedOnRoot() {
  if (hiding_) {
    // Shown again while fading out: stay, at the alpha it had.
    hiding_->Kill();
    hiding_.reset();
    SetAlpha(hidingFromAlpha_);
    return;
  }
  if (!inited_) {
    try {
      // Set before OnInit so that a nested arrival does not run it twice; a throw clears it and
      // the next Show tries again.
      inited_ = true;
      OnInit();
    } catch (...) {
      inited_ = false;
      Root::Instance().RemoveChild(this);
      throw;
    }
  }
  DoShowAnimation();
}

}  // namespace Engine::UI
