// Physics4Script.Raycast from a script: the hit flag, and the hit record as the second result.
#include <gtest/gtest.h>

#include "Engine/Physics/Physics.h"
#include "tests/ForScript/ScriptFixture.h"

namespace {

// A script casts rays at one box made in C++, so the expected hits follow from the wall's place,
// size and layer.
class Physics4ScriptTest : public t7test::ScriptTest {};

TEST_F(Physics4ScriptTest, RaycastGivesTheHitObjectPointAndDistance) {
  Engine::GameObject* wall = Engine::GameObject::Create("wall");
  wall->transform()->localPosition = {0, 0, 10};
  // The mask 1 << 4 includes this layer and -1 includes all of them, while the mask 1 holds layer
  // 0 alone and misses.
  wall->setLayer(4);
  // Two deep around z = 10, the box has its near face at 9, so a ray of length 20 hits at distance
  // 9 and one of length 8 falls short.
  wall->AddComponent<Engine::BoxCollider>()->size = {4, 4, 2};
  Run(R"lua(
    local P = T7Framework.ForScript.Physics4Script
    local ray = Engine.Ray(Engine.Vector3(0, 0, 0), Engine.Vector3(0, 0, 3))
    assert(ray.direction.z == 1, "the direction is normalised")
    local hit, info = P.Raycast(ray, 20, 1 << 4)
    assert(hit == true and info.gameObject.name == "wall", "hit the wall")
    assert(info.distance == 9 and info.point.z == 9 and info.normal.z == -1, "at its face")
    assert(info.gameObject.layer == 4)
    hit, info = P.Raycast(ray, 8, -1)
    assert(hit == false and info == nil, "too short")
    hit, info = P.Raycast(ray, 20, 1)
    assert(hit == false, "other layer")
    local ok, err = pcall(P.Raycast, Engine.Ray(Engine.Vector3(), Engine.Vector3()), 20, -1)
    assert(not ok and err:find("no direction"), err)
  )lua");
}

}  // namespace
