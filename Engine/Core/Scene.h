#pragma once
// Scene objects and components.
//
// The scene owns every GameObject; a GameObject owns its components (its Transform
// first). Everyone else holds Ref<T>, a weak handle that compares equal to nullptr once
// the object is destroyed, even while other code still has the handle. Destroy runs the
// disable and destroy callbacks at once; the memory is released at the end of the frame,
// so a raw pointer taken during a frame stays valid until then.
//
// Per-frame callbacks follow the usual order: Awake and OnEnable when a component is added
// to an active object, Start before its first Update, then FixedUpdate / Update /
// LateUpdate from the frame loop, OnDisable when the object or component is switched off,
// OnDestroy once.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "Engine/Core/ProcessState.h"
#include "Engine/Core/Math.h"

namespace Engine {

class GameObject;
class Transform;
class Scene;

class Object : public std::enable_shared_from_this<Object> {
 public:
  virtual ~Object() = default;
  bool IsDestroyed() const { return destroyed_; }

 protected:
  friend class Scene;
  friend class GameObject;
  bool destroyed_ = false;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(const std::shared_ptr<T>& p) : p_(p) {}
  Ref(T* raw) {
    if (raw) p_ = std::static_pointer_cast<T>(static_cast<Object*>(raw)->shared_from_this());
  }
  template <class U>
    requires std::is_base_of_v<T, U>
  Ref(const Ref<U>& other) : p_(other.weak()) {}

  T* get() const {
    auto s = p_.lock();
    return s && !s->IsDestroyed() ? s.get() : nullptr;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  friend bool operator==(const Ref& r, std::nullptr_t) { return r.get() == nullptr; }
  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  const std::weak_ptr<T>& weak() const { return p_; }

 private:
  std::weak_ptr<T> p_;
};

class Component : public Object {
 public:
  GameObject* gameObject() const { return owner_; }
  Transform* transform() const;
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  // Enabled and its object active in the hierarchy.
  bool isActiveAndEnabled() const;

  // Copy for Instantiate; components that cannot be copied return nullptr and are left out.
  virtual std::shared_ptr<Component> Clone() const { return nullptr; }
  virtual const char* TypeName() const { return typeid(*this).name(); }

 protected:
  friend class GameObject;
  friend class Scene;
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationFocus(bool) {}
  virtual void OnApplicationPause(bool) {}
  virtual void OnApplicationQuit() {}

 private:
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableCalled_ = false;
};

// A component whose Instantiate copy is its copy constructor.
template <class Derived, class Base = Component>
class CopyableComponent : public Base {
 public:
  std::shared_ptr<Component> Clone() const override {
    return std::make_shared<Derived>(static_cast<const Derived&>(*this));
  }
};

class Transform : public Component {
 public:
  Vector3 localPosition;
  Vector3 localScale{1, 1, 1};
  Vector3 localEulerAngles;

  // World position ignoring rotation: the parents' positions and scales applied in turn.
  Vector3 position() const;
  void setPosition(Vector3 world);

  Transform* parent() const { return parent_.get(); }
  // worldPositionStays keeps the world position when re-parenting.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const;
  Transform* GetChild(int index) const;
  const std::vector<Ref<Transform>>& children() const { return children_; }
  // A child by name, or a path "a/b/c" of names below this transform.
  Transform* Find(const std::string& path) const;
  int GetSiblingIndex() const;

 private:
  friend class GameObject;
  friend class Scene;
  void Prune() const;
  Ref<Transform> parent_;
  mutable std::vector<Ref<Transform>> children_;
};

class GameObject : public Object {
 public:
  explicit GameObject(std::string name = "GameObject");
  ~GameObject() override;

  // Creates an object in the active scene (with its Transform).
  static GameObject* Create(const std::string& name = "GameObject");

  std::string name;
  std::string tag = "Untagged";
  bool CompareTag(const std::string& t) const { return tag == t; }
  int layer() const { return layer_; }
  void setLayer(int l) { layer_ = l; }

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void SetActive(bool on);

  Transform* transform() const { return transform_; }
  Scene* scene() const { return scene_; }

  template <class T, class... A>
  T* AddComponent(A&&... args) {
    auto c = std::make_shared<T>(std::forward<A>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  Component* AddComponent(std::shared_ptr<Component> c) {
    Component* raw = c.get();
    Attach(std::move(c));
    return raw;
  }

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto p = dynamic_cast<T*>(c.get()); p && !c->IsDestroyed()) return p;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto p = dynamic_cast<T*>(c.get()); p && !c->IsDestroyed()) out.push_back(p);
    return out;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

 private:
  friend class Scene;
  friend class Component;
  friend class Transform;
  void Attach(std::shared_ptr<Component> c);
  void PropagateActive(bool wasActive);

  Transform* transform_ = nullptr;
  Scene* scene_ = nullptr;
  std::vector<std::shared_ptr<Component>> components_;
  int layer_ = 0;
  bool active_ = true;
  bool dontDestroyOnLoad_ = false;
};

// The loaded scene. One is active at a time; LoadScene replaces it, keeping the objects
// marked to survive scene changes.
class Scene {
 public:
  static Scene& Active();

  const std::string& name() const { return name_; }

  GameObject* CreateObject(const std::string& name);
  // Destroys the object (with its children) or the component.
  static void Destroy(GameObject* go);
  static void Destroy(Component* c);
  static void DontDestroyOnLoad(GameObject* go);

  // A copy of the object and its children, with every component that can be copied; named
  // after the original with " (Clone)" appended, as its parent's child when given.
  static GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);

  // Replaces the active scene: every object not marked to survive is destroyed.
  static void LoadScene(const std::string& name);

  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto& go : objects_) {
      if (go->IsDestroyed() || (!includeInactive && !go->activeInHierarchy())) continue;
      for (auto& c : go->components_)
        if (auto p = dynamic_cast<T*>(c.get()); p && !c->IsDestroyed()) out.push_back(p);
    }
    return out;
  }
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    auto all = FindObjectsOfType<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
  }
  // The first active object with this name.
  GameObject* Find(const std::string& name) const;
  std::vector<GameObject*> RootObjects() const;
  std::size_t ObjectCount() const;

  // Frame loop entry points.
  void FixedUpdate();
  void Update();
  void LateUpdate();
  void Sweep();  // releases destroyed objects
  void BroadcastFocus(bool f);
  void BroadcastPause(bool p);
  void BroadcastQuit();

 private:
  template <class Fn>
  void ForEachLive(Fn fn);
  void DestroyTree(GameObject* go);

  std::string name_ = "Main";
  std::vector<std::shared_ptr<GameObject>> objects_;

 private:
  // Back to what a fresh process has; run by Engine::ResetProcessState.
  void ResetState();
  static const Engine::ProcessStateReset processReset_;
};

// Defined after the class: the reset reaches members that its own body could not yet see.
inline const Engine::ProcessStateReset Scene::processReset_{
    "Scene", Engine::ResetStage::EngineObjects, [] { Active().ResetState(); }};

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  std::function<void(const GameObject*)> walk = [&](const GameObject* go) {
    if (!includeInactive && !go->activeInHierarchy()) return;
    for (auto* c : go->GetComponents<T>()) out.push_back(c);
    for (auto& child : go->transform()->children())
      if (child) walk(child->gameObject());
  };
  walk(this);
  return out;
}

// The project's layer table: number to name, 32 layers.
class LayerMask {
 public:
  static int NameToLayer(const std::string& name);  // -1 when unknown
  static std::string LayerToName(int layer);
  static void SetLayerName(int layer, const std::string& name);
  static int GetMask(const std::string& name) { int l = NameToLayer(name); return l < 0 ? 0 : 1 << l; }
};

}  // namespace Engine
