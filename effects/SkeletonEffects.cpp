/*
 * Runs two frame-stepped effects on a skeleton's material and starts named animations with a
 * one-shot completion handler. An effect first takes the mesh renderer and its shared material in
 * OnEnable; Play then resets the shader values and starts the derived Run routine, which writes
 * new values each step and ends in Finish, where the mesh is hidden and the callback called. The
 * routine, Finish and Stop share the playing flag and the stored callback. Shader values reach the
 * material only while its current shader has the property, so the effect's shader has to be set
 * before they count.
 */
#include "effects/SkeletonEffects.h"

#include <algorithm>

#include <fmt/format.h>

#include "Engine/Core/ProcessState.h"
#include "Engine/Core/Time.h"
#include "Engine/Render/Shader.h"

namespace effects {

using namespace Engine;

void DeclareSkeletonShaders() {
  static const bool once = [] {
    Shader::Declare(kSkeletonShader, {{"_Color", ColorRGBA{}}, {"_StraightAlphaInput", 0.0f}, {"_StencilComp", 8.0f}});
    Shader::Declare(kDissolveShader, {{"_Color", ColorRGBA{}}, {"_StartingY", 0.0f}, {"_DissolveY", 0.0f}});
    Shader::Declare(kIndistinctShader, {{"_Color", ColorRGBA{}}, {"_Amount", 0.0f}});
    return true;
  }();
  (void)once;
}

namespace {
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Delta() { return static_cast<float>(Time::deltaTime()); }
}  // namespace

SkeletonEffectBase::SkeletonEffectBase() { DeclareSkeletonShaders(); }

// Goes through the virtual OnEnable, so a derived effect also does its own setup, such as
// switching the shader. On an inactive component the renderer is only stored, and the next
// enabling picks it up.
void SkeletonEffectBase::SetSkeletonRenderer(Rig::SkeletonRenderer* renderer) {
  skeletonRenderer = renderer;
  if (isActiveAndEnabled()) OnEnable();
}

void SkeletonEffectBase::OnEnable() {
  if (auto* sr = skeletonRenderer.get()) {
    mMeshRenderer = sr->meshRenderer();
    mRigMaterial = mMeshRenderer ? mMeshRenderer->sharedMaterial() : nullptr;
  }
  Reset();
}

// While a run is under way, a second Play only swaps the callback: the first one is dropped
// uncalled and the running effect keeps its progress. The playing flag is raised inside Run, not
// here.
void SkeletonEffectBase::Play(Callback callback) {
  onComplete = std::move(callback);
  if (playing) return;
  Reset();
  routine_ = StartRoutine(this, Run());
}

// The routine is stopped first, so no later step can overwrite the values Reset puts back.
// Enabling the mesh also brings back a skeleton that a completed run had hidden.
void SkeletonEffectBase::Stop() {
  routine_.Stop();
  OnStopped();
  if (auto* mr = mMeshRenderer.get()) mr->setEnabled(true);
  Reset();
  onComplete = nullptr;
  playing = false;
}

// The fade calls this from its own OnEnable. The dissolve does not, so its property writes are
// skipped until something calls Enable or the material already has the dissolve shader.
void SkeletonEffectBase::Enable() {
  if (mRigMaterial) mRigMaterial->SetShader(EffectShader());
}

void SkeletonEffectBase::Disable() {
  if (mRigMaterial) mRigMaterial->SetShader(kSkeletonShader);
}

void SkeletonEffectBase::SetMaterialFloat(const std::string& propertyName, float value) {
  if (propertyName.empty() || !mRigMaterial || !mRigMaterial->HasProperty(propertyName)) return;
  mRigMaterial->SetFloat(propertyName, value);
}

void SkeletonEffectBase::Finish() {
  if (auto* mr = mMeshRenderer.get()) mr->setEnabled(false);
  // Cleared before the callback runs; otherwise a Play made from the callback would take the early
  // return and start nothing.
  playing = false;
  // The callback may start the effect again, which stores a new one.
  if (auto cb = std::move(onComplete)) {
    // A moved-from std::function has an unspecified state, so it is emptied explicitly.
    onComplete = nullptr;
    cb();
  }
}

// Puts the line back at full height, measured from the skeleton's current world y.
void RigSkeletonDissolve::Reset() {
  if (auto* sr = skeletonRenderer.get()) SetMaterialFloat("_StartingY", sr->transform()->position().y);
  SetMaterialFloat("_DissolveY", RigHeight);
}

void RigSkeletonDissolve::OnStopped() {
  for (auto& ps : SfxList)
    if (ps) ps->Stop();
}

Routine RigSkeletonDissolve::Run() {
  if (!mMeshRenderer) {
    // With no mesh to work on, the effect counts as finished at once, so a caller waiting for the
    // callback is not left hanging.
    if (auto cb = std::move(onComplete)) {
      onComplete = nullptr;
      cb();
    }
    co_return;
  }
  playing = true;
  mMeshRenderer->setEnabled(true);
  float t = duration;
  // Taken once per run: the particle effects do not follow a skeleton that moves while it
  // dissolves.
  const Vector3 origin = skeletonRenderer ? skeletonRenderer->transform()->position() : transform()->position();
  const Vector3 start = origin + Vector3{0, RigHeight, 0};
  for (auto& ps : SfxList)
    if (ps) ps->Play();
  // The body runs at least once, so a zero duration still writes the end state (r = 0). With
  // duration 3 and RigHeight 14, t = 1.5 gives r = 0.5: _DissolveY becomes 7 and the particles sit
  // 7 units above the origin. The last step may take t below 0, which the clamps turn into 0, and
  // it is yielded before Finish hides the mesh.
  do {
    t -= Delta();
    const float r = duration > 0 ? t / duration : 0;
    SetMaterialFloat("_DissolveY", std::clamp(RigHeight * r, 0.0f, RigHeight));
    const float k = Clamp01(r);
    for (auto& ps : SfxList)
      if (ps) ps->transform()->setPosition(origin + (start - origin) * k);
    co_yield NextStep{};
  } while (t > 0);
  Finish();
}

void RigSkeletonIndistinct::OnEnable() {
  if (auto* sr = skeletonRenderer.get()) {
    mMeshRenderer = sr->meshRenderer();
    mRigMaterial = mMeshRenderer ? mMeshRenderer->sharedMaterial() : nullptr;
  }
  // The shader comes before Reset, because _Amount is skipped on a material whose shader lacks it.
  Enable();
  Reset();
}

void RigSkeletonIndistinct::Reset() {
  SetMaterialFloat("_Amount", 0);
  if (auto* sr = skeletonRenderer.get())
    if (auto* sk = sr->skeleton()) sk->color.a = 1;
}

Routine RigSkeletonIndistinct::Run() {
  if (!mMeshRenderer) {
    if (auto cb = std::move(onComplete)) {
      onComplete = nullptr;
      cb();
    }
    co_return;
  }
  playing = true;
  mMeshRenderer->setEnabled(true);
  float t = 0;
  // A zero duration skips the loop, so the division below never sees 0. The last r can exceed 1:
  // with duration 1 and steps of 0.4 the curves are read at 0.4, 0.8 and 1.2.
  while (t < duration) {
    t += Delta();
    const float r = t / duration;
    SetMaterialFloat("_Amount", IndistinctCurve.Evaluate(r));
    if (auto* sr = skeletonRenderer.get())
      if (auto* sk = sr->skeleton()) sk->color.a = AlphaCurve.Evaluate(r);
    co_yield NextStep{};
  }
  Finish();
}

void SkeletonAnimationAlpha::OnEnable() {
  // The value present on enabling counts as already applied; only a later change reaches the
  // skeleton.
  mAlpha = alpha;
  mSkeletonAnimation = gameObject()->GetComponent<Rig::SkeletonAnimation>();
}

void SkeletonAnimationAlpha::Update() {
  if (alpha == mAlpha) return;
  // Replaces the whole color, so a tint set elsewhere is lost when alpha changes.
  if (auto* sa = mSkeletonAnimation.get())
    if (auto* sk = sa->skeleton()) sk->color = ColorRGBA{1, 1, 1, alpha};
  mAlpha = alpha;
}

const std::array<const char*, 4> RigUtility::SkinType_To_Name = {"bai", "bai", "hei", "huang"};

int RigUtility::ShaderProperHash_StraightAlphaInput() { return Shader::PropertyToID("_StraightAlphaInput"); }
int RigUtility::ShaderProperHash_StencilComp() { return Shader::PropertyToID("_StencilComp"); }
int RigUtility::Shader_Prop_Color() { return Shader::PropertyToID("_Color"); }

namespace {
using HandlerPtr = std::shared_ptr<Rig::TrackEntry::Handler>;
HandlerPtr g_onComplete, g_onComplete1;
const ProcessStateReset g_reset{"RigUtility", ResetStage::Services, [] {
                                  g_onComplete = nullptr;
                                  g_onComplete1 = nullptr;
                                }};

// A missing skeleton or empty name returns without calling back, while an unknown animation calls
// back immediately.
void PlayOn(const Rig::Skeleton* skeleton, Rig::AnimationState& state, const std::string& animName, bool loop,
            Callback onComplete, HandlerPtr& slot) {
  if (!skeleton || animName.empty()) return;
  const Rig::Animation* anim = skeleton->data().FindAnimation(animName);
  if (!anim) {
    if (onComplete) onComplete();
    return;
  }
  // An entry already playing this animation is kept and rewound; a new one is set for another
  // animation or when a non-looping entry has completed.
  auto entry = state.GetCurrent(0);
  if (!entry || entry->animation() != anim || (entry->IsComplete() && !entry->loop))
    entry = state.SetAnimation(0, *anim, loop);
  else
    entry->loop = loop;
  entry->Rewind();
  if (!onComplete) return;
  auto handler = std::make_shared<Rig::TrackEntry::Handler>();
  *handler = [onComplete = std::move(onComplete), &slot](Rig::TrackEntry& e) {
    // Copies first: removing the handler from the entry may free this very closure.
    Callback cb = onComplete;
    // The slot is emptied before the callback, so a Play made inside it can store its own handler
    // without losing it here. The local pointer keeps the old handler alive until it is removed,
    // which makes it fire once even on a looping entry.
    HandlerPtr current = slot;
    slot = nullptr;
    cb();
    if (current) e.RemoveComplete(current);
  };
  slot = handler;
  entry->AddComplete(handler);
}
}  // namespace

HandlerPtr& RigUtility::m_OnComplete() { return g_onComplete; }
HandlerPtr& RigUtility::m_OnComplete1() { return g_onComplete1; }

void RigUtility::Play(Rig::SkeletonAnimation* anim, const std::string& animName, bool loop, Callback onComplete) {
  if (!anim) return;
  PlayOn(anim->skeleton(), anim->state(), animName, loop, std::move(onComplete), g_onComplete);
}

void RigUtility::Play(Rig::SkeletonGraphic* anim, const std::string& animName, bool loop, Callback onComplete) {
  if (!anim) return;
  PlayOn(anim->skeleton(), anim->state(), animName, loop, std::move(onComplete), g_onComplete1);
}

GameObject* RigUtility::NewRigObject(std::shared_ptr<Rig::SkeletonDataAsset> skeletonDataAsset, bool quiet) {
  GameObject* go = GameObject::Create("New Rig Object");
  auto* sa = go->AddComponent<Rig::SkeletonAnimation>();
  sa->quiet = quiet;
  // The asset has to be in place before Initialize is called.
  sa->skeletonDataAsset = std::move(skeletonDataAsset);
  sa->Initialize(true);
  return go;
}

std::string RigUtility::DestroyLoader3DObject(GameObject*, int mainId, int subId) {
  return fmt::format("rigs/{0}/{1}.prefab", mainId, subId);
}

}  // namespace effects
