#pragma once
// Effects on skeletons: the dissolve that wipes a skeleton away from the top with particle
// effects riding the wiping line, the fade that blurs and fades it along two curves, the
// animatable alpha, and the helper that plays a named animation with a completion callback.
//
// Both effects work on the skeleton's shared material, so every skeleton drawn with that
// material dissolves or fades together; a material whose shader lacks a property is left
// alone when an effect sets it. Completion callbacks are called once, at the end of the
// frame-stepped effect, and never after Stop.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Animation/AnimationCurve.h"
#include "Engine/Async/Routine.h"
#include "Engine/Core/Scene.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Skeleton/Skeleton.h"

namespace effects {

using Callback = std::function<void()>;

inline constexpr const char* kSkeletonShader = "Rig/Skeleton";
inline constexpr const char* kDissolveShader = "Rig/Skeleton Dissolve";
inline constexpr const char* kIndistinctShader = "Rig/Skeleton Indistinct";
// Declares the three skeleton shaders and their properties (once).
void DeclareSkeletonShaders();

// What both effects share: the renderer and material taken when enabled, the callback, the
// running routine.
class SkeletonEffectBase : public Engine::Component {
 public:
  SkeletonEffectBase();
  float duration = 1;
  Engine::Ref<Engine::Rig::SkeletonRenderer> skeletonRenderer;
  Callback onComplete;
  Engine::Ref<Engine::MeshRenderer> mMeshRenderer;
  std::shared_ptr<Engine::Material> mRigMaterial;
  bool playing = false;

  void Play(Callback callback);
  void Stop();
  void Enable();
  void Disable();
  virtual void Reset() = 0;
  void SetMaterialFloat(const std::string& propertyName, float value);
  // Points the effect at a skeleton after it was enabled (scripts build objects that way):
  // takes its renderer and material as enabling does.
  void SetSkeletonRenderer(Engine::Rig::SkeletonRenderer* renderer);

 protected:
  void OnEnable() override;
  virtual Engine::Routine Run() = 0;
  virtual const char* EffectShader() const = 0;
  virtual void OnStopped() {}
  void Finish();
  Engine::RoutineHandle routine_;
};

class RigSkeletonDissolve : public SkeletonEffectBase {
 public:
  RigSkeletonDissolve() { duration = 3; }
  std::vector<Engine::Ref<Engine::ParticleSystem>> SfxList;
  float RigHeight = 14;

  void Reset() override;
  void Clear() { SfxList.clear(); }
  const char* TypeName() const override { return "RigSkeletonDissolve"; }

 protected:
  Engine::Routine Run() override;
  const char* EffectShader() const override { return kDissolveShader; }
  void OnStopped() override;
};

class RigSkeletonIndistinct : public SkeletonEffectBase {
 public:
  Engine::AnimationCurve AlphaCurve = Engine::AnimationCurve::Linear(0, 1, 1, 0);
  Engine::AnimationCurve IndistinctCurve = Engine::AnimationCurve::Linear(0, 0, 1, 1);

  void Reset() override;
  const char* TypeName() const override { return "RigSkeletonIndistinct"; }

 protected:
  void OnEnable() override;
  Engine::Routine Run() override;
  const char* EffectShader() const override { return kIndistinctShader; }
};

class SkeletonAnimationAlpha : public Engine::Component {
 public:
  float alpha = 1;
  float mAlpha = 1;
  Engine::Ref<Engine::Rig::SkeletonAnimation> mSkeletonAnimation;
  const char* TypeName() const override { return "SkeletonAnimationAlpha"; }

 protected:
  void OnEnable() override;
  void Update() override;
};

class RigUtility {
 public:
  static int ShaderProperHash_StraightAlphaInput();
  static int ShaderProperHash_StencilComp();
  static int Shader_Prop_Color();
  static const std::array<const char*, 4> SkinType_To_Name;

  static void Play(Engine::Rig::SkeletonAnimation* anim, const std::string& animName, bool loop, Callback onComplete);
  static void Play(Engine::Rig::SkeletonGraphic* anim, const std::string& animName, bool loop, Callback onComplete);
  static Engine::GameObject* NewRigObject(std::shared_ptr<Engine::Rig::SkeletonDataAsset> skeletonDataAsset, bool quiet);
  // Only forms the asset path of the object ("rigs/<main>/<sub>.prefab") and returns it:
  // what the loader object holds is not released here.
  static std::string DestroyLoader3DObject(Engine::GameObject* go, int mainId, int subId);

  // The handlers registered last, one slot per kind of target.
  static std::shared_ptr<Engine::Rig::TrackEntry::Handler>& m_OnComplete();
  static std::shared_ptr<Engine::Rig::TrackEntry::Handler>& m_OnComplete1();
};

}  // namespace effects
