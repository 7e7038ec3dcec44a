#pragma once
// Screen effects: the blurred backdrop behind dialogs (BlurUtility), the full-screen
// dual box blur and motion blur on a camera, the camera shake, and the controls scripts
// use on particle effects (Sfx, SfxMonoRotate).
//
// Everything computes real pixels through Engine's CPU blit passes; every temporary
// texture an effect takes is given back before it returns (the pool's outstanding count
// is back where it was), except BlurUtility's reusable target, which Dispose gives back.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Animation/AnimationCurve.h"
#include "Engine/Async/Routine.h"
#include "Engine/Core/Scene.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/RenderTexture.h"
#include "Engine/UI/Widgets.h"

namespace effects {

inline constexpr const char* kBlurShader = "Hidden/Blur";
inline constexpr const char* kDualBoxBlurShader = "Hidden/DualBoxBlur";
inline constexpr const char* kMotionBlurShader = "Hidden/MotionBlur";
void DeclareScreenShaders();

enum class DownSampleType { X1 = 1, X2 = 2, X4 = 4, X8 = 8 };

class BlurUtility : public Engine::Component {
 public:
  // The one instance (the last woken), or none.
  static BlurUtility* Instance();
  // The instance, made on an object of its own that survives scene changes when there is
  // none (with a material of the blur shader).
  static BlurUtility* GetOrCreate();

  DownSampleType downSample = DownSampleType::X8;
  int iteration = 2;
  float radius = 0.5f;
  std::shared_ptr<Engine::Material> blurMat;
  // The UI's camera, drawn over the scene without clearing.
  Engine::Ref<Engine::Camera> uiCamera;
  std::shared_ptr<Engine::RenderTexture> mBlurTexture;

  std::shared_ptr<Engine::RenderTexture> BlurTexture();
  void ToBlur(Engine::UI::Loader* gLoader, Engine::Camera* cam, std::shared_ptr<Engine::RenderTexture> rt);
  void Render(Engine::Camera* cam, const std::shared_ptr<Engine::RenderTexture>& rt);
  void Dispose();
  const char* TypeName() const override { return "BlurUtility"; }

 protected:
  void Awake() override;
  void OnDestroy() override;
};

class PostEffectsBase : public Engine::ImageEffect {
 public:
  // The material for the shader: made on first use and reused; none for an empty or
  // undeclared shader name.
  std::shared_ptr<Engine::Material> CheckShaderAndCreateMaterial(const std::string& shader,
                                                                 std::shared_ptr<Engine::Material>& material);
};

class DualBoxBlurVfx : public PostEffectsBase {
 public:
  std::string dualBoxBlurShader = kDualBoxBlurShader;
  std::shared_ptr<Engine::Material> dualBoxBlurMaterial;
  int Iteration = 4;
  float BlurRadius = 5;
  void OnRenderImage(Engine::RenderTexture& src, Engine::RenderTexture& dst) override;
  const char* TypeName() const override { return "DualBoxBlurVfx"; }
};

class MotionBlur : public PostEffectsBase {
 public:
  std::string motionBlurShader = kMotionBlurShader;
  std::shared_ptr<Engine::Material> motionBlurMaterial;
  float blurAmount = 0.5f;
  std::shared_ptr<Engine::RenderTexture> accumulationTexture;
  void OnRenderImage(Engine::RenderTexture& src, Engine::RenderTexture& dst) override;
  const char* TypeName() const override { return "MotionBlur"; }

 protected:
  void OnDisable() override { accumulationTexture = nullptr; }
};

class ShakeCameraVfx : public Engine::Component {
 public:
  float AmplitudeMaxHorizontal = 0.3f, AmplitudeMaxVertical = 0.3f;
  Engine::AnimationCurve AmplitudeHorizontal = Engine::AnimationCurve::Linear(0, 1, 1, 0);
  Engine::AnimationCurve AmplitudeVertical = Engine::AnimationCurve::Linear(0, 1, 1, 0);
  float ShakeTime = 0.75f;
  Engine::Vector3 oriPos;
  Engine::Vector3 velocity;
  // Uniform in -1..1; tests give their own.
  std::function<float()> random;

  void StartShake() { Shake(ShakeTime); }
  void Shake(float duration);
  const char* TypeName() const override { return "ShakeCameraVfx"; }

 protected:
  void Awake() override;

 private:
  Engine::Routine Run(float duration);
};

class Sfx : public Engine::Component {
 public:
  float duration = 1;
  std::vector<Engine::Ref<Engine::ParticleSystem>> particleSystems;
  std::vector<Engine::Ref<Engine::TrailRenderer>> trailRenderers;
  std::vector<Engine::Ref<Engine::MeshRenderer>> meshRenderers;
  std::vector<Engine::Ref<Engine::ParticleSystemRenderer>> particleSystemRenderers;
  bool materialCloned = false;
  std::map<Engine::Renderer*, std::shared_ptr<Engine::Material>> materialLookup;

  void SetMaterialFloat(const std::string& name, const std::string& paramName, float value);
  void SetMaterialTexOffset(const std::string& name, Engine::Vector2 offset);
  void SetColor(Engine::ColorRGBA color);
  void CloneParticleSystemRendererMat();
  void ResetMaterial();
  const char* TypeName() const override { return "Sfx"; }

 protected:
  void Awake() override;
  void OnDestroy() override;
};

struct RotateInfo {
  Engine::Ref<Engine::GameObject> sfxMonoGo;
  float rotateSpeed = 0;
  Engine::Vector3 rotateDirection;
  bool ignoreTimeScale = false;
};

class SfxMonoRotate : public Engine::Component {
 public:
  std::vector<RotateInfo> sfxMonoList;
  const char* TypeName() const override { return "SfxMonoRotate"; }

 protected:
  void Update() override;
};

// Critically damped approach of `target`, as the camera helpers use it.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt);
Engine::Vector3 SmoothDamp(Engine::Vector3 current, Engine::Vector3 target, Engine::Vector3& velocity, float smoothTime,
                           float dt);
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt);

}  // namespace effects
