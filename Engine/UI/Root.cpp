/*
 * Keeps the single root of the UI tree, sized as the screen divided by the scale factor. The
 * setters store their inputs and call Resize, which derives the scale again while a design size is
 * set. Taps and the pointer come in screen pixels, are divided by that scale and share one hit
 * test, topmost child first.
 */
#include "Engine/UI/Root.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "Engine/UI/Package.h"
#include "Engine/UI/Timers.h"
#include "Engine/UI/Widgets.h"
#include "Engine/UI/Window.h"

namespace Engine::UI {

Root& Root::Instance() {
  // Never destroyed: UI objects may still be released by other statics at exit.
  static auto* holder = new std::shared_ptr<Root>(new Root());
  InstallFrameHook();
  return **holder;
}

bool Root::IsRoot(const UIObject* o) { return o != nullptr && o == &Instance(); }

Root::Root() {
  name = "root";
  Resize();
}

void Root::SetScreenSize(int width, int height) {
  // At least one pixel: with a design size set, a zero here could make the scale zero, and Resize
  // divides by it.
  screenW_ = std::max(1, width);
  screenH_ = std::max(1, height);
  Resize();
}

void Root::SetContentScaleFactor(float factor) {
  // Written as a negation so that NaN is refused too.
  if (!(factor > 0)) throw std::invalid_argument(fmt::format("content scale factor must be positive, not {}", factor));
  // Zero design sizes keep Resize from replacing the fixed factor.
  designW_ = designH_ = 0;
  scale_ = factor;
  Resize();
}

void Root::SetContentScaleFactor(int designWidth, int designHeight, ScreenMatchMode mode) {
  if (designWidth <= 0 || designHeight <= 0)
    throw std::invalid_argument(fmt::format("design size must be positive, not {} x {}", designWidth, designHeight));
  designW_ = designWidth;
  designH_ = designHeight;
  match_ = mode;
  Resize();
}

void Root::Resize() {
  if (designW_ > 0) {
    float sx = static_cast<float>(screenW_) / designW_, sy = static_cast<float>(screenH_) / designH_;
    switch (match_) {
      // The smaller ratio keeps the whole design on screen: 640 x 480 on 1280 x 720 gives 2 and
      // 1.5, so the scale is 1.5 and the root about 853 x 480.
      case ScreenMatchMode::MatchWidthOrHeight: scale_ = std::min(sx, sy); break;
      case ScreenMatchMode::MatchWidth: scale_ = sx; break;
      case ScreenMatchMode::MatchHeight: scale_ = sy; break;
    }
  }
  SetSize(screenW_ / scale_, screenH_ / scale_);
}

void Root::ShowWindow(const std::shared_ptr<Window>& w) {
  if (!w) throw std::invalid_argument("ShowWindow: no window");
  // Read before AddChild, which may change the answer. A window already up is only raised; one
  // being hidden arrives anew.
  bool wasShowing = w->isShowing();
  AddChild(w);  // on top
  if (wasShowing && !w->isHiding()) return;
  w->ArrivedOnRoot();
}

void Root::HideWindow(Window* w) {
  if (w) w->Hide();
}

void Root::HideWindowImmediately(Window* w) {
  if (w) w->HideImmediately();
}

std::vector<Window*> Root::windows() const {
  std::vector<Window*> out;
  for (auto& c : children())
    if (auto* w = dynamic_cast<Window*>(c.get())) out.push_back(w);
  return out;
}

UIObject* Root::HitTestRoot(Vector2 p) {
  auto snapshot = children();
  for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
    UIObject* c = it->get();
    if (!c->visible() || c->scaleX() == 0 || c->scaleY() == 0) continue;
    if (auto* hit = c->HitTest(c->ParentToLocal(p))) return hit;
    // A modal window that was not hit ends the search; children above it were tested already.
    if (auto* w = dynamic_cast<Window*>(c); w && w->modal) return nullptr;
  }
  return nullptr;
}

bool Root::Tap(float screenX, float screenY) {
  UIObject* o = HitTestRoot({screenX / scale_, screenY / scale_});
  for (; o && !IsRoot(o); o = o->parent()) {
    // The nearest taker ends the walk, whatever FireClick returns.
    if (!o->onClick.isEmpty() || o->As<Button>() || o->As<ComboBox>()) return o->FireClick();
  }
  return false;
}

UIObject* Root::touchTarget() {
  if (!pointer_) return nullptr;
  UIObject* o = HitTestRoot({pointer_->x / scale_, pointer_->y / scale_});
  return o && !IsRoot(o) ? o : nullptr;
}

namespace {
void RenderTree(UIObject& o, std::uint32_t group) {
  if (!o.visible()) return;
  if (auto* g = o.As<Graph>()) {
    if (auto* w = g->nativeObject()) w->OnRender(group);
    return;
  }
  auto* c = o.As<UIComponent>();
  if (!c) return;
  // The innermost clipping component wins; group is passed by value, so siblings are unaffected.
  if (c->clipping) group = c->id();
  auto snapshot = c->children();
  for (auto& child : snapshot) RenderTree(*child, group);
}
}  // namespace

void Root::RenderFrame() {
  auto snapshot = children();
  for (auto& child : snapshot) RenderTree(*child, 0);
}

void Root::ResetState() {
  RemoveChildren(true);
  pointer_.reset();
  screenW_ = 1280;
  screenH_ = 720;
  scale_ = 1;
  designW_ = designH_ = 0;
  // Comes last because it reads the fields above: without a design size the scale stays 1.
  Resize();
}

void Root::ResetUi() {
  Root::Instance().ResetState();
  Package::RemoveAllPackages();
  Package::hooks() = PackageHooks{};
  ItemClasses::Clear();
  Tween::Clear();
  Timers::inst().Clear();
}

}  // namespace Engine::UI
