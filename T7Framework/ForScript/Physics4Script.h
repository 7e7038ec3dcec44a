#pragma once
// Ray casts for the scripts.
#include <cstdint>

#include "Engine/Physics/Physics.h"

namespace T7Framework::ForScript {

class Physics4Script {
 public:
  // Casts against the scene's colliders up to `_distance` world units on the layers of
  // `_mask`; fills `_hitInfo` with the nearest hit when there is one.
  static bool Raycast(const Engine::Ray& _ray, std::int32_t _distance, Engine::RaycastHit& _hitInfo,
                      std::int32_t _mask) {
    return Engine::Physics::Raycast(_ray, static_cast<float>(_distance), _hitInfo, _mask);
  }
};

}  // namespace T7Framework::ForScript
