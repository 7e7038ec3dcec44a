// Ray casts against box and sphere colliders: the nearest entered surface wins, within the
// distance, on the masked layers, on live and enabled colliders only.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "Engine/Physics/Physics.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

// Builds one-collider objects at given places; the defaults are a unit cube and layer 0, so each
// test states only what matters to it.
class PhysicsTest : public t7test::EngineTest {
 protected:
  GameObject* Box(const char* name, Vector3 at, Vector3 size = {1, 1, 1}, int layer = 0) {
    GameObject* go = GameObject::Create(name);
    go->transform()->localPosition = at;
    go->setLayer(layer);
    go->AddComponent<BoxCollider>()->size = size;
    return go;
  }
  GameObject* Sphere(const char* name, Vector3 at, float radius, int layer = 0) {
    GameObject* go = GameObject::Create(name);
    go->transform()->localPosition = at;
    go->setLayer(layer);
    go->AddComponent<SphereCollider>()->radius = radius;
    return go;
  }
  // Compares by component with a small tolerance, as hit points come from float arithmetic.
  static void ExpectNear(Vector3 got, Vector3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-4);
    EXPECT_NEAR(got.y, want.y, 1e-4);
    EXPECT_NEAR(got.z, want.z, 1e-4);
  }
};

TEST_F(PhysicsTest, NearestEnteredSurfaceWithPointNormalAndDistance) {
  Box("far box", {0, 0, 10});
  Sphere("near sphere", {0, 0, 5}, 1);
  Box("behind", {0, 0, -5});
  RaycastHit hit;
  // The direction has length 2, yet the distance is in world units: the sphere at z = 5 with
  // radius 1 is entered at z = 4, so 4 is expected and not 4 / 2 = 2.
  ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 2}), 100, hit));
  EXPECT_EQ(hit.gameObject()->name, "near sphere");
  EXPECT_NEAR(hit.distance, 4, 1e-4);
  ExpectNear(hit.point, {0, 0, 4});
  ExpectNear(hit.normal, {0, 0, -1});

  ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 20}, {0, 0, -1}), 100, hit));
  EXPECT_EQ(hit.gameObject()->name, "far box");
  // The unit box at z = 10 ends at 10.5, and 20 - 10.5 = 9.5. Coming from the other side, the ray
  // meets this box before the sphere.
  EXPECT_NEAR(hit.distance, 9.5, 1e-4);
  ExpectNear(hit.normal, {0, 0, 1});

  // A slanted ray into a box side: the normal is that face's.
  ASSERT_TRUE(Physics::Raycast(Ray({-3, 0, 9.8f}, {1, 0, 0}), 100, hit));
  EXPECT_EQ(hit.gameObject()->name, "far box");
  ExpectNear(hit.point, {-0.5f, 0, 9.8f});
  ExpectNear(hit.normal, {-1, 0, 0});
}

TEST_F(PhysicsTest, WhatTheRayDoesNotReport) {
  struct Case {
    const char* what;
    Ray ray;
    float distance;
    int mask;
  };
  // Size 2 at z = 5 puts the near face at z = 4, which is why 3.9 falls short below and 4 hits.
  // The top face is at y = 1, so a ray at y = 1.01 passes beside it.
  Box("box", {0, 0, 5}, {2, 2, 2}, 3);
  Sphere("sphere", {0, 10, 0}, 1, 0);
  // Each of the next three boxes has a place of its own. The case rays start at z = -3 and would
  // enter at z = -0.5, a distance of 2.5, if the box still counted, so a miss can only come from
  // its state.
  GameObject* off = Box("inactive", {5, 0, 0});
  off->SetActive(false);
  GameObject* disabled = Box("disabled collider", {-5, 0, 0});
  disabled->GetComponent<BoxCollider>()->setEnabled(false);
  GameObject* gone = Box("destroyed", {0, -5, 0});
  Scene::Destroy(gone);

  // Rays that start inside a collider leave through its far surface, and leaving is not reported.
  const Case cases[] = {
      {"beyond the distance", Ray({0, 0, 0}, {0, 0, 1}), 3.9f, Physics::AllLayers},
      {"layer not in the mask", Ray({0, 0, 0}, {0, 0, 1}), 100, ~(1 << 3)},
      {"origin inside the box", Ray({0, 0, 5}, {0, 0, 1}), 100, Physics::AllLayers},
      {"origin inside the sphere", Ray({0, 10, 0.5f}, {0, 0, 1}), 100, Physics::AllLayers},
      {"pointing away", Ray({0, 0, 0}, {0, 0, -1}), 100, Physics::AllLayers},
      {"passing beside", Ray({0, 1.01f, 0}, {0, 0, 1}), 100, Physics::AllLayers},
      {"inactive object", Ray({5, 0, -3}, {0, 0, 1}), 100, Physics::AllLayers},
      {"disabled collider", Ray({-5, 0, -3}, {0, 0, 1}), 100, Physics::AllLayers},
      {"destroyed object", Ray({0, -5, -3}, {0, 0, 1}), 100, Physics::AllLayers},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    // A marker no hit could produce; it shows whether a miss writes to the record.
    hit.distance = -1;
    EXPECT_FALSE(Physics::Raycast(c.ray, c.distance, hit, c.mask)) << c.what;
    EXPECT_EQ(hit.distance, -1) << c.what << ": the hit record is left alone";
  }
  RaycastHit hit;
  EXPECT_TRUE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), 4, hit, 1 << 3)) << "exactly at the distance, on the layer";
}

TEST_F(PhysicsTest, MaskSkipsTheNearerColliderForTheFartherOne) {
  Box("near", {0, 0, 3}, {1, 1, 1}, 1);
  Box("far", {0, 0, 6}, {1, 1, 1}, 2);
  RaycastHit hit;
  // Mask bits are 1 << layer. The near box is on layer 1, so this mask holds only the far one; the
  // next call admits both and the nearer wins.
  ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), 100, hit, 1 << 2));
  EXPECT_EQ(hit.gameObject()->name, "far");
  ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), 100, hit, (1 << 1) | (1 << 2)));
  EXPECT_EQ(hit.gameObject()->name, "near");
}

TEST_F(PhysicsTest, ParentsMoveAndScaleTheirChildrensColliders) {
  GameObject* parent = GameObject::Create("parent");
  parent->transform()->localPosition = {0, 0, 10};
  parent->transform()->localScale = {2, 2, 2};
  GameObject* child = Sphere("child", {0, 0, 1}, 0.5f);  // local: world z = 10 + 2 * 1, radius 1
  // With false the local position is kept as it is and now counts from the parent, instead of
  // being recomputed to hold the old world place.
  child->transform()->SetParent(parent->transform(), false);
  child->GetComponent<SphereCollider>()->center = {0, 0, 0.5f};  // + 1 in world units

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), 100, hit));
  EXPECT_EQ(hit.gameObject(), child);
  EXPECT_NEAR(hit.distance, 12, 1e-4);  // centre 13, radius 1
}

TEST_F(PhysicsTest, HitRecordForgetsADestroyedObject) {
  GameObject* box = Box("box", {0, 0, 5});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), 100, hit));
  // The record must notice the destruction and answer null rather than hand out a stale pointer.
  Scene::Destroy(box);
  EXPECT_EQ(hit.gameObject(), nullptr);
}

TEST_F(PhysicsTest, BadRaysAreRefused) {
  RaycastHit hit;
  // A zero direction has no length to normalise by.
  EXPECT_THROW(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 0}), 10, hit), std::invalid_argument);
  EXPECT_THROW(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), -1, hit), std::invalid_argument);
  // NaN compares false with everything, so a check for distance < 0 alone would let it through.
  EXPECT_THROW(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), std::nanf(""), hit), std::invalid_argument);
}

}  // namespace
