// The dissolve and the fade stepped frame by frame against hand-computed values, the
// animatable alpha, and RigUtility's play with its completion slot.
#include <gtest/gtest.h>

#include "Engine/Async/Routine.h"
#include "Engine/Render/Mesh.h"
#include "effects/SkeletonEffects.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;
using namespace effects;

namespace {

// "die" lasts 0.5 s, so two frames of 0.25 s complete it; the play test below counts on that.
const char* kHero = R"({"bones": [{"name": "root"}],
  "animations": {"idle": {"duration": 1}, "die": {"duration": 0.5}}})";

class SkeletonEffectsTest : public t7test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    asset = std::make_shared<Rig::SkeletonDataAsset>();
    asset->name = "hero";
    asset->json = kHero;
  }
  // A skeleton at y = 2 whose shared material has the dissolve shader, and its dissolve.
  RigSkeletonDissolve* Dissolving(GameObject*& go) {
    // The object is handed back through the reference so that a test can reach it as well as the
    // effect.
    go = RigUtility::NewRigObject(asset, false);
    go->transform()->localPosition = {0, 2, 0};
    auto* rig = go->GetComponent<Rig::SkeletonAnimation>();
    go->SetActive(false);  // the effect takes the renderer when enabled
    auto* fx = go->AddComponent<RigSkeletonDissolve>();
    fx->skeletonRenderer = rig;
    fx->duration = 1;
    go->SetActive(true);
    fx->Enable();
    // Reset puts the line at its starting value, which the tests read as 14 before any Play.
    fx->Reset();
    return fx;
  }
  // A missing property reads as -1, a value none of the tests expect, so it fails the comparison
  // instead of passing as 0.
  float DissolveY(RigSkeletonDissolve* fx) { return fx->mRigMaterial->GetFloat("_DissolveY").value_or(-1); }
  std::shared_ptr<Rig::SkeletonDataAsset> asset;
};

TEST_F(SkeletonEffectsTest, DissolveLowersItsLineEachFrameAndEndsOnce) {
  GameObject* go = nullptr;
  auto* fx = Dissolving(go);
  auto* sfxGo = GameObject::Create("sparks");
  auto* sparks = sfxGo->AddComponent<ParticleSystem>();
  fx->SfxList.push_back(sparks);
  EXPECT_FLOAT_EQ(fx->mRigMaterial->GetFloat("_StartingY").value(), 2);
  EXPECT_FLOAT_EQ(DissolveY(fx), 14);

  // Play takes its first step at once, with the delta time of the last frame. Running a 0.25 s
  // frame beforehand makes that step 0.25, so the line is already at 14 * 0.75 = 10.5 when Play
  // returns.
  Frames(1, 0.25);  // the frame time Play's own step sees
  int done = 0;
  fx->Play([&] { ++done; });
  EXPECT_TRUE(fx->playing);
  EXPECT_TRUE(sparks->isPlaying());
  // t = 0.75, 0.5, 0.25, 0: the line at 14 r, the sparks at the skeleton raised by it.
  const float lines[] = {10.5f, 7, 3.5f, 0};
  // Values are checked before each frame is run. In the last pass the line is at 0 and the
  // callback has still not come; the frame after that one calls it, clears playing and turns the
  // renderer off.
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(DissolveY(fx), lines[i]) << "frame " << i;
    EXPECT_FLOAT_EQ(sfxGo->transform()->position().y, 2 + lines[i]) << "frame " << i;
    EXPECT_EQ(done, 0);
    Frames(1, 0.25);
  }
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(fx->playing);
  EXPECT_FALSE(fx->mMeshRenderer->enabled());
  Frames(3, 0.25);
  EXPECT_EQ(done, 1);
}

TEST_F(SkeletonEffectsTest, PlayWhilePlayingReplacesTheCallbackAndStopCallsNone) {
  GameObject* go = nullptr;
  auto* fx = Dissolving(go);
  Frames(1, 0.25);
  int first = 0, second = 0;
  fx->Play([&] { ++first; });
  Frames(1, 0.25);
  fx->Play([&] { ++second; });  // only the callback changes: the line goes on from 7
  EXPECT_FLOAT_EQ(DissolveY(fx), 7);
  // From t = 0.5 the line needs two frames to reach 0 and a third to end. The fourth shows that
  // the second callback is not called again, and the replaced one is never called.
  Frames(4, 0.25);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);

  // The finished dissolve left the renderer disabled, so it is turned on again before the next
  // run; Stop must then leave it on and put the line back at 14.
  fx->mMeshRenderer->setEnabled(true);
  fx->Play([&] { ++first; });
  Frames(1, 0.25);
  fx->Stop();
  EXPECT_FALSE(fx->playing);
  EXPECT_TRUE(fx->mMeshRenderer->enabled());
  EXPECT_FLOAT_EQ(DissolveY(fx), 14);
  // Six frames are more than the rest of the one-second run needs, so a routine that had outlived
  // Stop would have called back by now.
  Frames(6, 0.25);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(RunningRoutineCount(), 0u);
}

TEST_F(SkeletonEffectsTest, DissolveWithoutAMeshRendererCallsBackAtOnce) {
  // This object has no skeleton to dissolve. Play still calls back, before it returns, so a caller
  // waiting for the end is not left hanging.
  auto* fx = GameObject::Create("bare")->AddComponent<RigSkeletonDissolve>();
  int done = 0;
  fx->Play([&] { ++done; });
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(fx->playing);
  // Without a material nothing is set, and nothing breaks.
  fx->SetMaterialFloat("_DissolveY", 3);
  fx->SetMaterialFloat("", 3);
}

TEST_F(SkeletonEffectsTest, SetMaterialFloatOnlyTouchesPropertiesTheShaderHas) {
  GameObject* go = nullptr;
  auto* fx = Dissolving(go);
  // Disabling gives the material its skeleton shader back. That shader has no "_Amount", so the
  // write is dropped rather than adding a property; enabling brings the dissolve shader in again.
  fx->Disable();
  EXPECT_EQ(fx->mRigMaterial->shader(), kSkeletonShader);
  fx->SetMaterialFloat("_Amount", 3);
  EXPECT_FALSE(fx->mRigMaterial->HasProperty("_Amount"));
  fx->Enable();
  EXPECT_EQ(fx->mRigMaterial->shader(), kDissolveShader);
}

TEST_F(SkeletonEffectsTest, IndistinctFollowsItsCurvesAndFadesTheSkeleton) {
  GameObject* go = RigUtility::NewRigObject(asset, false);
  auto* rig = go->GetComponent<Rig::SkeletonAnimation>();
  go->SetActive(false);
  auto* fx = go->AddComponent<RigSkeletonIndistinct>();
  fx->skeletonRenderer = rig;
  // The curve runs from 0 to 2 over the duration, so "_Amount" is twice the elapsed share while
  // alpha is one minus it: at r = 0.25 they are 0.5 and 0.75.
  fx->IndistinctCurve = AnimationCurve::Linear(0, 0, 1, 2);
  // The renderer and the curve are set while the object is inactive; activating it is what swaps
  // the shader.
  go->SetActive(true);
  EXPECT_EQ(fx->mRigMaterial->shader(), kIndistinctShader);
  Frames(1, 0.25);
  int done = 0;
  fx->Play([&] { ++done; });
  const float r[] = {0.25f, 0.5f, 0.75f, 1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(fx->mRigMaterial->GetFloat("_Amount").value(), 2 * r[i], 1e-5) << i;
    EXPECT_NEAR(rig->skeleton()->color.a, 1 - r[i], 1e-5) << i;
    Frames(1, 0.25);
  }
  EXPECT_EQ(done, 1);
  // The fade ended with alpha 0 and "_Amount" 2. Reset has to undo both, or the skeleton would
  // stay invisible.
  fx->Reset();
  EXPECT_FLOAT_EQ(rig->skeleton()->color.a, 1);
  EXPECT_FLOAT_EQ(fx->mRigMaterial->GetFloat("_Amount").value(), 0);
}

TEST_F(SkeletonEffectsTest, AlphaIsPushedOnlyWhenItChanges) {
  GameObject* go = RigUtility::NewRigObject(asset, false);
  auto* rig = go->GetComponent<Rig::SkeletonAnimation>();
  auto* a = go->AddComponent<SkeletonAnimationAlpha>();
  // The colour is written past the component. A push would set red to 1, so red still at 0.5 after
  // a frame shows that none took place.
  rig->skeleton()->color = {0.5f, 0.5f, 0.5f, 0.5f};
  Frames(1);
  EXPECT_FLOAT_EQ(rig->skeleton()->color.r, 0.5f);  // unchanged alpha: nothing pushed
  // A push replaces the whole colour with white at the new alpha, so a tint set directly on the
  // skeleton is lost as soon as alpha changes.
  a->alpha = 0.3f;
  Frames(1);
  EXPECT_EQ(rig->skeleton()->color, (ColorRGBA{1, 1, 1, 0.3f}));
}

TEST_F(SkeletonEffectsTest, RigUtilityPlayRestartsTheSameEntryAndCallsBackOnce) {
  GameObject* go = RigUtility::NewRigObject(asset, false);
  EXPECT_EQ(go->name, "New Rig Object");
  auto* rig = go->GetComponent<Rig::SkeletonAnimation>();
  int done = 0;
  RigUtility::Play(rig, "die", false, [&] { ++done; });
  auto entry = rig->state().GetCurrent(0);
  ASSERT_NE(entry, nullptr);
  // While the animation runs, the slot holds the handler of the pending callback; the checks
  // further down expect it to be null once the callback has been made.
  EXPECT_EQ(RigUtility::m_OnComplete()->operator bool(), true);
  Frames(1, 0.25);
  RigUtility::Play(rig, "die", true, nullptr);  // same, not completed: rewound, same entry
  EXPECT_EQ(rig->state().GetCurrent(0), entry);
  EXPECT_TRUE(entry->loop);
  EXPECT_FLOAT_EQ(entry->trackTime, 0);
  // Looping is turned off so that the rewound entry can complete: 0.5 s in two frames of 0.25. The
  // callback of the first Play is still called, although the second Play passed null.
  entry->loop = false;
  Frames(2, 0.25);
  EXPECT_EQ(done, 1);
  // Completion takes the handler off the entry as well as out of the slot, so playing the entry on
  // cannot call back twice.
  EXPECT_EQ(entry->completeHandlerCount(), 0u);
  EXPECT_EQ(RigUtility::m_OnComplete(), nullptr);
  // Completed and not looping: a new entry.
  RigUtility::Play(rig, "die", false, nullptr);
  EXPECT_NE(rig->state().GetCurrent(0), entry);

  int unknown = 0;
  // An animation the skeleton does not have counts as finished at once, so the callback runs
  // inside Play.
  RigUtility::Play(rig, "fly", false, [&] { ++unknown; });
  EXPECT_EQ(unknown, 1);
  RigUtility::Play(rig, "", false, [&] { ++unknown; });
  // A null skeleton is accepted, but here the callback is dropped: the count stays at 1. Code that
  // waits for the callback must check for null itself.
  RigUtility::Play(static_cast<Rig::SkeletonAnimation*>(nullptr), "die", false, [&] { ++unknown; });
  EXPECT_EQ(unknown, 1);
  // Only the returned path is checked; it is built from the two numbers, 3 and 7.
  EXPECT_EQ(RigUtility::DestroyLoader3DObject(go, 3, 7), "rigs/3/7.prefab");
  EXPECT_STREQ(RigUtility::SkinType_To_Name[2], "hei");
}

}  // namespace
