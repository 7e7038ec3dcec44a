/*
 * Converts points between world, viewport and screen, builds rays from them, and renders the
 * camera's picture. Sizes come from the target texture, or from the screen without one, and the
 * aspect they give feeds both directions of the projection. Screen conversions go through viewport
 * points, so the rect's offset is handled in one pair of methods. Render clears, paints and then
 * runs the image effects over the same target.
 */
#include "Engine/Render/Camera.h"

#include <cmath>
#include <numbers>

#include "Engine/Render/Blit.h"

namespace Engine {

namespace {
// Includes the halving, so a full field of view of 60 degrees becomes the half angle pi / 6.
constexpr float kHalfDegToRad = std::numbers::pi_v<float> / 360.0f;
}

int Camera::pixelWidth() const {
  const int w = targetTexture ? targetTexture->width() : Screen::width();
  // The minimum of one pixel, here and for the height, keeps the divisions by these sizes away
  // from zero.
  return std::max(1, static_cast<int>(std::lround(w * rect.width)));
}

int Camera::pixelHeight() const {
  const int h = targetTexture ? targetTexture->height() : Screen::height();
  return std::max(1, static_cast<int>(std::lround(h * rect.height)));
}

float Camera::effectiveAspect() const {
  return aspect > 0 ? aspect : static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

Matrix4x4 Camera::projectionMatrix() const {
  if (!orthographic) return Matrix4x4::Perspective(fieldOfView, effectiveAspect(), nearClipPlane, farClipPlane);
  const float hw = orthographicSize * effectiveAspect();
  return Matrix4x4::Ortho(-hw, hw, -orthographicSize, orthographicSize, nearClipPlane, farClipPlane);
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  Matrix4x4 flip = Matrix4x4::Identity();
  flip.at(2, 2) = -1;
  // Unit scale keeps the object's own scale out of camera space. The flip stands on the left so
  // that it acts after the inverse, turning +z ahead into the -z that the projections expect.
  return flip * Matrix4x4::TRS(WorldPosition(*transform()), WorldRotation(*transform()), {1, 1, 1}).inverse();
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
  // In perspective the view grows with depth: at 90 degrees and z = 2 the half-height is 2. An
  // orthographic view keeps one size at all depths.
  const float halfHeight = orthographic ? orthographicSize : viewport.z * std::tan(fieldOfView * kHalfDegToRad);
  const float halfWidth = halfHeight * effectiveAspect();
  const Vector3 local{(viewport.x * 2 - 1) * halfWidth, (viewport.y * 2 - 1) * halfHeight, viewport.z};
  return WorldPosition(*transform()) + WorldRotation(*transform()) * local;
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  const Vector3 camSpace = worldToCameraMatrix().MultiplyPoint(world);
  const Vector3 clip = projectionMatrix().MultiplyPoint(camSpace);
  // Moves -1..1 to 0..1. Depth comes from camera space, not from the projected z, so it is a world
  // distance, negative behind the camera.
  return {(clip.x + 1) * 0.5f, (clip.y + 1) * 0.5f, -camSpace.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
  const float fullW = static_cast<float>(targetTexture ? targetTexture->width() : Screen::width());
  const float fullH = static_cast<float>(targetTexture ? targetTexture->height() : Screen::height());
  return {(s.x - rect.x * fullW) / pixelWidth(), (s.y - rect.y * fullH) / pixelHeight(), s.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const {
  const float fullW = static_cast<float>(targetTexture ? targetTexture->width() : Screen::width());
  const float fullH = static_cast<float>(targetTexture ? targetTexture->height() : Screen::height());
  return {v.x * pixelWidth() + rect.x * fullW, v.y * pixelHeight() + rect.y * fullH, v.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }
Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Ray Camera::ViewportPointToRay(Vector3 viewport) const {
  const Vector3 nearPoint = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
  if (orthographic) return Ray(nearPoint, WorldRotation(*transform()) * Vector3{0, 0, 1});
  // The ray starts on the near plane and runs away from the eye. A near distance of zero would put
  // both points together and leave no direction.
  return Ray(nearPoint, nearPoint - WorldPosition(*transform()));
}

Ray Camera::ScreenPointToRay(Vector3 screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

void Camera::Render() {
  if (!targetTexture) return;
  RenderTexture& rt = *targetTexture;
  rt.Create();
  // Depth and Nothing keep the target's old colours; Skybox fills with the background colour.
  if (clearFlags == CameraClearFlags::SolidColor || clearFlags == CameraClearFlags::Skybox) rt.Clear(backgroundColor);
  if (painter) {
    painter(*this, rt);
  } else if (auto pic = Screen::picture()) {
    Resample(*pic, rt);
  }
  for (auto* fx : gameObject()->GetComponents<ImageEffect>()) {
    if (!fx->enabled()) continue;
    auto src = RenderTexture::GetTemporary(rt.width(), rt.height());
    // The effect writes into rt, so it reads from a copy. The next effect then starts from this
    // one's result.
    src->pixels() = rt.pixels();
    fx->OnRenderImage(*src, rt);
    RenderTexture::ReleaseTemporary(src);
  }
}

Camera* Camera::main() {
  for (auto* cam : Scene::Active().FindObjectsOfType<Camera>())
    if (cam->gameObject()->CompareTag("MainCamera") && cam->enabled()) return cam;
  return nullptr;
}

}  // namespace Engine
