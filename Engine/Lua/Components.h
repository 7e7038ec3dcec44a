#pragma once
// Components that scripts add to their scene objects.
#include <memory>
#include <stdexcept>
#include <string>

#include "Engine/Core/Scene.h"

namespace Engine::Lua {

// Adds a C to the object and shares it with the script; a destroyed object is an error
// named after the calling operation `who` ("Camera.AddTo").
template <class C>
std::shared_ptr<C> AddComponentFor(GameObject& go, const char* who) {
  if (go.IsDestroyed()) throw std::runtime_error(std::string(who) + ": the GameObject '" + go.name + "' was destroyed");
  return std::static_pointer_cast<C>(go.AddComponent<C>()->shared_from_this());
}

}  // namespace Engine::Lua
