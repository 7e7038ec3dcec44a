// T7Framework.ForScript.Physics4Script.Raycast(ray, distance, mask) -> hit, hitInfo (nil
// when nothing was hit): the out parameter comes back as the second result.
#include <optional>
#include <tuple>

#include "Engine/Lua/Class.h"
#include "T7Framework/ForScript/Physics4Script.h"

namespace T7Framework::ForScript {
namespace {

void BindPhysics4Script(lua_State* L) {
  Engine::Lua::StaticClass(L, "T7Framework.ForScript.Physics4Script")
      .Static("Raycast", [](Engine::Ray ray, std::int32_t distance, std::int32_t mask) {
        Engine::RaycastHit hit;
        bool found = Physics4Script::Raycast(ray, distance, hit, mask);
        return std::make_tuple(found, found ? std::optional<Engine::RaycastHit>(hit) : std::nullopt);
      },
          "(ray, distance, mask) -- returns `hit, hitInfo`: whether a collider on a layer of `mask` lies within "
          "`distance` (an integer), and the nearest `Engine.RaycastHit` (nil without a hit)");
}

const Engine::Lua::AutoBind g_bind("Physics4Script", &BindPhysics4Script);

}  // namespace
}  // namespace T7Framework::ForScript
