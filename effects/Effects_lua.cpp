// What scripts reach of the scene effects and camera helpers: the dissolve and RigUtility,
// the blurred backdrop, particle-effect controls and motion blur, the follow camera, camera
// geometry, hexagon cells, fog settings, display cases and spawn blocks.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "Engine/Lua/Class.h"
#include "Engine/Lua/Components.h"
#include "effects/SceneTuners.h"
#include "effects/ScreenEffects.h"
#include "effects/SkeletonEffects.h"
#include "effects/VideoPlayUtility.h"

namespace effects {
namespace {

using Engine::GameObject;
using Engine::Vector3;

template <class C>
std::shared_ptr<C> Shared(C* c) {
  return c ? std::static_pointer_cast<C>(c->shared_from_this()) : nullptr;
}

// A Lua callback as a plain one; nil gives none.
Callback Wrap(std::optional<std::function<void()>> fn) { return fn ? Callback(*fn) : Callback(); }

void BindEffects(lua_State* L) {
  using Engine::Lua::Class;

  Class<RigSkeletonDissolve>(L, "RigSkeletonDissolve")
      .Static("AddTo", [](GameObject& go) { return Engine::Lua::AddComponentFor<RigSkeletonDissolve>(go, "RigSkeletonDissolve.AddTo"); },
          "(gameObject) -- adds the component to the object")
      .Property("duration", &RigSkeletonDissolve::duration)
      .Property("RigHeight", &RigSkeletonDissolve::RigHeight)
      .Property("playing", [](RigSkeletonDissolve& d) { return d.playing; })
      .Method("Play", [](RigSkeletonDissolve& d, std::optional<std::function<void()>> cb) { d.Play(Wrap(std::move(cb))); },
          "(onComplete?) -- stores the callback; starts the dissolve unless it is already running")
      .Method("Stop", &RigSkeletonDissolve::Stop, "no callback is called")
      .Method("Enable", &RigSkeletonDissolve::Enable)
      .Method("Disable", &RigSkeletonDissolve::Disable)
      .Method("Reset", &RigSkeletonDissolve::Reset)
      .Method("Clear", &RigSkeletonDissolve::Clear)
      .Method("SetMaterialFloat", &RigSkeletonDissolve::SetMaterialFloat,
          "(propertyName, value) -- only a property the material's shader has");

  Class<RigUtility>(L, "RigUtility")
      .StaticProperty("ShaderProperHash_StraightAlphaInput", [] { return RigUtility::ShaderProperHash_StraightAlphaInput(); })
      .StaticProperty("ShaderProperHash_StencilComp", [] { return RigUtility::ShaderProperHash_StencilComp(); })
      .StaticProperty("Shader_Prop_Color", [] { return RigUtility::Shader_Prop_Color(); })
      .Static("SkinType_To_Name", [](int type) {
        if (type < 0 || type >= static_cast<int>(RigUtility::SkinType_To_Name.size()))
          throw std::invalid_argument("RigUtility.SkinType_To_Name: no skin type " + std::to_string(type) + " (0 to 3)");
        return std::string(RigUtility::SkinType_To_Name[static_cast<std::size_t>(type)]);
      }, "(type) -- 0 to 3")
      .Static("DestroyLoader3DObject",
              [](GameObject* go, int mainId, int subId) { return RigUtility::DestroyLoader3DObject(go, mainId, subId); },
          "(go, mainId, subId) -- gives the asset path \"rigs/main/sub.prefab\"; releases nothing");

  Class<BlurUtility>(L, "BlurUtility")
      .StaticProperty("Instance", [] { return Shared(BlurUtility::GetOrCreate()); },
          "made on an object of its own when there is none")
      .Property("downSample", [](BlurUtility& b) { return static_cast<int>(b.downSample); },
                [](BlurUtility& b, int v) {
                  if (v != 1 && v != 2 && v != 4 && v != 8)
                    throw std::invalid_argument("BlurUtility.downSample: " + std::to_string(v) + " is not 1, 2, 4 or 8");
                  b.downSample = static_cast<DownSampleType>(v);
                }, "1, 2, 4 or 8")
      .Property("iteration", &BlurUtility::iteration)
      .Property("radius", &BlurUtility::radius)
      .Method("ToBlur", [](BlurUtility& b, Engine::UI::Loader* loader) { b.ToBlur(loader, nullptr, nullptr); },
          "(loader) -- renders the main camera and the UI camera, blurs, shows the result in the loader")
      .Method("Dispose", &BlurUtility::Dispose);

  Class<Sfx>(L, "Sfx")
      .Static("AddTo", [](GameObject& go) { return Engine::Lua::AddComponentFor<Sfx>(go, "Sfx.AddTo"); },
          "(gameObject) -- adds the component to the object")
      .Property("Duration", &Sfx::duration)
      .Property("ParticleSystemCount", [](Sfx& s) { return static_cast<int>(s.particleSystems.size()); })
      .Property("MeshRendererCount", [](Sfx& s) { return static_cast<int>(s.meshRenderers.size()); })
      .Method("SetMaterialFloat", &Sfx::SetMaterialFloat,
          "(name, paramName, value) -- the first mesh renderer named `name`, every particle renderer with the "
          "property")
      .Method("SetMaterialTexOffset", &Sfx::SetMaterialTexOffset, "(name, offset)")
      .Method("SetColor", &Sfx::SetColor, "(color) -- \"_Color\" and \"_MainColor\" where present")
      .Method("CloneParticleSystemRendererMat", &Sfx::CloneParticleSystemRendererMat)
      .Method("ResetMaterial", &Sfx::ResetMaterial);

  Class<MotionBlur>(L, "MotionBlur")
      .Static("AddTo", [](GameObject& go) { return Engine::Lua::AddComponentFor<MotionBlur>(go, "MotionBlur.AddTo"); },
          "(gameObject) -- adds the component to the object")
      .Property("blurAmount", &MotionBlur::blurAmount);

  Class<CameraController>(L, "CameraController")
      .Static("AddTo", [](GameObject& go) { return Engine::Lua::AddComponentFor<CameraController>(go, "CameraController.AddTo"); },
          "(gameObject) -- adds the component to the object")
      .Property("lookHeight", &CameraController::lookHeight)
      .Property("Distance", &CameraController::Distance)
      .Property("MinDistance", &CameraController::MinDistance)
      .Property("MaxDistance", &CameraController::MaxDistance)
      .Property("rotationX", &CameraController::rotationX)
      .Property("rotationY", &CameraController::rotationY)
      .Property("rotationSpeed", &CameraController::rotationSpeed)
      .Property("MinRotationY", &CameraController::MinRotationY)
      .Property("MaxRotationY", &CameraController::MaxRotationY)
      .Property("IsPlayingAnim", &CameraController::IsPlayingAnim)
      .Method("SetLookTarget", [](CameraController& c, GameObject* target) { c.SetLookTarget(target); }, "(gameObject)")
      .Method("Apply", &CameraController::Apply);

  Class<CameraUtility>(L, "CameraUtility")
      .Static("GetRayPlaneIntersection", [](Vector3 normal, Vector3 point, Engine::Ray ray) {
        Vector3 at;
        const bool hit = CameraUtility::GetRayPlaneIntersection(normal, point, ray, at);
        return std::make_tuple(hit, at);
      }, "(normal, planePoint, ray) -- hit, then the point")
      .Static("GetPlaneCorners", [](Vector3 normal, Vector3 point, Engine::Camera& cam) {
        Vector3 c[4];
        const bool ok = CameraUtility::GetPlaneCorners(normal, point, cam, c);
        return std::make_tuple(ok, c[0], c[1], c[2], c[3]);
      }, "(normal, planePoint, camera) -- ok, then the four corners");

  Class<HexagonCell>(L, "HexagonCell")
      .Static("AddTo", [](GameObject& go) { return Engine::Lua::AddComponentFor<HexagonCell>(go, "HexagonCell.AddTo"); },
          "(gameObject) -- adds the component to the object")
      .Property("x", [](HexagonCell& h) { return h.xy[0]; }, [](HexagonCell& h, int v) { h.xy[0] = v; },
          "cell coordinates")
      .Property("y", [](HexagonCell& h) { return h.xy[1]; }, [](HexagonCell& h, int v) { h.xy[1] = v; })
      .Method("CreateMesh", &HexagonCell::CreateMesh, "(outRadius, angle)")
      .Method("SetColor", &HexagonCell::SetColor, "(color) -- column 0 to 10 of the colour strip")
      .Method("SetAlpha", &HexagonCell::SetAlpha, "(alpha)")
      .Method("SetSortingOrder", &HexagonCell::SetSortingOrder, "(order)")
      .Method("Dispose", &HexagonCell::Dispose);

  Class<GuildWarWorld>(L, "GuildWarWorld")
      .Static("AddTo", [](GameObject& go) { return Engine::Lua::AddComponentFor<GuildWarWorld>(go, "GuildWarWorld.AddTo"); },
          "(gameObject) -- adds the component to the object")
      .Property("cameraDragMovingTime", &GuildWarWorld::cameraDragMovingTime)
      .Property("outerRadius", &GuildWarWorld::outerRadius)
      .Property("angleForScale", &GuildWarWorld::angleForScale);

  Class<RenderSettings>(L, "RenderSettings")
      .Static("AddTo", [](GameObject& go) { return Engine::Lua::AddComponentFor<RenderSettings>(go, "RenderSettings.AddTo"); },
          "(gameObject) -- adds the component to the object")
      .Property("fogDistanceMin", &RenderSettings::fogDistanceMin)
      .Property("fogDistanceMax", &RenderSettings::fogDistanceMax)
      .Property("fogColor", &RenderSettings::fogColor);

  Class<Case>(L, "Case")
      .Static("AddTo", [](GameObject& go) { return Engine::Lua::AddComponentFor<Case>(go, "Case.AddTo"); },
          "(gameObject) -- adds the component to the object")
      .Property("duration", &Case::duration)
      .Property("time", [](Case& c) { return c.time; })
      .Method("Show", &Case::Show)
      .Method("Play", &Case::Play, "(from, to, duration)")
      .Method("ShowImmediatly", &Case::ShowImmediatly)
      .Method("HideImmediatly", &Case::HideImmediatly);

  Class<SceneBlockData>(L, "SceneBlockData")
      .Static("AddTo", [](GameObject& go) { return Engine::Lua::AddComponentFor<SceneBlockData>(go, "SceneBlockData.AddTo"); },
          "(gameObject) -- adds the component to the object")
      .Method("AdjustBornPointPos", &SceneBlockData::AdjustBornPointPos);

  Class<AdventureCameraDirector>(L, "AdventureCameraDirector")
      .Static("AddTo",
              [](GameObject& go) { return Engine::Lua::AddComponentFor<AdventureCameraDirector>(go, "AdventureCameraDirector.AddTo"); },
          "(gameObject) -- adds the component to the object")
      .Property("visibleBlockCount", &AdventureCameraDirector::visibleBlockCount)
      .Property("distanceZ", &AdventureCameraDirector::distanceZ);
}

void BindVideo(lua_State* L) {
  using Engine::Lua::Class;
  using Engine::RenderTexture;
  Class<RenderTexture>(L, "Engine.RenderTexture")
      .Property("width", &RenderTexture::width)
      .Property("height", &RenderTexture::height)
      .StaticProperty("OutstandingTemporaries", [] { return RenderTexture::OutstandingTemporaries(); },
          "temporary textures taken and not given back");
  Engine::Lua::StaticClass(L, "VideoPlayUtility")
      .Static("Init", [] { VideoPlayUtility::Instance().Init(); },
          "makes the player from \"videos/VideoPlayer.prefab\"; logs \"video player init fail\" without one")
      .Static("Play",
              [](std::string name, std::optional<std::function<void(std::shared_ptr<RenderTexture>)>> onSet,
                 std::optional<std::function<void()>> onComplete) {
                VideoPlayUtility::Instance().Play(name, onSet ? *onSet : nullptr, Wrap(std::move(onComplete)));
              },
          "(name, onSetRendererTexture?, onComplete?) -- the clip \"videos/\" + name from the packaged data into a "
          "1080x1920 texture; `onComplete` after the clip's length")
      .Static("Stop", [] { VideoPlayUtility::Instance().Stop(); }, "`onComplete` is not called")
      .StaticProperty("playing", [] { return VideoPlayUtility::Instance().mPlaying; });
}

const Engine::Lua::AutoBind g_bindVideo("VideoPlayUtility", &BindVideo, "effects");
const Engine::Lua::AutoBind g_bind("effects", &BindEffects, "EngineUI");

}  // namespace
}  // namespace effects
