// The effects as scripts drive them: callbacks from Lua, out results, refused values, and the
// proximity door running its text in the shell's Lua environment.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "Engine/Core/Scene.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Texture2D.h"
#include "Engine/UI/Widgets.h"
#include "effects/SceneTuners.h"
#include "effects/ScreenEffects.h"
#include "tests/ForScript/ScriptFixture.h"

namespace {

// Runs Lua text through the fixture and then checks, from C++, what the effects did. A script
// leaves its results in globals, since locals are gone once Run returns, and Eval reads them back
// as C++ values. Where an effect takes time, Frames moves the engine on between two reads. Calls
// that must be refused are wrapped in pcall, so the script goes on and the error text can be
// compared.
class EffectsScriptTest : public t7test::ScriptTest {};

TEST_F(EffectsScriptTest, ScriptsPlayEffectsAndReadGeometry) {
  // The pcall keeps the refused downSample from ending the chunk, so skin on the line after it is
  // still set.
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
  // No frame has run since Play, so an object without a skeleton has to call back at once, inside
  // Play itself.
  EXPECT_EQ(Eval<int>("return done"), 1);
  EXPECT_TRUE(Eval<bool>("return hit"));
  // One call gives Lua two results, the hit flag and the point. From z = 0 along +z the ray meets
  // the plane through (0, 0, 5) at (1, 1, 5).
  EXPECT_FLOAT_EQ(Eval<float>("return at.z"), 5);
  EXPECT_FALSE(Eval<bool>("return ok"));
  EXPECT_NE(Eval<std::string>("return err").find("not 1, 2, 4 or 8"), std::string::npos);
  EXPECT_EQ(Eval<std::string>("return skin"), "huang");
  EXPECT_TRUE(errors.empty());
}

TEST_F(EffectsScriptTest, DoorRunsItsEffectTextInTheShellsEnvironment) {
  // An entry in package.loaded makes require return this table without looking for a file.
  // PlayEffect keeps its id in a global for the check below.
  Run("package.loaded['ViewModels/AdventureStage'] = { PlayEffect = function(id) played = id end }");
  auto* cam = Engine::GameObject::Create("Main Camera");
  cam->tag = "MainCamera";
  auto* door = Engine::GameObject::Create("door");
  auto* rr = Engine::GameObject::Create("gate")->AddComponent<effects::RangeRotate>();
  rr->door1 = door->transform();
  // Door type 2 asks for effect 1101; the door in SceneTunersTest, which leaves doortype alone,
  // asks for 1100. Camera and door are both left where they were created, so the distance between
  // them is nought.
  rr->doortype = 2;
  Frames(2);
  EXPECT_EQ(Eval<int>("return played"), 1101);
}

// A packaged skeleton dissolved from a script that builds the object step by step: the
// dissolve is pointed at the skeleton after it was enabled, and still wipes it frame by
// frame over its duration. Documents that are missing or bad are named in the error.
TEST_F(EffectsScriptTest, ScriptsDissolveAPackagedSkeletonAndShakeTheCamera) {
  // The height comes from the bone offsets added up the chain: 0 for root, 6 for hip and 4 for
  // chest make the 10 checked below.
  streaming.Write("rigs/hero.json", R"({"bones": [{"name": "root"}, {"name": "hip", "parent": "root", "y": 6},
                                                  {"name": "chest", "parent": "hip", "y": 4}],
                                        "animations": {"idle": {"duration": 1.2}}})");
  // The parent b is not among the bones, so this document parses as JSON but has to be refused as
  // a skeleton.
  streaming.Write("rigs/bad.json", R"({"bones": [{"name": "a", "parent": "b"}]})");
  // RigHeight is set before Enable and Reset, because after them the dissolve line has to stand at
  // the full height, which before records. Both bad loads use fresh objects, so they leave the
  // hero alone.
  Run(R"(
    local go = Engine.GameObject("hero")
    hero = Engine.Rig.SkeletonAnimation.AddTo(go, "rigs/hero.json")
    idle = hero:SetAnimation(0, "idle", true)
    d = RigSkeletonDissolve.AddTo(go)
    d.duration = 0.5
    d.RigHeight = hero.height
    d.skeletonRenderer = hero
    d:Enable()
    d:Reset()
    before = d.DissolveY
    done = 0
    d:Play(function() done = done + 1 end)
    missingOk, missing = pcall(Engine.Rig.SkeletonAnimation.AddTo, Engine.GameObject("a"), "rigs/none.json")
    badOk, bad = pcall(Engine.Rig.SkeletonAnimation.AddTo, Engine.GameObject("b"), "rigs/bad.json")
    noAnimOk = pcall(function() hero:SetAnimation(0, "run", false) end)
    local cam = Engine.GameObject("cam")
    shake = ShakeCameraVfx.AddTo(cam)
    shake:Shake(0.25)
  )");
  EXPECT_FLOAT_EQ(Eval<float>("return hero.height"), 10);
  EXPECT_FLOAT_EQ(Eval<float>("return idle"), 1.2f);
  EXPECT_FLOAT_EQ(Eval<float>("return before"), 10);
  // 15 frames of 1/60 s: half the duration left, so the line is half-way down.
  Frames(15);
  // 15 frames are 0.25 s of the 0.5 s, so 10 * (1 - 0.5) = 5. One frame moves the line by 10 / 30
  // = 0.33, and the tolerance of 0.4 lets the effect be one frame early or late.
  EXPECT_NEAR(Eval<float>("return d.DissolveY"), 5, 0.4);
  EXPECT_EQ(Eval<int>("return done"), 0);
  EXPECT_GT(Eval<float>("return shake.offset"), 0);
  // 45 frames in all are 0.75 s, well past the end. The line must stop at 0 and not run below it,
  // and the callback must have come once, not again on each later frame.
  Frames(30);
  EXPECT_FLOAT_EQ(Eval<float>("return d.DissolveY"), 0);
  EXPECT_EQ(Eval<int>("return done"), 1);
  EXPECT_FLOAT_EQ(Eval<float>("return shake.offset"), 0) << "back where it started";
  EXPECT_FALSE(Eval<bool>("return missingOk"));
  EXPECT_NE(Eval<std::string>("return missing").find("no packaged skeleton rigs/none.json"), std::string::npos);
  EXPECT_FALSE(Eval<bool>("return badOk"));
  // The error gives the place in the document, counted from zero, so bones[0] is the first bone.
  EXPECT_NE(Eval<std::string>("return bad").find("bones[0].parent"), std::string::npos);
  // The document has only the idle animation, so asking for run must raise an error.
  EXPECT_FALSE(Eval<bool>("return noAnimOk"));
  EXPECT_TRUE(errors.empty());
}

// The blur renders the camera it is given (not the main one) into the target it is given.
TEST_F(EffectsScriptTest, BlurUsesTheCameraAndTargetTheScriptGives) {
  auto* cam = Engine::GameObject::Create("side")->AddComponent<Engine::Camera>();
  // A plain red picture shows which camera was drawn, and blurring a single colour leaves it
  // unchanged, so the pixels can be compared exactly.
  cam->painter = [](const Engine::Camera&, Engine::RenderTexture& rt) { rt.Clear({1, 0, 0, 1}); };
  auto loader = std::make_shared<Engine::UI::Loader>();
  // The chunk returns a Lua function, which Eval turns into a std::function, so that C++ can hand
  // it its own loader and camera. The names own, refusedOk and refused are not local and can be
  // read after the call.
  auto blur = Eval<std::function<void(Engine::UI::Loader*, Engine::Camera*)>>(R"(
    return function(loader, cam)
      local b = BlurUtility.Instance
      b.downSample = 8
      b:ToBlur(loader, cam)
      own = b:BlurTexture()
      b:Render(cam, own)
      refusedOk, refused = pcall(function() b:Render(cam, nil) end)
    end)");
  blur(loader.get(), cam);
  ASSERT_TRUE(loader->texture && loader->texture->nativeTexture);
  const auto& shown = loader->texture->nativeTexture->pixels();
  ASSERT_FALSE(shown.empty());
  // Bytes 0 and 1 are the red and green of the first pixel: 1 becomes 255 and 0 stays 0.
  EXPECT_EQ(shown[0], 255);
  EXPECT_EQ(shown[1], 0);
  // The script drew into the texture it got from BlurTexture, which the utility keeps here for
  // reuse.
  auto target = effects::BlurUtility::Instance()->mBlurTexture;
  ASSERT_TRUE(target);
  EXPECT_EQ(target->at(0, 0)[0], 255);
  EXPECT_FALSE(Eval<bool>("return refusedOk"));
  EXPECT_NE(Eval<std::string>("return refused").find("no render texture"), std::string::npos);
  // The kept target is itself a temporary texture and counts as outstanding until Dispose gives it
  // back, so this has to come before the count.
  effects::BlurUtility::Instance()->Dispose();
  EXPECT_EQ(Engine::RenderTexture::OutstandingTemporaries(), 0);
}

}  // namespace
