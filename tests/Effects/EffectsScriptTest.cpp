// The effects as scripts drive them: callbacks from Lua, out results, refused values, and the
// proximity door running its text in the shell's Lua environment.
#include <gtest/gtest.h>

#include "Engine/Core/Scene.h"
#include "effects/SceneTuners.h"
#include "tests/ForScript/ScriptFixture.h"

namespace {

class EffectsScriptTest : public t7test::ScriptTest {};

TEST_F(EffectsScriptTest, ScriptsPlayEffectsAndReadGeometry) {
  Run(R"(
    local go = Engine.GameObject("bare")
    local d = RigSkeletonDissolve.AddTo(go)
    done = 0
    d:Play(function() done = done + 1 end)
    hit, at = CameraUtility.GetRayPlaneIntersection(Engine.Vector3(0, 0, 1), Engine.Vector3(0, 0, 5),
                                                    Engine.Ray(Engine.Vector3(1, 1, 0), Engine.Vector3(0, 0, 1)))
    local cell = HexagonCell.AddTo(Engine.GameObject("cell"))
    cell:CreateMesh(1, 30)
    cell:SetColor(2)
    ok, err = pcall(function() BlurUtility.Instance.downSample = 3 end)
    skin = RigUtility.SkinType_To_Name(3)
  )");
  EXPECT_EQ(Eval<int>("return done"), 1);
  EXPECT_TRUE(Eval<bool>("return hit"));
  EXPECT_FLOAT_EQ(Eval<float>("return at.z"), 5);
  EXPECT_FALSE(Eval<bool>("return ok"));
  EXPECT_NE(Eval<std::string>("return err").find("not 1, 2, 4 or 8"), std::string::npos);
  EXPECT_EQ(Eval<std::string>("return skin"), "huang");
  EXPECT_TRUE(errors.empty());
}

TEST_F(EffectsScriptTest, DoorRunsItsEffectTextInTheShellsEnvironment) {
  Run("package.loaded['ViewModels/AdventureStage'] = { PlayEffect = function(id) played = id end }");
  auto* cam = Engine::GameObject::Create("Main Camera");
  cam->tag = "MainCamera";
  auto* door = Engine::GameObject::Create("door");
  auto* rr = Engine::GameObject::Create("gate")->AddComponent<effects::RangeRotate>();
  rr->door1 = door->transform();
  rr->doortype = 2;
  Frames(2);
  EXPECT_EQ(Eval<int>("return played"), 1101);
}

}  // namespace
