/*
 * Runs the object tree, the life cycle of components and the frame passes over them. The scene
 * owns its objects through shared pointers and each object owns its components, while parents and
 * children hold Refs to one another. Destroying something calls its hooks and marks it; Sweep
 * later releases the marked ones. The flags awoken_, enableCalled_ and started_ on a component
 * keep Awake and Start to one call and pair OnEnable with OnDisable, whether the change came from
 * the component, its object or an ancestor.
 */
#include "Engine/Core/Scene.h"

#include <array>

#include "Engine/Core/Log.h"

namespace Engine {

// ---- Component ----

Transform* Component::transform() const { return owner_ ? owner_->transform() : nullptr; }

const std::string& Component::name() const {
  // The function returns a reference, so a component without an owner needs a string that outlives
  // the call.
  static const std::string none;
  return owner_ ? owner_->name : none;
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && owner_ && owner_->activeInHierarchy();
}

// Hooks follow the effective state, not the flag: under an inactive object only the flag changes,
// and PropagateActive calls the hooks when the object becomes active.
void Component::setEnabled(bool on) {
  if (enabled_ == on || destroyed_) return;
  bool wasLive = isActiveAndEnabled();
  enabled_ = on;
  bool live = isActiveAndEnabled();
  if (!wasLive && live) {
    // A component that was disabled when attached has not been awoken yet, so its first enabling
    // does it here.
    if (!awoken_) {
      awoken_ = true;
      Awake();
    }
    enableCalled_ = true;
    OnEnable();
  } else if (wasLive && !live && enableCalled_) {
    enableCalled_ = false;
    OnDisable();
  }
}

// ---- Transform ----

void Transform::Prune() const {
  std::erase_if(children_, [](const Ref<Transform>& r) { return !r; });
}

// Climbs to the root, applying each ancestor's scale and then its offset. Local (1, 0, 0) under a
// parent at (10, 0, 0) with scale 2 gives (12, 0, 0). Rotation is not applied.
Vector3 Transform::position() const {
  Vector3 p = localPosition;
  for (Transform* t = parent(); t; t = t->parent()) p = Scale(p, t->localScale) + t->localPosition;
  return p;
}

// Inverse of position(): for world x 12 under that parent, (12 - 10) / 2 gives local x 1.
void Transform::setPosition(Vector3 world) {
  Transform* p = parent();
  if (!p) {
    localPosition = world;
    return;
  }
  Vector3 base = p->position();
  Vector3 scale{1, 1, 1};
  for (Transform* t = p; t; t = t->parent()) scale = Scale(scale, t->localScale);
  // On an axis scaled to 0 no local value can reach the target, so it becomes 0 instead of
  // infinity or NaN.
  auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
  localPosition = {div(world.x - base.x, scale.x), div(world.y - base.y, scale.y), div(world.z - base.z, scale.z)};
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  // Checked before anything is changed, since a cycle would make the parent walks endless.
  for (Transform* t = newParent; t; t = t->parent())
    if (t == this) throw std::invalid_argument("a transform cannot become a child of itself or of its descendants");
  // The active state and world position must be read under the old parent, before the links
  // change.
  bool wasActive = gameObject()->activeInHierarchy();
  Vector3 world = position();
  if (Transform* old = parent()) {
    std::erase_if(old->children_, [this](const Ref<Transform>& r) { return r.get() == this || !r; });
  }
  parent_ = Ref<Transform>(newParent);
  if (newParent) newParent->children_.push_back(Ref<Transform>(this));
  if (worldPositionStays) setPosition(world);
  // Moving between an active and an inactive parent enables or disables the whole subtree.
  gameObject()->PropagateActive(wasActive);
}

int Transform::childCount() const {
  Prune();
  return static_cast<int>(children_.size());
}

Transform* Transform::GetChild(int index) const {
  // Pruning first makes indexes count live children only, in step with childCount.
  Prune();
  if (index < 0 || index >= static_cast<int>(children_.size()))
    throw std::out_of_range("child index " + std::to_string(index) + " out of range");
  return children_[index].get();
}

// Follows names separated by slashes, so "a/b" is child b of child a. The first child of that name
// wins at each step, inactive ones included, and a missing step gives null.
Transform* Transform::Find(const std::string& path) const {
  const Transform* cur = this;
  std::size_t start = 0;
  while (cur && start <= path.size()) {
    auto slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const Transform* next = nullptr;
    for (auto& c : cur->children_)
      if (c && c->gameObject()->name == part) {
        next = c.get();
        break;
      }
    cur = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<Transform*>(cur);
}

// A root gives 0, the same as a first child.
int Transform::GetSiblingIndex() const {
  Transform* p = parent();
  if (!p) return 0;
  p->Prune();
  for (std::size_t i = 0; i < p->children_.size(); ++i)
    if (p->children_[i].get() == this) return static_cast<int>(i);
  return 0;
}

// ---- GameObject ----

GameObject::GameObject(std::string n) : name(std::move(n)) {}
GameObject::~GameObject() = default;

GameObject* GameObject::Create(const std::string& n) { return Scene::Active().CreateObject(n); }

// True only if this object and all its ancestors have their own flag set.
bool GameObject::activeInHierarchy() const {
  if (destroyed_ || !active_) return false;
  Transform* p = transform_ ? transform_->parent() : nullptr;
  return p ? p->gameObject()->activeInHierarchy() : true;
}

void GameObject::Attach(std::shared_ptr<Component> c) {
  // Set before any hook runs, because Awake may reach the object through the owner.
  c->owner_ = this;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  if (auto* t = dynamic_cast<Transform*>(raw); t && !transform_) transform_ = t;
  if (activeInHierarchy() && raw->enabled_) {
    raw->awoken_ = true;
    raw->Awake();
    // Awake may have destroyed or disabled the component or its object, so the state is tested
    // again before OnEnable.
    if (!raw->destroyed_ && raw->isActiveAndEnabled()) {
      raw->enableCalled_ = true;
      raw->OnEnable();
    }
  }
}

// The caller passes the effective state from before its change; comparing it with the present one
// decides whether hooks run at all.
void GameObject::PropagateActive(bool wasActive) {
  bool now = activeInHierarchy();
  if (now != wasActive) {
    // Iterates over a copy, since a hook may add components and so reallocate the original vector.
    for (auto& c : std::vector(components_)) {
      if (c->destroyed_ || !c->enabled_) continue;
      if (now) {
        if (!c->awoken_) {
          c->awoken_ = true;
          c->Awake();
        }
        if (!c->enableCalled_) {
          c->enableCalled_ = true;
          c->OnEnable();
        }
      } else if (c->enableCalled_) {
        c->enableCalled_ = false;
        c->OnDisable();
      }
    }
  }
  // Children follow only if their own effective state changed, which depends on ours.
  if (transform_) {
    for (auto& child : std::vector(transform_->children_)) {
      if (!child) continue;
      GameObject* go = child->gameObject();
      // The child's earlier effective state is ours combined with its own flag. A child that was
      // switched off itself therefore had false, still has false, and gets no hooks when we
      // change.
      go->PropagateActive(wasActive && go->active_);
    }
  }
}

// Under an inactive ancestor this only stores the flag; the hooks come once the ancestor is
// active.
void GameObject::SetActive(bool on) {
  if (active_ == on) return;
  bool was = activeInHierarchy();
  active_ = on;
  PropagateActive(was);
}

// ---- Scene ----

Scene& Scene::Active() {
  static Scene scene;
  return scene;
}

GameObject* Scene::CreateObject(const std::string& n) {
  auto go = std::make_shared<GameObject>(n);
  go->scene_ = this;
  objects_.push_back(go);
  // The Transform is attached first, as much of this file uses transform_ without a null test.
  go->AddComponent<Transform>();
  return go.get();
}

// Children go before their parent, and each component gets OnDisable before OnDestroy. One that
// was never awoken gets no OnDestroy.
void Scene::DestroyTree(GameObject* go) {
  if (!go || go->destroyed_) return;
  if (go->transform_)
    for (auto& child : std::vector(go->transform_->children_))
      if (child) DestroyTree(child->gameObject());
  for (auto& c : std::vector(go->components_)) {
    if (c->destroyed_) continue;
    if (c->enableCalled_) {
      c->enableCalled_ = false;
      c->OnDisable();
    }
    if (c->awoken_) c->OnDestroy();
    c->destroyed_ = true;
  }
  go->destroyed_ = true;
}

void Scene::Destroy(GameObject* go) {
  if (!go || go->destroyed_) return;
  Transform* parent = go->transform_ ? go->transform_->parent() : nullptr;
  Active().DestroyTree(go);
  // Only the top object's parent outlives the call, so only its child list needs clearing.
  if (parent) parent->Prune();
}

void Scene::Destroy(Component* c) {
  if (!c || c->destroyed_) return;
  // An object cannot do without its Transform, so destroying that destroys the whole object.
  if (dynamic_cast<Transform*>(c)) {
    Destroy(c->gameObject());
    return;
  }
  if (c->enableCalled_) {
    c->enableCalled_ = false;
    c->OnDisable();
  }
  if (c->awoken_) c->OnDestroy();
  c->destroyed_ = true;
}

void Scene::DontDestroyOnLoad(GameObject* go) {
  if (!go) return;
  // Only roots survive on their own; a child goes along with its root.
  while (go->transform_ && go->transform_->parent()) go = go->transform_->parent()->gameObject();
  go->dontDestroyOnLoad_ = true;
}

// Works in two passes: the tree is copied inactive, then the flags are restored and the root is
// switched on once. The root is named "X (Clone)" and children keep their names. An inactive
// original, such as a template from LoadPrefab, gives an inactive copy whose hooks wait for
// SetActive(true).
GameObject* Scene::Instantiate(const GameObject* original, Transform* parent) {
  if (!original || original->destroyed_) throw std::invalid_argument("Instantiate: the original object is null");
  std::function<GameObject*(const GameObject*, Transform*, const std::string&)> copy =
      [&](const GameObject* src, Transform* into, const std::string& nm) {
        GameObject* go = Active().CreateObject(nm);
        go->tag = src->tag;
        go->layer_ = src->layer_;
        // Build inactive so that the copies wake up with their children already in place.
        go->active_ = false;
        go->transform_->localPosition = src->transform_->localPosition;
        go->transform_->localScale = src->transform_->localScale;
        go->transform_->localEulerAngles = src->transform_->localEulerAngles;
        if (into) go->transform_->SetParent(into, false);
        for (auto& c : src->components_) {
          // CreateObject already gave the copy a Transform, whose values were set above.
          if (c->destroyed_ || c.get() == src->transform_) continue;
          if (auto clone = c->Clone()) {
            clone->owner_ = nullptr;
            // The clone starts its own life cycle; flags carried over from the source would
            // suppress its Awake and Start.
            clone->awoken_ = clone->started_ = clone->enableCalled_ = false;
            clone->destroyed_ = false;
            go->Attach(std::move(clone));
          }
        }
        for (auto& child : src->transform_->children_)
          if (child) copy(child->gameObject(), go->transform_, child->gameObject()->name);
        return go;
      };
  GameObject* root = copy(original, parent, original->name + " (Clone)");
  std::function<void(GameObject*, const GameObject*)> activate = [&](GameObject* go, const GameObject* src) {
    // Copies were made in the order of the source's live children, so equal indexes name matching
    // objects.
    for (int i = 0; i < go->transform_->childCount(); ++i)
      activate(go->transform_->GetChild(i)->gameObject(), src->transform_->GetChild(i)->gameObject());
    go->active_ = src->active_;
  };
  activate(root, original);
  // Children first set their own flag; now wake everything that is live, top down.
  root->active_ = false;
  // The root's flag was cleared just before so that this call sees a real change and wakes the
  // tree.
  root->SetActive(original->active_);
  return root;
}

void Scene::LoadScene(const std::string& n) {
  Scene& s = Active();
  // Works on a copy, because OnDestroy hooks may create objects while the loop runs.
  for (auto& go : std::vector(s.objects_)) {
    if (go->destroyed_) continue;
    bool root = !go->transform_ || !go->transform_->parent();
    // Children are skipped here: they go or stay with their root.
    if (root && !go->dontDestroyOnLoad_) Destroy(go.get());
  }
  s.name_ = n;
  s.Sweep();
}

// Skips inactive objects; among equal names the one created first wins.
GameObject* Scene::Find(const std::string& n) const {
  for (auto& go : objects_)
    if (!go->destroyed_ && go->activeInHierarchy() && go->name == n) return go.get();
  return nullptr;
}

std::vector<GameObject*> Scene::RootObjects() const {
  std::vector<GameObject*> out;
  for (auto& go : objects_)
    if (!go->destroyed_ && !go->transform_->parent()) out.push_back(go.get());
  return out;
}

std::size_t Scene::ObjectCount() const {
  std::size_t n = 0;
  for (auto& go : objects_) n += go->destroyed_ ? 0 : 1;
  return n;
}

template <class Fn>
void Scene::ForEachLive(Fn fn) {
  // Objects created during the pass wait for the next frame.
  std::size_t count = objects_.size();
  // Loops by index because a callback that creates objects may reallocate the vector.
  for (std::size_t i = 0; i < count; ++i) {
    GameObject* go = objects_[i].get();
    if (go->destroyed_ || !go->activeInHierarchy()) continue;
    std::size_t nc = go->components_.size();
    for (std::size_t k = 0; k < nc && k < go->components_.size(); ++k) {
      Component* c = go->components_[k].get();
      // Tested for each component, since an earlier one may have destroyed it or switched the
      // object off.
      if (c->destroyed_ || !c->enabled_ || !go->activeInHierarchy()) continue;
      try {
        fn(c);
      } catch (const std::exception& e) {
        // One failing component must not stop the frame for the others.
        Debug::LogException(e);
      }
    }
  }
}

void Scene::FixedUpdate() {
  ForEachLive([](Component* c) {
    // A component gets no FixedUpdate until a first Update pass has started it.
    if (c->started_) c->FixedUpdate();
  });
}

void Scene::Update() {
  ForEachLive([](Component* c) {
    if (!c->started_) {
      // Set before the call, so a Start that throws is not repeated and Update follows in the next
      // frame.
      c->started_ = true;
      c->Start();
      // Start may have destroyed or disabled the component, which then gets no Update.
      if (c->destroyed_ || !c->isActiveAndEnabled()) return;
    }
    c->Update();
  });
}

void Scene::LateUpdate() {
  ForEachLive([](Component* c) {
    if (c->started_) c->LateUpdate();
  });
}

void Scene::Sweep() {
  std::erase_if(objects_, [](const std::shared_ptr<GameObject>& go) { return go->destroyed_; });
  // Components destroyed singly stay in their live object until this point.
  for (auto& go : objects_)
    std::erase_if(go->components_, [](const std::shared_ptr<Component>& c) { return c->destroyed_; });
}

void Scene::BroadcastFocus(bool f) {
  ForEachLive([f](Component* c) { c->OnApplicationFocus(f); });
}
void Scene::BroadcastPause(bool p) {
  ForEachLive([p](Component* c) { c->OnApplicationPause(p); });
}
void Scene::BroadcastQuit() {
  ForEachLive([](Component* c) { c->OnApplicationQuit(); });
}

void Scene::ResetState() {
  // Takes objects marked by DontDestroyOnLoad too, unlike LoadScene.
  for (auto& go : std::vector(objects_)) Destroy(go.get());
  Sweep();
  name_ = "Main";
}

// ---- Layers ----

namespace {
std::array<std::string, 32>& LayerNames() {
  // The project's layer table: the engine's built-in layers and the game's own.
  static std::array<std::string, 32> names = [] {
    std::array<std::string, 32> n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    n[8] = "Ground";
    n[9] = "HIDDEN_LAYER";
    return n;
  }();
  return names;
}
}  // namespace

int LayerMask::NameToLayer(const std::string& n) {
  auto& names = LayerNames();
  for (int i = 0; i < 32; ++i)
    if (!names[i].empty() && names[i] == n) return i;
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  // Out of range reads like an unnamed layer, whereas SetLayerName throws.
  if (layer < 0 || layer >= 32) return {};
  return LayerNames()[layer];
}

void LayerMask::SetLayerName(int layer, const std::string& n) {
  if (layer < 0 || layer >= 32) throw std::out_of_range("layer " + std::to_string(layer) + " out of range 0..31");
  LayerNames()[layer] = n;
}

}  // namespace Engine
