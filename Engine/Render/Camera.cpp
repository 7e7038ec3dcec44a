#include "Engine/Render/Camera.h"

#include <cmath>
#include <numbers>

namespace Engine {

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
  const float halfHeight = orthographic ? orthographicSize
                                        : viewport.z * std::tan(fieldOfView * std::numbers::pi_v<float> / 360.0f);
  const float halfWidth = halfHeight * aspect;
  const Vector3 offset{(viewport.x * 2 - 1) * halfWidth, (viewport.y * 2 - 1) * halfHeight, viewport.z};
  return transform()->position() + offset;
}

}  // namespace Engine
