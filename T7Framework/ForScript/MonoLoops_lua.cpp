// T7Framework.ForScript.MonoLoops.Attach([gameObject]): the scripts attach the frame-loop
// component once their "loops" table is defined (to a new object "MonoLoops" when no object
// is given); `bound` tells whether it found "loops" then.
#include <memory>
#include <stdexcept>

#include "Engine/Lua/Class.h"
#include "T7Framework/ForScript/MonoLoops.h"

namespace T7Framework::ForScript {
namespace {

void BindMonoLoops(lua_State* L) {
  Engine::Lua::Class<MonoLoops>(L, "T7Framework.ForScript.MonoLoops")
      .Static("Attach",
              [](std::shared_ptr<Engine::GameObject> go) {
                Engine::GameObject* target = go ? go.get() : Engine::GameObject::Create("MonoLoops");
                if (target->IsDestroyed()) throw std::runtime_error("MonoLoops.Attach: the GameObject was destroyed");
                auto* c = target->AddComponent<MonoLoops>();
                return std::static_pointer_cast<MonoLoops>(c->shared_from_this());
              },
          "(go?) -- adds the frame-loop component to `go` (or to a new object \"MonoLoops\"), which binds the "
          "global table \"loops\" now and only now; its object survives scene changes")
      .Property("bound", [](MonoLoops& m) { return m.loops != nullptr; },
          "whether \"loops\" was a table when it was attached");
}

const Engine::Lua::AutoBind g_bind("MonoLoops", &BindMonoLoops);

}  // namespace
}  // namespace T7Framework::ForScript
