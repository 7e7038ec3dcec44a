/*
 * Casts a ray against the colliders of the active scene and reports the nearest hit. Raycast
 * filters colliders by enabled state and layer, then asks each remaining one's IntersectRay,
 * narrowing the distance limit as closer hits turn up. Shapes are placed from the transform's
 * position and the scales along its parent chain; the collider's own rotation takes no part. Ray's
 * constructor gives directions unit length, which makes the ray parameter a distance.
 */
#include "Engine/Physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

namespace Engine {

namespace {

float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3 Cross(Vector3 a, Vector3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Axis(Vector3 v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

}  // namespace

Ray::Ray(Vector3 o, Vector3 d) : origin(o) {
  float m = d.magnitude();
  // A zero vector stays zero instead of being divided by its length; Raycast rejects such a ray.
  direction = m > 0 ? d * (1.0f / m) : Vector3{};
}

GameObject* RaycastHit::gameObject() const {
  Collider* c = collider.get();
  return c ? c->gameObject() : nullptr;
}

Vector3 Collider::WorldScale() const {
  Vector3 s{1, 1, 1};
  // Scales multiply per component up the chain: 2 under a parent of 3 gives 6.
  for (Transform* t = transform(); t; t = t->parent()) s = Scale(s, t->localScale);
  return s;
}

Vector3 Collider::WorldCenter(Vector3 localCenter) const {
  return transform()->position() + Scale(localCenter, WorldScale());
}

bool BoxCollider::IntersectRay(const Ray& ray, float maxDistance, float& distance, Vector3& normal) const {
  Vector3 c = WorldCenter(center);
  Vector3 half = Scale(Abs(size), Abs(WorldScale())) * 0.5f;
  Vector3 lo = c - half, hi = c + half;
  // Slabs: the entry distance is the latest of the per-axis entries.
  float tEnter = -std::numeric_limits<float>::infinity();
  float tExit = std::numeric_limits<float>::infinity();
  int enterAxis = -1;
  float enterSign = 0;
  for (int axis = 0; axis < 3; ++axis) {
    float o = Axis(ray.origin, axis), d = Axis(ray.direction, axis);
    float l = Axis(lo, axis), h = Axis(hi, axis);
    // A ray parallel to this pair of faces misses unless it runs between them; handling it here
    // also avoids 0 / 0.
    if (d == 0) {
      if (o < l || o > h) return false;
      continue;
    }
    // With x from -0.5 to 0.5, an origin at x = -3 and direction +x, t1 is 2.5 and t2 is 3.5: the
    // hit is at 2.5 with normal -x.
    float t1 = (l - o) / d, t2 = (h - o) / d;
    float sign = -1;  // entering through the low face
    if (t1 > t2) {
      std::swap(t1, t2);
      sign = 1;
    }
    if (t1 > tEnter) {
      tEnter = t1;
      enterAxis = axis;
      enterSign = sign;
    }
    tExit = std::min(tExit, t2);
    if (tEnter > tExit) return false;
  }
  if (enterAxis < 0 || tEnter < 0 || tEnter > maxDistance) return false;  // origin inside, or too far
  distance = tEnter;
  normal = Vector3{};
  (enterAxis == 0 ? normal.x : enterAxis == 1 ? normal.y : normal.z) = enterSign;
  return true;
}

bool SphereCollider::IntersectRay(const Ray& ray, float maxDistance, float& distance, Vector3& normal) const {
  Vector3 c = WorldCenter(center);
  Vector3 s = Abs(WorldScale());
  // A sphere stays a sphere under uneven scale: the largest axis counts, so radius 1 at scale (2,
  // 1, -3) gives 3.
  float r = std::fabs(radius) * std::max({s.x, s.y, s.z});
  Vector3 oc = ray.origin - c;
  float b = Dot(oc, ray.direction);
  float cc = Dot(oc, oc) - r * r;
  if (cc <= 0) return false;  // origin inside (or on) the sphere
  float disc = b * b - cc;
  if (disc < 0) return false;
  // The nearer root, for a unit direction: a head-on ray 5 from the centre with r = 1 has b = -5,
  // cc = 24, disc = 1 and t = 4.
  float t = -b - std::sqrt(disc);
  if (t < 0 || t > maxDistance) return false;
  distance = t;
  Vector3 n = ray.GetPoint(t) - c;
  float m = n.magnitude();
  normal = m > 0 ? n * (1.0f / m) : Vector3{};
  return true;
}

bool MeshCollider::IntersectRay(const Ray& ray, float maxDistance, float& distance, Vector3& normal) const {
  const Vector3 origin = WorldCenter({});
  const Vector3 scale = WorldScale();
  bool found = false;
  // Leftover indices that make no full triangle are ignored.
  for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
    const auto idx = [&](std::size_t k) { return static_cast<std::size_t>(triangles[i + k]); };
    if (idx(0) >= vertices.size() || idx(1) >= vertices.size() || idx(2) >= vertices.size()) continue;
    const Vector3 a = origin + Scale(vertices[idx(0)], scale), b = origin + Scale(vertices[idx(1)], scale),
                  c = origin + Scale(vertices[idx(2)], scale);
    // Moller-Trumbore.
    const Vector3 e1 = b - a, e2 = c - a;
    const Vector3 p = Cross(ray.direction, e2);
    const float det = Dot(e1, p);
    // det nears zero when the ray runs along the triangle's plane. It also grows with the area, so
    // tiny triangles are skipped too.
    if (std::fabs(det) < 1e-8f) continue;
    const float inv = 1.0f / det;
    const Vector3 s = ray.origin - a;
    const float u = Dot(s, p) * inv;
    if (u < 0 || u > 1) continue;
    const Vector3 q = Cross(s, e1);
    const float v = Dot(ray.direction, q) * inv;
    if (v < 0 || u + v > 1) continue;
    const float t = Dot(e2, q) * inv;
    // distance is read only once found is set, as the caller may pass it uninitialised.
    if (t < 0 || t > maxDistance || (found && t >= distance)) continue;
    found = true;
    distance = t;
    Vector3 n = Cross(e1, e2);
    // The normal is turned towards the ray's origin, so both sides of a triangle can be hit
    // whatever its winding.
    if (Dot(n, ray.direction) > 0) n = n * -1.0f;
    const float m = n.magnitude();
    normal = m > 0 ? n * (1.0f / m) : Vector3{};
  }
  return found;
}

bool Physics::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit, std::int32_t layerMask) {
  // NaN needs its own test because NaN < 0 is false; infinity is accepted.
  if (std::isnan(maxDistance) || maxDistance < 0)
    throw std::invalid_argument("Physics.Raycast: the distance must be zero or more, got " + std::to_string(maxDistance));
  if (ray.direction.magnitude() == 0) throw std::invalid_argument("Physics.Raycast: the ray has no direction");
  auto mask = static_cast<std::uint32_t>(layerMask);
  Collider* best = nullptr;
  float bestDistance = 0;
  Vector3 bestNormal;
  for (Collider* c : Scene::Active().FindObjectsOfType<Collider>()) {
    if (!c->enabled()) continue;
    int layer = c->gameObject()->layer();
    // Layer n is bit n of the mask: layer 8 needs 256, and a mask of -1 takes in all 32. The range
    // test keeps the shift defined.
    if (layer < 0 || layer > 31 || !(mask & (1u << layer))) continue;
    float d;
    Vector3 n;
    if (!c->IntersectRay(ray, best ? bestDistance : maxDistance, d, n)) continue;
    // IntersectRay accepts a hit exactly at the limit, so ties are dropped here and the first
    // collider found wins.
    if (best && d >= bestDistance) continue;
    best = c;
    bestDistance = d;
    bestNormal = n;
  }
  // On a miss, hit is left untouched.
  if (!best) return false;
  hit.collider = Ref<Collider>(best);
  hit.distance = bestDistance;
  hit.point = ray.GetPoint(bestDistance);
  hit.normal = bestNormal;
  return true;
}

}  // namespace Engine
