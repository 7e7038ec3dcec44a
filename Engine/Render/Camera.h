#pragma once
// A camera on a scene object, for turning viewport points into world points. The
// stand-in's transforms carry positions and scales but no rotation, so every camera looks
// along +z with +y up from its object's world position.
#include "Engine/Core/Scene.h"

namespace Engine {

class Camera : public CopyableComponent<Camera> {
 public:
  float fieldOfView = 60;  // vertical, in degrees
  float aspect = 16.0f / 9.0f;  // width over height
  bool orthographic = false;
  float orthographicSize = 5;  // half the view's height in world units

  // (0, 0) is the bottom left of the view, (1, 1) the top right; z is the distance in
  // front of the camera.
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  const char* TypeName() const override { return "Camera"; }
};

}  // namespace Engine
