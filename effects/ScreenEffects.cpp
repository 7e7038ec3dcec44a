/*
 * Holds the full-screen effects, the damping functions that cameras share, and the runtime control
 * of effect materials. The blur utility is a single scene-surviving object that renders cameras
 * into a reduced target, blurs it and copies it to a UI loader. The image effects work on the
 * frame handed to them and pass it through unchanged when their shader is absent. Temporary render
 * textures are borrowed and must be released by whoever took them. The effect component gathers
 * its renderers once in Awake, and its later calls work on those lists.
 */
#include "effects/ScreenEffects.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "Engine/Core/ProcessState.h"
#include "Engine/Core/Time.h"
#include "Engine/Render/Blit.h"
#include "Engine/Render/Geometry.h"
#include "Engine/Render/Shader.h"
#include "Engine/Render/Texture2D.h"
#include "T7Framework/ForScript/MonoLoops.h"

namespace effects {

using namespace Engine;

// The static initialiser runs the declarations once, however many effects call this, so it can
// precede any use of the shaders.
void DeclareScreenShaders() {
  static const bool once = [] {
    Shader::Declare(kBlurShader, {{"_Size", 1.0f}});
    Shader::Declare(kDualBoxBlurShader, {{"_BlurOffset", Vector4{}}});
    Shader::Declare(kMotionBlurShader, {{"_BlurAmount", 1.0f}});
    return true;
  }();
  (void)once;
}

namespace {
Ref<BlurUtility> g_blur;
// At application quit MonoLoops releases the blur target (nothing without a blur utility).
const bool g_quitHook = [] {
  T7Framework::ForScript::MonoLoops::quitHooks().releaseBlurUtility = [] {
    if (auto* b = BlurUtility::Instance()) b->Dispose();
  };
  return true;
}();
const ProcessStateReset g_reset{"BlurUtility", ResetStage::Services, [] { g_blur = nullptr; }};

using RT = std::shared_ptr<RenderTexture>;
// Halving a small size can reach 0, so each side is raised to at least 1.
RT Temp(int w, int h) { return RenderTexture::GetTemporary(std::max(1, w), std::max(1, h)); }
}  // namespace

BlurUtility* BlurUtility::Instance() { return g_blur.get(); }

// g_blur is set by Awake, not here, so a utility already placed in a scene is found and returned
// first.
BlurUtility* BlurUtility::GetOrCreate() {
  if (auto* b = Instance()) return b;
  auto* go = GameObject::Create("BlurUtility");
  Scene::DontDestroyOnLoad(go);
  auto* b = go->AddComponent<BlurUtility>();
  // Made here, it has no authored material: it gets one of the blur shader, else it could
  // never blur.
  b->blurMat = std::make_shared<Material>(kBlurShader);
  b->blurMat->name = kBlurShader;
  return b;
}

void BlurUtility::Awake() {
  DeclareScreenShaders();
  g_blur = this;
  Scene::DontDestroyOnLoad(gameObject());
}

// The check matters when a second utility has woken since: it is then the current one and must
// stay registered.
void BlurUtility::OnDestroy() {
  Dispose();
  if (g_blur.get() == this) g_blur = nullptr;
}

// Returns a cached target that this object owns, so callers must not release it. A divisor of 4
// turns a 1920x1080 screen into 480x270. A changed screen size or divisor swaps the target for a
// new one. downSample must convert to at least 1, since it divides.
RT BlurUtility::BlurTexture() {
  const int ds = static_cast<int>(downSample);
  const int w = Screen::width() / ds, h = Screen::height() / ds;
  if (mBlurTexture && (mBlurTexture->width() != w || mBlurTexture->height() != h)) {
    RenderTexture::ReleaseTemporary(mBlurTexture);
    mBlurTexture = nullptr;
  }
  if (!mBlurTexture) mBlurTexture = Temp(w, h), mBlurTexture->Create();
  return mBlurTexture;
}

// Copies the blurred picture out rather than handing over rt, because the cached target is reused
// by the next blur and released by Dispose. A native texture already on the loader is overwritten
// in place, so whatever else shows it changes too.
void BlurUtility::ToBlur(UI::Loader* gLoader, Camera* cam, RT rt) {
  if (!gLoader) return;
  if (!rt) rt = BlurTexture();
  Render(cam, rt);
  if (gLoader->texture && gLoader->texture->nativeTexture) {
    rt->CopyTo(*gLoader->texture->nativeTexture);
  } else {
    auto tex = std::make_shared<Texture2D>(rt->width(), rt->height());
    rt->CopyTo(*tex);
    gLoader->texture = std::make_shared<UI::UiTexture>(UI::UiTexture{tex, {}});
  }
}

// Draws the scene camera and then the UI camera into rt and blurs the result in place. Without a
// camera argument the main camera is used.
void BlurUtility::Render(Camera* cam, const RT& rt) {
  if (!blurMat || !rt) return;
  if (!cam) cam = Camera::main();
  auto tmp = Temp(rt->width(), rt->height());
  // Borrows a camera for one render and then restores its target and clear flags, or it would go
  // on drawing into rt instead of its usual output.
  auto renderInto = [&](Camera* c, bool clear) {
    auto keepTarget = c->targetTexture;
    auto keepFlags = c->clearFlags;
    c->targetTexture = rt;
    if (!clear) c->clearFlags = CameraClearFlags::Nothing;
    c->Render();
    c->targetTexture = keepTarget;
    c->clearFlags = keepFlags;
  };
  if (cam) {
    // rt is cleared once by hand and both cameras then render without clearing, so the UI lands on
    // top of the scene instead of erasing it.
    rt->Clear(ColorRGBA{0, 0, 0, 0});
    renderInto(cam, false);
  }
  if (auto* ui = uiCamera.get()) renderInto(ui, false);
  blurMat->SetFloat("_Size", radius);
  // Each round goes from rt to tmp with pass 1 and back with pass 2, so the result is in rt
  // whatever the count; zero rounds leave it sharp. Contents are discarded only after they have
  // been read.
  for (int i = 0; i < iteration; ++i) {
    Blit(*rt, *tmp, blurMat.get(), 1);
    rt->DiscardContents();
    Blit(*tmp, *rt, blurMat.get(), 2);
    tmp->DiscardContents();
  }
  RenderTexture::ReleaseTemporary(tmp);
}

// Clearing the pointer makes a second call harmless, as when the quit hook runs before OnDestroy.
void BlurUtility::Dispose() {
  if (mBlurTexture) RenderTexture::ReleaseTemporary(mBlurTexture);
  mBlurTexture = nullptr;
}

// Reuses the caller's material while its shader name still matches and otherwise replaces it, so
// changing the shader name takes effect on the next frame. A null result tells the caller to copy
// the image through untouched.
std::shared_ptr<Material> PostEffectsBase::CheckShaderAndCreateMaterial(const std::string& shader,
                                                                        std::shared_ptr<Material>& material) {
  DeclareScreenShaders();
  if (shader.empty() || !Shader::Exists(shader)) return nullptr;
  if (material && material->shader() == shader) return material;
  material = std::make_shared<Material>(shader);
  material->name = shader;
  return material;
}

void DualBoxBlurVfx::OnRenderImage(RenderTexture& src, RenderTexture& dst) {
  auto mat = CheckShaderAndCreateMaterial(dualBoxBlurShader, dualBoxBlurMaterial);
  if (!mat) {
    Blit(src, dst);
    return;
  }
  // Sizes are kept at one texel at least: a tiny screen would otherwise ask for nothing.
  int w = std::max(1, src.width() / 2), h = std::max(1, src.height() / 2);
  RT a = Temp(w, h), b = Temp(w, h);
  Blit(src, *a, mat.get(), 0);
  // The offset is set once, as a fraction of the half-size picture, and is kept for the smaller
  // levels. With BlurRadius 1 and a source 1920 wide it is 1/960: one texel at width 960, a
  // quarter of a texel at 240.
  mat->SetVector("_BlurOffset", Vector4{BlurRadius / static_cast<float>(w), BlurRadius / static_cast<float>(h), 0, 0});
  // Releases before borrowing, so it may only be given the texture whose picture is no longer
  // needed. The loops keep to this by replacing the one they are about to write.
  auto replace = [](RT& t, int tw, int th) {
    RenderTexture::ReleaseTemporary(t);
    t = Temp(tw, th);
  };
  // Each round shrinks by four in two halvings. From 960x540, b becomes 480x270 and a 240x135; a
  // second round gives 120x67 and 60x33.
  for (int i = 0; i < Iteration; ++i) {
    replace(b, w / 2, h / 2);
    Blit(*a, *b, mat.get(), 0);
    replace(a, w / 4, h / 4);
    w = std::max(1, w / 4);
    h = std::max(1, h / 4);
    Blit(*b, *a, mat.get(), 0);
  }
  // Climbs back by doubling twice per round. Integer division on the way down means sizes need not
  // return exactly: a height of 135 shrinks to 33 and comes back as 132.
  for (int i = 0; i < Iteration; ++i) {
    replace(b, 2 * w, 2 * h);
    Blit(*a, *b, mat.get(), 0);
    replace(a, 4 * w, 4 * h);
    w *= 4;
    h *= 4;
    Blit(*b, *a, mat.get(), 0);
  }
  Blit(*b, dst, mat.get(), 0);
  RenderTexture::ReleaseTemporary(a);
  RenderTexture::ReleaseTemporary(b);
}

// Draws each frame onto a texture that survives between frames, then shows that texture, so
// earlier frames leave a trail.
void MotionBlur::OnRenderImage(RenderTexture& src, RenderTexture& dst) {
  auto mat = CheckShaderAndCreateMaterial(motionBlurShader, motionBlurMaterial);
  if (!mat) {
    Blit(src, dst);
    return;
  }
  // On first use or after a size change the history starts as a copy of the current frame, so no
  // undefined pixels are blended in.
  if (!accumulationTexture || accumulationTexture->width() != src.width() ||
      accumulationTexture->height() != src.height()) {
    accumulationTexture = std::make_shared<RenderTexture>(src.width(), src.height(), 0);
    accumulationTexture->hideAndDontSave = true;
    Blit(src, *accumulationTexture);
  }
  // The old contents are needed by the next blit, so this marks their reuse as intended.
  accumulationTexture->MarkRestoreExpected();
  // The value is inverted: a blurAmount of 0.9 reaches the shader as 0.1.
  mat->SetFloat("_BlurAmount", 1 - blurAmount);
  Blit(src, *accumulationTexture, mat.get(), 0);
  Blit(*accumulationTexture, dst);
}

// Moves as a critically damped spring, with a polynomial in place of the exponential. The caller
// keeps `velocity` between calls. From 0 to 10 at rest, with smoothTime 0.1 and dt 0.02, x is 0.4,
// exp about 0.670 and the result about 0.62, with velocity near 53.6. A dt of 0 returns the
// current value.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * exp;
  float out = target + (change + temp) * exp;
  // Never overshoot the target.
  if ((target - current > 0) == (out > target)) {
    // Also reached when current already equals target and the step does not pass above it. As out
    // is now the target, velocity becomes 0 either way.
    out = target;
    velocity = dt > 0 ? (out - target) / dt : 0;
  }
  return out;
}

// Damps each axis by itself, so one axis can arrive and stop while the others still move.
Vector3 SmoothDamp(Vector3 c, Vector3 t, Vector3& v, float smoothTime, float dt) {
  return {SmoothDamp(c.x, t.x, v.x, smoothTime, dt), SmoothDamp(c.y, t.y, v.y, smoothTime, dt),
          SmoothDamp(c.z, t.z, v.z, smoothTime, dt)};
}

// Brings the difference into -180 to 180 and aims at current plus that. From 350 to 10, -340
// becomes 20 and the goal is 370, so the result may lie outside 0 to 360.
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt) {
  float delta = std::fmod(target - current, 360.0f);
  if (delta > 180) delta -= 360;
  if (delta < -180) delta += 360;
  return SmoothDamp(current, current + delta, velocity, smoothTime, dt);
}

void ShakeCameraVfx::Awake() {
  oriPos = transform()->position();
  // A generator assigned before Awake is kept; the default yields values from -1 up to 1.
  if (!random) {
    random = [] {
      static std::mt19937 gen{std::random_device{}()};
      return std::uniform_real_distribution<float>(-1.0f, 1.0f)(gen);
    };
  }
}

void ShakeCameraVfx::Shake(float duration) { StartRoutine(this, Run(duration)); }

// Chases random points around the starting position, scaled by curves read at the elapsed
// fraction. Targets are built from origin, not from the last position, so the shake does not
// wander, and the final line removes what offset remains. While deltaTime is 0 the shake waits
// rather than ending.
Routine ShakeCameraVfx::Run(float duration) {
  const Vector3 origin = transform()->position();
  velocity = {};
  float e = 0;
  while (e < duration) {
    const float k = e / duration;
    const float r1 = random(), r2 = random();
    const Vector3 target = origin + Vector3{r1 * AmplitudeMaxHorizontal * AmplitudeHorizontal.Evaluate(k),
                                            AmplitudeMaxVertical * AmplitudeVertical.Evaluate(k) * r2, 0};
    const float dt = static_cast<float>(Time::deltaTime());
    transform()->setPosition(SmoothDamp(transform()->position(), target, velocity, 0.08f, dt));
    e += dt;
    co_yield NextStep{};
  }
  transform()->setPosition(origin);
}

// The lists are filled only here, so renderers added to the effect later are not reached by the
// setters.
void Sfx::Awake() {
  for (auto* ps : gameObject()->GetComponentsInChildren<ParticleSystem>(true)) {
    particleSystems.emplace_back(ps);
    if (auto* r = ps->renderer()) particleSystemRenderers.emplace_back(r);
  }
  for (auto* t : gameObject()->GetComponentsInChildren<TrailRenderer>(true)) trailRenderers.emplace_back(t);
  for (auto* m : gameObject()->GetComponentsInChildren<MeshRenderer>(true)) meshRenderers.emplace_back(m);
}

// `name` selects only among mesh renderers, and the first match ends that search. Particle
// renderers ignore it: each one whose material has the property is changed. They are written
// through the shared material, so call CloneParticleSystemRendererMat first to keep the change to
// this effect.
void Sfx::SetMaterialFloat(const std::string& name, const std::string& paramName, float value) {
  for (auto& mr : meshRenderers)
    if (mr && mr->name() == name) {
      if (auto m = mr->material()) m->SetFloat(paramName, value);
      break;
    }
  for (auto& pr : particleSystemRenderers)
    if (auto m = pr ? pr->sharedMaterial() : nullptr; m && m->HasProperty(paramName)) m->SetFloat(paramName, value);
}

// Here `name` is the texture property, not an object name. One mesh renderer at most is changed,
// but all particle materials that have the property are.
void Sfx::SetMaterialTexOffset(const std::string& name, Vector2 offset) {
  for (auto& mr : meshRenderers)
    if (auto m = mr ? mr->sharedMaterial() : nullptr; m && m->HasProperty(name)) {
      mr->material()->SetTextureOffset(name, offset);
      break;
    }
  for (auto& pr : particleSystemRenderers)
    if (auto m = pr ? pr->sharedMaterial() : nullptr; m && m->HasProperty(name)) m->SetTextureOffset(name, offset);
}

void Sfx::SetColor(ColorRGBA color) {
  auto paint = [&](Renderer* r) {
    auto m = r ? r->sharedMaterial() : nullptr;
    if (!m) return;
    for (const char* p : {"_Color", "_MainColor"})
      if (m->HasProperty(p)) m->SetColor(p, color);
  };
  for (auto& mr : meshRenderers) paint(mr.get());
  for (auto& pr : particleSystemRenderers) paint(pr.get());
}

// Gives each particle renderer its own copy and remembers the original for ResetMaterial. The flag
// stops a second call from recording the copies as originals.
void Sfx::CloneParticleSystemRendererMat() {
  if (materialCloned || particleSystemRenderers.empty()) return;
  materialLookup.clear();
  for (auto& pr : particleSystemRenderers) {
    auto shared = pr ? pr->sharedMaterial() : nullptr;
    if (!shared) continue;
    materialLookup[pr.get()] = shared;
    pr->setMaterial(shared->Clone());
  }
  materialCloned = true;
}

void Sfx::ResetMaterial() {
  if (!materialCloned) return;
  // The stored pointer r is only compared, never followed, so an entry whose renderer has gone is
  // passed over.
  for (auto& [r, original] : materialLookup) {
    for (auto& pr : particleSystemRenderers)
      if (pr.get() == r) {
        // The copy is destroyed before the original replaces it, while the renderer still leads to
        // it.
        if (auto cur = pr->sharedMaterial()) cur->Destroy();
        pr->setSharedMaterial(original);
      }
  }
  materialCloned = false;
  materialLookup.clear();
}

void Sfx::OnDestroy() {
  // Only copies made here are destroyed: the shared originals belong to the effect asset.
  if (materialCloned)
    for (auto& pr : particleSystemRenderers)
      if (auto cur = pr ? pr->sharedMaterial() : nullptr) cur->Destroy();
  materialLookup.clear();
}

// Multiplying the step on the right turns the object about its own axes. Direction (0,1,0) at
// speed 90 with dt 0.02 adds 1.8 degrees. Entries with ignoreTimeScale keep turning while scaled
// time stands still.
void SfxMonoRotate::Update() {
  for (auto& info : sfxMonoList) {
    auto* go = info.sfxMonoGo.get();
    if (!go) continue;
    const float dt = static_cast<float>(info.ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime());
    Transform* t = go->transform();
    const Quaternion turned =
        Quaternion::Euler(t->localEulerAngles) * Quaternion::Euler(info.rotateDirection * (dt * info.rotateSpeed));
    t->localEulerAngles = turned.eulerAngles();
  }
}

}  // namespace effects
