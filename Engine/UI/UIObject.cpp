/*
 * Implements the tree's base object: geometry, visibility, gears and disposal. All point
 * conversions rest on LocalToParent and its inverse ParentToLocal, chained along the parents with
 * each parent's children offset; the screen variants add the root's content scale factor. Gears
 * read the selected page of their controller and write through the ordinary setters, so size
 * changes still reach OnSizeChanged. Dispose and the destructor both end the tweens aimed at the
 * object, since a tween holds its target as a raw pointer.
 */
#include "Engine/UI/UIObject.h"

#include <algorithm>

#include "Engine/UI/Controller.h"
#include "Engine/UI/Root.h"
#include "Engine/UI/Timers.h"
#include "Engine/UI/UIComponent.h"

namespace Engine::UI {

bool DisplayGear::ShowsPage(int page) const { return std::find(pages.begin(), pages.end(), page) != pages.end(); }

namespace {
std::uint32_t g_nextId = 1;
}

UIObject::UIObject() : id_(g_nextId++) {}
UIObject::~UIObject() { Tween::Kill(this); }

void UIObject::SetXY(float x, float y) {
  x_ = x;
  y_ = y;
}

void UIObject::SetSize(float width, float height) {
  width = std::max(0.f, width);
  height = std::max(0.f, height);
  // An unchanged size stops here, so OnSizeChanged runs only for real changes. Negative sizes have
  // already become 0.
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  OnSizeChanged();
}

void UIObject::SetPivot(float px, float py, bool asAnchor) {
  pivot_ = {px, py};
  pivotAsAnchor_ = asAnchor;
}

void UIObject::SetScale(float sx, float sy) {
  scaleX_ = sx;
  scaleY_ = sy;
}

void UIObject::SetAlpha(float a) { alpha_ = std::clamp(a, 0.f, 1.f); }

// Scaling happens around the pivot. With x 100, width 50, pivot 0.5 and scale 2, the pivot lies at
// 125 and the left edge lands at 125 - 25 * 2 = 75. With the pivot as anchor it lies at 100 and
// the edge lands at 50.
Vector2 UIObject::LocalToParent(Vector2 local) const {
  Vector2 pivotPx{pivot_.x * width_, pivot_.y * height_};
  Vector2 anchor = pivotAsAnchor_ ? Vector2{x_, y_} : Vector2{x_ + pivotPx.x, y_ + pivotPx.y};
  return {anchor.x + (local.x - pivotPx.x) * scaleX_, anchor.y + (local.y - pivotPx.y) * scaleY_};
}

Vector2 UIObject::LocalToRoot(Vector2 local) const {
  Vector2 p = local;
  for (const UIObject* o = this; o; o = o->parent_) {
    p = o->LocalToParent(p);
    if (o->parent_) p = p + o->parent_->childrenOffset();
  }
  return p;
}

Vector2 UIObject::LocalToGlobal(Vector2 local) const {
  return LocalToRoot(local) * Root::Instance().contentScaleFactor();
}

Vector2 UIObject::GlobalToLocal(Vector2 screenPoint) const {
  return RootToLocal(screenPoint * (1.0f / Root::Instance().contentScaleFactor()));
}

// Undoes LocalToParent: in the example there, 75 gives (75 - 125) / 2 + 25 = 0. Both scales must
// be non-zero.
Vector2 UIObject::ParentToLocal(Vector2 p) const {
  Vector2 pivotPx{pivot_.x * width_, pivot_.y * height_};
  Vector2 anchor = pivotAsAnchor_ ? Vector2{x_, y_} : Vector2{x_ + pivotPx.x, y_ + pivotPx.y};
  return {(p.x - anchor.x) / scaleX_ + pivotPx.x, (p.y - anchor.y) / scaleY_ + pivotPx.y};
}

Vector2 UIObject::RootToLocal(Vector2 rootPoint) const {
  // The parents are collected going up and applied going down, because each step needs the point
  // in its parent's coordinates first.
  std::vector<const UIObject*> chain;
  for (const UIObject* o = this; o; o = o->parent_) chain.push_back(o);
  Vector2 p = rootPoint;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if ((*it)->parent_) p = p - (*it)->parent_->childrenOffset();
    p = (*it)->ParentToLocal(p);
  }
  return p;
}

float UIObject::alphaInHierarchy() const {
  float a = 1;
  for (const UIObject* o = this; o; o = o->parent_) a *= o->alpha_;
  return a;
}

bool UIObject::visibleInHierarchy() const {
  for (const UIObject* o = this; o; o = o->parent_)
    if (!o->visible()) return false;
  return true;
}

void UIObject::RemoveFromParent() {
  if (parent_) parent_->RemoveChild(this);
}

bool UIObject::onStage() const {
  const UIObject* o = this;
  while (o->parent_) o = o->parent_;
  return Root::IsRoot(o);
}

bool UIObject::FireClick() {
  if (disposed_) return false;
  onClick.Call();
  return true;
}

UIObject* UIObject::HitTest(Vector2 local) {
  if (!visible() || !touchable || !HitsOwnBox()) return nullptr;
  if (local.x >= 0 && local.y >= 0 && local.x < width_ && local.y < height_) return this;
  return nullptr;
}

TextGear& UIObject::GetGearText() {
  if (!gearText) {
    gearText.emplace();
    // Starting from the current text means that applying the gear before it has a controller
    // leaves the text as it was.
    gearText->defaultValue = text();
  }
  return *gearText;
}

void UIObject::ApplyGears(const Controller* c) {
  auto follows = [c](const Controller* gc) { return c == nullptr || gc == c; };
  if (gearDisplay && follows(gearDisplay->controller))
    gearVisible_ = !gearDisplay->controller || gearDisplay->ShowsPage(gearDisplay->controller->selectedIndex());
  // Without a controller the page is -1, which falls back to the default value as long as no entry
  // has that key.
  auto page = [](const Controller* gc) { return gc ? gc->selectedIndex() : -1; };
  if (gearXY && follows(gearXY->controller)) {
    auto v = gearXY->ValueFor(page(gearXY->controller));
    SetXY(v.x, v.y);
  }
  if (gearSize && follows(gearSize->controller)) {
    auto v = gearSize->ValueFor(page(gearSize->controller));
    SetSize(v.x, v.y);
  }
  if (gearText && follows(gearText->controller)) SetText(gearText->ValueFor(page(gearText->controller)));
}

void UIObject::Dispose() {
  if (disposed_) return;
  disposed_ = true;
  Tween::Kill(this);
  onClick.Clear();
  // Keep ourselves alive until the removal has finished.
  std::shared_ptr<UIObject> keep;
  // shared_from_this throws when no shared pointer owns the object, so ownership is tested first.
  // The parent may hold the last other reference.
  if (!weak_from_this().expired()) keep = shared_from_this();
  RemoveFromParent();
}

}  // namespace Engine::UI
