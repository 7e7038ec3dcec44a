#pragma once
// Ray casts against simple colliders on scene objects.
//
// Colliders are components: a BoxCollider (an axis-aligned box) or a SphereCollider, placed
// at the object's world position plus their own centre and scaled by the object's world
// scale. The scene's transforms carry no rotation, so boxes stay axis-aligned. A ray only
// reports surfaces it enters: a collider that contains the ray's origin is not hit.
#include <cstdint>
#include <vector>

#include "Engine/Core/Math.h"
#include "Engine/Core/Scene.h"

namespace Engine {

class Collider;

struct Ray {
  Vector3 origin;
  Vector3 direction;  // unit length, or zero when constructed from a zero vector

  Ray() = default;
  Ray(Vector3 o, Vector3 d);
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct RaycastHit {
  Vector3 point;
  Vector3 normal;  // outward normal of the surface at the point
  float distance = 0;
  Ref<Collider> collider;
  GameObject* gameObject() const;
};

class Collider : public Component {
 public:
  // Distance along the ray to where it enters this collider (within maxDistance), with the
  // surface normal there. `ray.direction` is unit length.
  virtual bool IntersectRay(const Ray& ray, float maxDistance, float& distance, Vector3& normal) const = 0;

 protected:
  // World centre and scale of the collider.
  Vector3 WorldCenter(Vector3 localCenter) const;
  Vector3 WorldScale() const;
};

class BoxCollider : public CopyableComponent<BoxCollider, Collider> {
 public:
  Vector3 center;
  Vector3 size{1, 1, 1};
  bool IntersectRay(const Ray& ray, float maxDistance, float& distance, Vector3& normal) const override;
  const char* TypeName() const override { return "BoxCollider"; }
};

class SphereCollider : public CopyableComponent<SphereCollider, Collider> {
 public:
  Vector3 center;
  float radius = 0.5f;
  bool IntersectRay(const Ray& ray, float maxDistance, float& distance, Vector3& normal) const override;
  const char* TypeName() const override { return "SphereCollider"; }
};

// Triangles in the object's space (its position and scale applied, as for the other
// colliders); either face is hit.
class MeshCollider : public CopyableComponent<MeshCollider, Collider> {
 public:
  std::vector<Vector3> vertices;
  std::vector<int> triangles;
  bool IntersectRay(const Ray& ray, float maxDistance, float& distance, Vector3& normal) const override;
  const char* TypeName() const override { return "MeshCollider"; }
};

class Physics {
 public:
  static constexpr std::int32_t AllLayers = -1;

  // The nearest collider the ray enters within maxDistance, on an active object whose layer
  // is in layerMask; fills `hit` and returns true, or returns false and leaves `hit` alone.
  // Throws std::invalid_argument for a zero direction or a negative or NaN distance.
  static bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit, std::int32_t layerMask = AllLayers);
};

}  // namespace Engine
