#pragma once
// A camera on a scene object: projection, viewport and the conversions between screen,
// viewport and world points, and rendering into a render texture.
//
// The camera looks along its object's forward axis (+z turned by the world rotation of
// Geometry.h) with its up axis up. Viewport points run from (0, 0) at the bottom left of
// the camera's rect to (1, 1) at its top right; screen points are pixels of the target
// (the render texture, else the screen) from the bottom left; z is the distance in front.
//
// Rendering is a stand-in: the camera clears its target as its clear flags say and then
// runs its painter; a camera without a painter paints the screen's last picture (what the
// window showed), so effects that render the scene blur what the player saw.
#include <functional>
#include <memory>

#include "Engine/Core/Scene.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Render/Geometry.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/RenderTexture.h"

namespace Engine {

struct Rect {
  float x = 0, y = 0, width = 1, height = 1;
};

// A full-screen pass on a camera's picture: after the camera has painted, each enabled
// image effect on its object turns the picture so far (src) into the next (dst), in the
// order they were added.
class ImageEffect : public Component {
 public:
  virtual void OnRenderImage(RenderTexture& src, RenderTexture& dst) = 0;
};

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public CopyableComponent<Camera> {
 public:
  float fieldOfView = 60;  // vertical, in degrees
  // Width over height; negative (the default) follows the target's shape.
  float aspect = -1;
  bool orthographic = false;
  float orthographicSize = 5;  // half the view's height in world units
  float nearClipPlane = 0.3f, farClipPlane = 1000;
  Rect rect;  // part of the target this camera draws into, in 0..1
  ColorRGBA backgroundColor{0.19f, 0.3f, 0.47f, 0};
  CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
  std::shared_ptr<RenderTexture> targetTexture;
  // Paints what the camera sees into the target, after the clear.
  std::function<void(const Camera&, RenderTexture&)> painter;

  float effectiveAspect() const;
  int pixelWidth() const;
  int pixelHeight() const;
  Matrix4x4 projectionMatrix() const;
  Matrix4x4 worldToCameraMatrix() const;  // camera space looks along -z, as projections expect

  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  Vector3 WorldToViewportPoint(Vector3 world) const;
  Vector3 ScreenToViewportPoint(Vector3 screen) const;
  Vector3 ViewportToScreenPoint(Vector3 viewport) const;
  Vector3 WorldToScreenPoint(Vector3 world) const;
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Ray ViewportPointToRay(Vector3 viewport) const;
  Ray ScreenPointToRay(Vector3 screen) const;

  // Renders into targetTexture (nothing without one).
  void Render();

  // The camera of the first active object tagged "MainCamera".
  static Camera* main();

  const char* TypeName() const override { return "Camera"; }
};

}  // namespace Engine
