// What a ray cast gives the scripts: Engine.Vector3, Engine.Ray, Engine.RaycastHit and the
// scene object that was hit, Engine.GameObject.
#include <memory>
#include <optional>
#include <stdexcept>

#include "Engine/Lua/Class.h"
#include "Engine/Physics/Physics.h"

namespace Engine {
namespace {

// Scripts share scene objects, so a destroyed one stays readable memory; using it is an error.
GameObject& Alive(GameObject& go) {
  // Handing the same reference back lets a setter check and write in one expression, as in
  // Alive(go).name = n; the throw happens before the object is changed.
  if (go.IsDestroyed()) throw std::runtime_error("the GameObject '" + go.name + "' was destroyed");
  return go;
}

// Gives a script shared ownership, so its handle keeps the object's memory alive. A non-null
// object must already be owned by a shared_ptr, or shared_from_this throws std::bad_weak_ptr.
std::shared_ptr<GameObject> Shared(GameObject* go) {
  return go ? std::static_pointer_cast<GameObject>(go->shared_from_this()) : nullptr;
}

void BindPhysics(lua_State* L) {
  using Lua::Class;
  Class<Vector3>(L, "Engine.Vector3")
      .Factory([](std::optional<float> x, std::optional<float> y, std::optional<float> z) {
        return Vector3{x.value_or(0), y.value_or(0), z.value_or(0)};
      }, "(x?, y?, z?) -- missing parts are 0; a copy per push")
      .Property("x", &Vector3::x, "first component")
      .Property("y", &Vector3::y, "second component (up)")
      .Property("z", &Vector3::z, "third component")
      .Property("magnitude", &Vector3::magnitude, "the length");

  // The unit length comes from Ray's constructor. The direction is bound through a getter that
  // returns a copy, because IntersectRay relies on that length and a script writing a component
  // could break it.
  Class<Ray>(L, "Engine.Ray")
      .Factory([](Vector3 origin, Vector3 direction) { return Ray(origin, direction); },
          "(origin, direction) -- two `Engine.Vector3`; the direction is normalised")
      .Property("origin", &Ray::origin, "where the ray starts")
      .Property("direction", [](Ray& r) { return r.direction; }, "unit length (zero for a zero direction)")
      .Method("GetPoint", &Ray::GetPoint, "(distance) -- an `Engine.Vector3`");

  // The getters work on the object directly, so a script can still read a destroyed one, while the
  // setters and SetActive pass through Alive and throw. Objects reach the script through Shared,
  // so a handle is an owner and not a bare pointer.
  Class<GameObject>(L, "Engine.GameObject")
      .Factory([](std::optional<std::string> name) { return Shared(GameObject::Create(name.value_or("GameObject"))); },
          "(name?) -- a new object in the active scene (default name \"GameObject\")")
      .Property(
          "name", [](GameObject& go) { return go.name; }, [](GameObject& go, std::string n) { Alive(go).name = n; },
          "its name")
      .Property(
          "tag", [](GameObject& go) { return go.tag; }, [](GameObject& go, std::string t) { Alive(go).tag = t; },
          "its tag")
      .Property(
          "layer", [](GameObject& go) { return go.layer(); }, [](GameObject& go, int l) { Alive(go).setLayer(l); },
          "its layer number")
      .Property("activeSelf", &GameObject::activeSelf, "the object's own switch (its parents may still be off)")
      .Property("destroyed", &GameObject::IsDestroyed, "setting anything on a destroyed object is an error")
      .Method("SetActive", [](GameObject& go, bool on) { Alive(go).SetActive(on); },
              "(on) -- switches the object on or off")
      .Static("Destroy", [](GameObject& go) { Scene::Destroy(&go); },
          "(go) -- destroys the object and its children; the script keeps a readable husk (`destroyed` is true)");

  // These getters return copies, so changing a returned point leaves the hit as it was. The object
  // is looked up again at each read, and a null result passes through Shared as a null pointer.
  Class<RaycastHit>(L, "Engine.RaycastHit")
      .Property("point", [](RaycastHit& h) { return h.point; }, "where the ray entered the collider")
      .Property("normal", [](RaycastHit& h) { return h.normal; }, "outward normal of the surface entered")
      .Property("distance", [](RaycastHit& h) { return h.distance; }, "from the ray origin")
      .Property("gameObject", [](RaycastHit& h) { return Shared(h.gameObject()); },
          "the `Engine.GameObject` hit; nil once destroyed");
}

// Constructed during static initialisation, which is what hands BindPhysics over without a call
// from elsewhere in this file. The object file must be linked into the program for that to happen.
const Lua::AutoBind g_bind("Physics", &BindPhysics);

}  // namespace
}  // namespace Engine
