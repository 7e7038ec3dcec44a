#pragma once
// The base of everything in the UI tree.
//
// Coordinates are pixels of the UI root, y growing downwards. An object's (x, y) is the
// top-left corner of its box in its parent, or, when `pivotAsAnchor` is set, the position
// of its pivot; the pivot (fractions of the size) is also the centre of scaling.
//
// Ownership: a component owns its children (shared pointers); everyone else holds raw
// pointers while the tree holds the object, or a shared pointer (shared_from_this) to
// keep it past its removal. Dispose detaches the object, ends its tweens and marks it
// disposed; its memory goes with the last shared pointer.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Engine/Core/Math.h"
#include "Engine/UI/DisplayObject.h"
#include "Engine/UI/Events.h"

namespace Engine::UI {

class UIComponent;
class Controller;

// Visibility per page of a controller: shown only on the listed pages.
struct DisplayGear {
  Controller* controller = nullptr;
  std::vector<int> pages;
  bool ShowsPage(int page) const;
};

// A property value per page of a controller, `defaultValue` on the other pages (and when
// there is no controller).
template <class T>
struct ValueGear {
  Controller* controller = nullptr;
  T defaultValue{};
  std::map<int, T> pages;
  const T& ValueFor(int page) const {
    auto it = pages.find(page);
    return it == pages.end() ? defaultValue : it->second;
  }
};
using TextGear = ValueGear<std::string>;

// Where an object built from a package came from.
struct SourceItem {
  std::string packageName, packageId, itemName, itemId;
};

class UIObject : public std::enable_shared_from_this<UIObject> {
 public:
  UIObject();
  virtual ~UIObject();
  UIObject(const UIObject&) = delete;
  UIObject& operator=(const UIObject&) = delete;

  std::string name;
  // Free data for the object's users; packages may preset it (their "data" member).
  nlohmann::json data;

  // ---- geometry ----
  float x() const { return x_; }
  float y() const { return y_; }
  Vector2 xy() const { return {x_, y_}; }
  void SetXY(float x, float y);
  float width() const { return width_; }
  float height() const { return height_; }
  Vector2 size() const { return {width_, height_}; }
  void SetSize(float width, float height);
  Vector2 pivot() const { return pivot_; }
  bool pivotAsAnchor() const { return pivotAsAnchor_; }
  void SetPivot(float px, float py, bool asAnchor = false);
  float scaleX() const { return scaleX_; }
  float scaleY() const { return scaleY_; }
  void SetScale(float sx, float sy);

  // A point of this object's box in the coordinates of the UI root, and back.
  Vector2 LocalToRoot(Vector2 local) const;
  Vector2 RootToLocal(Vector2 rootPoint) const;
  // A point of this object's box in screen pixels (the root's coordinates times the content
  // scale factor), and back.
  Vector2 LocalToGlobal(Vector2 local) const;
  Vector2 GlobalToLocal(Vector2 screenPoint) const;
  // The point in the parent's coordinates, and back.
  Vector2 LocalToParent(Vector2 local) const;
  Vector2 ParentToLocal(Vector2 inParent) const;

  // ---- look and input ----
  float alpha() const { return alpha_; }
  void SetAlpha(float a);
  // The product of the alphas up to the root.
  float alphaInHierarchy() const;
  // The object's own switch; a display gear can hide it too (both must allow it).
  bool visible() const { return visible_ && gearVisible_; }
  void SetVisible(bool v) { visible_ = v; }
  bool visibleInHierarchy() const;
  // Untouchable objects (and everything inside them) never receive clicks.
  bool touchable = true;

  UIComponent* parent() const { return parent_; }
  void RemoveFromParent();
  // Attached, through its parents, to the UI root.
  bool onStage() const;

  // The text the object shows: a text field's text, a button's or label's title; the
  // empty text for objects without one (SetText is ignored by them).
  virtual std::string text() const { return {}; }
  virtual void SetText(const std::string&) {}

  EventListener onClick;
  // A click on the object as the user's press would give it: buttons change their
  // selection first, then the click handlers run. Disposed objects ignore it (false).
  virtual bool FireClick();

  // The object itself when the point (in its own coordinates) lies inside it and it takes
  // input, or the child that does; none otherwise.
  virtual UIObject* HitTest(Vector2 local);

  // ---- gears ----
  std::optional<DisplayGear> gearDisplay;
  std::optional<ValueGear<Vector2>> gearXY;
  std::optional<ValueGear<Vector2>> gearSize;
  std::optional<TextGear> gearText;
  // The text gear, created (without a controller, default value = the current text) when missing.
  TextGear& GetGearText();
  // Applies every gear of this object bound to `c` (all gears when c is null).
  void ApplyGears(const Controller* c = nullptr);

  // What draws the object (its graphics and painting mode).
  DisplayObject& displayObject() { return display_; }
  const DisplayObject& displayObject() const { return display_; }

  // Unique for the process, never 0.
  std::uint32_t id() const { return id_; }

  // ---- lifetime ----
  virtual void Dispose();
  bool isDisposed() const { return disposed_; }

  const std::optional<SourceItem>& sourceItem() const { return source_; }
  void SetSourceItem(SourceItem s) { source_ = std::move(s); }

  virtual const char* typeName() const { return "object"; }

  template <class T>
  T* As() {
    return dynamic_cast<T*>(this);
  }
  template <class T>
  const T* As() const {
    return dynamic_cast<const T*>(this);
  }

  // Asks the drawing to rebuild what it batched for this object (after its material or
  // mesh was changed behind the toolkit's back). The count tells a drawer that caches.
  void InvalidateBatchingState() { ++batchingVersion_; }
  std::uint64_t batchingVersion() const { return batchingVersion_; }

 protected:
  friend class UIComponent;
  virtual void OnSizeChanged() {}
  // Whether the object's own box takes input (components: only when opaque).
  virtual bool HitsOwnBox() const { return true; }

 private:
  std::uint64_t batchingVersion_ = 0;
  std::uint32_t id_;
  DisplayObject display_;
  float x_ = 0, y_ = 0, width_ = 0, height_ = 0;
  Vector2 pivot_{};
  bool pivotAsAnchor_ = false;
  float scaleX_ = 1, scaleY_ = 1;
  float alpha_ = 1;
  bool visible_ = true;
  bool gearVisible_ = true;
  bool disposed_ = false;
  UIComponent* parent_ = nullptr;
  std::optional<SourceItem> source_;
};

}  // namespace Engine::UI
