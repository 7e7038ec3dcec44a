#pragma once
// A component: an object with children (looked up by name) and controllers.
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "Engine/UI/Controller.h"
#include "Engine/UI/UIObject.h"

namespace Engine::UI {

class UIComponent : public UIObject {
 public:
  UIComponent();
  ~UIComponent() override;

  int numChildren() const { return static_cast<int>(children_.size()); }
  // Throws std::out_of_range naming the index and the child count.
  UIObject* GetChildAt(int index) const;
  // The first child of that name, or none.
  UIObject* GetChild(const std::string& name) const;
  template <class T>
  T* GetChild(const std::string& name) const {
    auto* c = GetChild(name);
    return c ? dynamic_cast<T*>(c) : nullptr;
  }
  // A child of a child...: "content.txtContent".
  UIObject* GetChildByPath(const std::string& path) const;
  int GetChildIndex(const UIObject* child) const;  // -1 when not a child
  const std::vector<std::shared_ptr<UIObject>>& children() const { return children_; }

  // Adds on top (or at `index`), taking it from its previous parent. Returns the child.
  UIObject* AddChild(std::shared_ptr<UIObject> child);
  UIObject* AddChildAt(std::shared_ptr<UIObject> child, int index);
  // Detaches the child (disposing it when asked); returns the owning pointer, or none when
  // it was not a child of this component.
  std::shared_ptr<UIObject> RemoveChild(UIObject* child, bool dispose = false);
  void RemoveChildren(bool dispose = false);
  void SetChildIndex(UIObject* child, int index);

  Controller* GetController(const std::string& name) const;
  Controller* GetControllerAt(int index) const;
  int numControllers() const { return static_cast<int>(controllers_.size()); }
  // Throws std::invalid_argument when a controller of that name exists already.
  Controller* AddController(std::string name, std::vector<std::string> pageNames);
  // Makes every child follow `c` through its gears (Controller does this on selection).
  void ApplyController(const Controller& c);

  // Without an opaque box a component is hit only through its children.
  bool opaque = false;

  // The script side bound to a component built from a package (set by the binding hook).
  std::any scriptBinding;

  // Children are drawn and hit only inside the component's box; the nearest clipping
  // ancestor of an object is its clipping group (materials are copied per group).
  bool clipping = false;
  // Where the children's coordinates start inside the component (a scrolled container).
  virtual Vector2 childrenOffset() const { return {}; }

  // Sizes, children and controllers are in place after a build from a package: the
  // component's own class picks up what it needs from them.
  virtual void ConstructFromContent() {}

  UIObject* HitTest(Vector2 local) override;
  void Dispose() override;
  const char* typeName() const override { return "component"; }

 protected:
  bool HitsOwnBox() const override { return opaque; }

 private:
  std::vector<std::shared_ptr<UIObject>> children_;
  std::vector<std::unique_ptr<Controller>> controllers_;
};

}  // namespace Engine::UI
