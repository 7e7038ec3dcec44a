/*
 * Holds a component's children in drawing order, together with its controllers, and keeps each
 * child's parent pointer in step with the list. Additions go through AddChildAt, which first takes
 * the child out of its old parent with RemoveChild. Hit testing walks the list backwards and
 * converts the point into each child's coordinates. Loops that may run foreign code work on a
 * copied or moved-out list, so the component can change meanwhile. Disposal goes down through the
 * children first and ends with the base class, which detaches the component itself.
 */
#include "Engine/UI/UIComponent.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "Engine/UI/Package.h"

namespace Engine::UI {

UIComponent::UIComponent() = default;
UIComponent::~UIComponent() = default;

UIObject* UIComponent::GetChildAt(int index) const {
  if (index < 0 || index >= numChildren())
    throw std::out_of_range(fmt::format("child index {} is out of range ({} children in \"{}\")", index,
                                        numChildren(), name));
  return children_[static_cast<std::size_t>(index)].get();
}

UIObject* UIComponent::GetChild(const std::string& childName) const {
  for (auto& c : children_)
    if (c->name == childName) return c.get();
  return nullptr;
}

// Walks one name per step: "content.txtContent" finds "content" here, then "txtContent" inside it.
// If a name before the last belongs to something that is not a component, the cast gives null and
// the next step returns none. An empty path looks for a child whose name is empty.
UIObject* UIComponent::GetChildByPath(const std::string& path) const {
  const UIComponent* at = this;
  UIObject* found = nullptr;
  std::size_t start = 0;
  while (start <= path.size()) {
    auto dot = path.find('.', start);
    std::string part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (!at) return nullptr;
    found = at->GetChild(part);
    if (!found) return nullptr;
    if (dot == std::string::npos) break;
    at = dynamic_cast<const UIComponent*>(found);
    start = dot + 1;
  }
  return found;
}

int UIComponent::GetChildIndex(const UIObject* child) const {
  for (std::size_t i = 0; i < children_.size(); ++i)
    if (children_[i].get() == child) return static_cast<int>(i);
  return -1;
}

UIObject* UIComponent::AddChild(std::shared_ptr<UIObject> child) { return AddChildAt(std::move(child), numChildren()); }

// Every check throws before anything is changed, so a refused child stays where it was. The
// ancestor check keeps the tree free of cycles, which would make the walks up the parents endless.
UIObject* UIComponent::AddChildAt(std::shared_ptr<UIObject> child, int index) {
  if (!child) throw std::invalid_argument(fmt::format("\"{}\": cannot add a null child", name));
  if (child.get() == this) throw std::invalid_argument(fmt::format("\"{}\": cannot add a component to itself", name));
  for (const UIObject* o = this; o; o = o->parent())
    if (o == child.get())
      throw std::invalid_argument(fmt::format("\"{}\": cannot add its own ancestor \"{}\"", name, child->name));
  if (child->isDisposed()) throw std::invalid_argument(fmt::format("\"{}\": child \"{}\" is disposed", name, child->name));
  if (child->parent_ == this) {
    SetChildIndex(child.get(), index);
    return child.get();
  }
  // The shared pointer in `child` keeps the object alive while its old parent lets go of it.
  if (child->parent_) child->parent_->RemoveChild(child.get());
  // Out-of-range positions are pulled in: with 4 children, -3 inserts at the bottom and 99 on top.
  index = std::clamp(index, 0, numChildren());
  child->parent_ = this;
  UIObject* raw = child.get();
  children_.insert(children_.begin() + index, std::move(child));
  return raw;
}

std::shared_ptr<UIObject> UIComponent::RemoveChild(UIObject* child, bool dispose) {
  auto it = std::find_if(children_.begin(), children_.end(), [child](auto& c) { return c.get() == child; });
  if (it == children_.end()) return nullptr;
  std::shared_ptr<UIObject> owned = std::move(*it);
  children_.erase(it);
  // Cleared before Dispose, whose own RemoveFromParent then has nothing left to do.
  owned->parent_ = nullptr;
  if (dispose) owned->Dispose();
  return owned;
}

void UIComponent::RemoveChildren(bool dispose) {
  // The list is emptied before any child is disposed, so code that runs during disposal sees a
  // component without children and cannot disturb this loop.
  auto all = std::move(children_);
  children_.clear();
  for (auto& c : all) {
    c->parent_ = nullptr;
    if (dispose) c->Dispose();
  }
}

// The index counts positions after the child was taken out: moving A to 2 in A, B, C, D gives B,
// C, A, D. An object that is not a child is ignored.
void UIComponent::SetChildIndex(UIObject* child, int index) {
  int from = GetChildIndex(child);
  if (from < 0) return;
  auto owned = std::move(children_[static_cast<std::size_t>(from)]);
  children_.erase(children_.begin() + from);
  index = std::clamp(index, 0, numChildren());
  children_.insert(children_.begin() + index, std::move(owned));
}

Controller* UIComponent::GetController(const std::string& controllerName) const {
  for (auto& c : controllers_)
    if (c->name() == controllerName) return c.get();
  return nullptr;
}

Controller* UIComponent::GetControllerAt(int index) const {
  if (index < 0 || index >= numControllers())
    throw std::out_of_range(fmt::format("controller index {} is out of range ({} controllers in \"{}\")", index,
                                        numControllers(), name));
  return controllers_[static_cast<std::size_t>(index)].get();
}

Controller* UIComponent::AddController(std::string controllerName, std::vector<std::string> pageNames) {
  if (GetController(controllerName))
    throw std::invalid_argument(fmt::format("\"{}\" already has a controller \"{}\"", name, controllerName));
  auto c = std::make_unique<Controller>(std::move(controllerName), std::move(pageNames));
  c->parent_ = this;
  controllers_.push_back(std::move(c));
  return controllers_.back().get();
}

void UIComponent::ApplyController(const Controller& c) {
  // Gears can set texts and sizes, which are virtual calls; the copy keeps the loop valid and the
  // children alive if those change the list.
  auto snapshot = children_;
  for (auto& child : snapshot) child->ApplyGears(&c);
}

UIObject* UIComponent::HitTest(Vector2 local) {
  if (!visible() || !touchable) return nullptr;
  // The right and bottom edges lie outside: a box 100 wide takes x from 0 up to, but not
  // including, 100. Without clipping, children beyond the box can still be hit.
  if (clipping && (local.x < 0 || local.y < 0 || local.x >= width() || local.y >= height())) return nullptr;
  Vector2 inContent = local - childrenOffset();
  // Topmost first: the last child is drawn last.
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    UIObject* c = it->get();
    // ParentToLocal divides by the scale, so a child scaled to nothing must be skipped first.
    if (c->scaleX() == 0 || c->scaleY() == 0) continue;
    if (auto* hit = c->HitTest(c->ParentToLocal(inContent))) return hit;
  }
  return UIObject::HitTest(local);
}

void UIComponent::Dispose() {
  if (isDisposed()) return;
  // Raised first, while the children and controllers are still in place for whoever listens.
  if (sourceItem()) Package::RaiseDisposed(this);
  for (auto& c : controllers_) c->onChanged.Clear();
  auto all = std::move(children_);
  children_.clear();
  for (auto& c : all) {
    c->parent_ = nullptr;
    c->Dispose();
  }
  UIObject::Dispose();
}

}  // namespace Engine::UI
