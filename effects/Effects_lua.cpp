// What scripts reach of the scene effects and camera helpers: the dissolve and RigUtility,
// the blurred backdrop, particle-effect controls and motion blur, the follow camera, camera
// geometry, hexagon cells, fog settings, display cases and spawn blocks.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "Engine/Lua/Class.h"
#include "Engine/Core/Resources.h"
#include "Engine/Lua/Components.h"
#include "Engine/UI/Widgets.h"
#include "effects/SceneTuners.h"
#include "effects/ScreenEffects.h"
#include "effects/SkeletonEffects.h"
#include "effects/VideoPlayUtility.h"

namespace effects {
namespace {

using Engine::GameObject;
using Engine::Vector3;

// Turns a raw component pointer into an owning one, so that a script's handle keeps the object
// alive. The object must already be owned by a shared pointer. The cast is needed because
// `shared_from_this` may come from a base class and give that type; null stays null and reaches
// the script as nil.
template <class C>
std::shared_ptr<C> Shared(C* c) {
  return c ? std::static_pointer_cast<C>(c->shared_from_this()) : nullptr;
}

// A Lua callback as a plain one; nil gives none.
Callback Wrap(std::optional<std::function<void()>> fn) { return fn ? Callback(*fn) : Callback(); }

// A skeleton from a packaged JSON document (a resource path, as Resources.LoadText reads it).
std::shared_ptr<Engine::Rig::SkeletonAnimation> AddSkeleton(GameObject& go, const std::string& path) {
  // The document is loaded and checked before anything is added to the object, so an error thrown
  // for a missing or unreadable skeleton leaves the game object as it was.
  auto text = Engine::Resources::LoadText(path);
  if (!text) throw std::runtime_error("SkeletonAnimation.AddTo: no packaged skeleton " + path);
  auto asset = std::make_shared<Engine::Rig::SkeletonDataAsset>();
  asset->name = path;
  // Moves the text out of the optional, so from here on the document is read through
  // `asset->json`; `text` no longer holds it.
  asset->json = std::move(*text);
  if (!asset->GetSkeletonData(true)) {
    // Read again for the reason; the document is the packaged one, so it names the path.
    try {
      // Called for its exception, not its result: the message tells what is wrong with the
      // document, and the handler puts the script function's name in front of it.
      Engine::Rig::SkeletonData::Parse(asset->json, path);
    } catch (const std::exception& e) {
      throw std::runtime_error(std::string("SkeletonAnimation.AddTo: ") + e.what());
    }
  }
  auto sk = Engine::Lua::AddComponentFor<Engine::Rig::SkeletonAnimation>(go, "SkeletonAnimation.AddTo");
  // The asset is assigned before `Initialize`, so the document is in place when the component sets
  // itself up. The component shares ownership of the asset, which outlives this function through
  // it.
  sk->skeletonDataAsset = asset;
  sk->Initialize(true);
  return sk;
}

// Registers the component classes with the Lua state. Members whose C++ form already suits a
// script are bound by pointer; a lambda stands in where an argument needs checking, a callback may
// be nil, a raw pointer must become an owning one, or an out-parameter must become a return value.
// The text beside each entry is its script-facing help, so keep it in step with the behaviour.
void BindEffects(lua_State* L) {
  using Engine::Lua::Class;
  using Engine::Rig::SkeletonAnimation;

  // `skeleton()` can be null, so each use tests it: the height then reads 0, and `SetAnimation`
  // reports the same error as for an unknown name.
  Class<SkeletonAnimation>(L, "Engine.Rig.SkeletonAnimation")
      .Static("AddTo", &AddSkeleton,
          "(gameObject, path) -- the skeleton of the packaged JSON document at path, with its mesh renderer; an "
          "error names a missing or bad document")
      .Property("height", [](SkeletonAnimation& s) { return s.skeleton() ? s.skeleton()->data().Height() : 0.0f; },
          "highest point of the bones above the origin")
      .Method("SetAnimation", [](SkeletonAnimation& s, int track, const std::string& name, bool loop) {
        // The name is resolved before `state()` is touched, so a wrong name throws and leaves the
        // track playing what it had.
        const auto* anim = s.skeleton() ? s.skeleton()->data().FindAnimation(name) : nullptr;
        if (!anim) throw std::invalid_argument("SkeletonAnimation.SetAnimation: no animation " + name);
        s.state().SetAnimation(track, *anim, loop);
        // The animation's own length, given unchanged for a looping one, where it is the length of
        // a single pass.
        return anim->duration;
      }, "(track, name, loop) -- plays the named animation on the track; gives its duration");

  // `Play` accepts a missing callback, which `Wrap` turns into an empty one. The lambdas around
  // inherited members are there because a pointer to a base member has the base class's type, not
  // `RigSkeletonDissolve`'s. Reading `skeletonRenderer` uses a dynamic cast, so a renderer of
  // another kind, like no renderer at all, reads as nil.
  Class<RigSkeletonDissolve>(L, "RigSkeletonDissolve")
      .Static("AddTo", [](GameObject& go) { return Engine::Lua::AddComponentFor<RigSkeletonDissolve>(go, "RigSkeletonDissolve.AddTo"); },
          "(gameObject) -- adds the component to the object")
      .Property("duration", &RigSkeletonDissolve::duration, "seconds the wipe takes (3)")
      .Property("RigHeight", &RigSkeletonDissolve::RigHeight, "height the wipe starts from (14)")
      .Property("playing", [](RigSkeletonDissolve& d) { return d.playing; }, "true while the wipe runs")
      .Method("Play", [](RigSkeletonDissolve& d, std::optional<std::function<void()>> cb) { d.Play(Wrap(std::move(cb))); },
          "(onComplete?) -- stores the callback; starts the dissolve unless it is already running")
      // Members of the shared base are reached through the class scripts hold.
      .Method("Stop", [](RigSkeletonDissolve& d) { d.Stop(); }, "no callback is called")
      .Method("Enable", [](RigSkeletonDissolve& d) { d.Enable(); }, "puts the dissolve shader on the skeleton's material")
      .Method("Disable", [](RigSkeletonDissolve& d) { d.Disable(); }, "puts the plain skeleton shader back")
      .Method("Reset", &RigSkeletonDissolve::Reset, "sets the material's start to the skeleton's height and its line to RigHeight")
      .Method("Clear", &RigSkeletonDissolve::Clear, "forgets the particle effects that follow the line")
      .Method("SetMaterialFloat",
              [](RigSkeletonDissolve& d, const std::string& name, float value) { d.SetMaterialFloat(name, value); },
          "(propertyName, value) -- only a property the material's shader has")
      .Property("skeletonRenderer", [](RigSkeletonDissolve& d) { return Shared(dynamic_cast<Engine::Rig::SkeletonAnimation*>(d.skeletonRenderer.get())); },
                [](RigSkeletonDissolve& d, Engine::Rig::SkeletonAnimation* s) { d.SetSkeletonRenderer(s); },
          "the skeleton dissolved; setting it takes its renderer and material")
      .Property("DissolveY", [](RigSkeletonDissolve& d) {
        // Reads 0 both without a material and when the material has no such property, so a script
        // cannot tell those cases from a line that really stands at 0.
        return d.mRigMaterial ? d.mRigMaterial->GetFloat("_DissolveY").value_or(0.0f) : 0.0f;
      }, "height of the wiping line on the material, RigHeight before the dissolve");

  // `offset` is worked out on each read as the length of the difference between the current
  // position and `oriPos`: a camera moved by (0.3, 0.4, 0) from rest reads 0.5. It has no setter,
  // so scripts can watch the shake but not move the camera through it.
  Class<ShakeCameraVfx>(L, "ShakeCameraVfx")
      .Static("AddTo", [](GameObject& go) { return Engine::Lua::AddComponentFor<ShakeCameraVfx>(go, "ShakeCameraVfx.AddTo"); },
          "(gameObject) -- adds the component to the object; its position then is the rest position")
      .Property("ShakeTime", &ShakeCameraVfx::ShakeTime, "0.75 seconds")
      .Property("AmplitudeMaxHorizontal", &ShakeCameraVfx::AmplitudeMaxHorizontal, "0.3")
      .Property("AmplitudeMaxVertical", &ShakeCameraVfx::AmplitudeMaxVertical, "0.3")
      .Property("offset", [](ShakeCameraVfx& s) { return (s.transform()->position() - s.oriPos).magnitude(); },
          "distance from the rest position now")
      .Method("StartShake", &ShakeCameraVfx::StartShake, "shakes for ShakeTime")
      .Method("Shake", &ShakeCameraVfx::Shake,
          "(duration) -- shakes for that many seconds, then back where it started");

  // The property ids are given by getters that ask `RigUtility` on each read, so no id is fetched
  // while the classes are being bound.
  Class<RigUtility>(L, "RigUtility")
      .StaticProperty("ShaderProperHash_StraightAlphaInput", [] { return RigUtility::ShaderProperHash_StraightAlphaInput(); },
          "property id of \"_StraightAlphaInput\"")
      .StaticProperty("ShaderProperHash_StencilComp", [] { return RigUtility::ShaderProperHash_StencilComp(); },
          "property id of \"_StencilComp\"")
      .StaticProperty("Shader_Prop_Color", [] { return RigUtility::Shader_Prop_Color(); }, "property id of \"_Color\"")
      .Static("SkinType_To_Name", [](int type) {
        // The lower bound matters as much as the upper: a negative number cast to `std::size_t`
        // would become a huge index. The limit follows the table's size, but the "0 to 3" in the
        // message and the help text is written by hand and must change with the table.
        if (type < 0 || type >= static_cast<int>(RigUtility::SkinType_To_Name.size()))
          throw std::invalid_argument("RigUtility.SkinType_To_Name: no skin type " + std::to_string(type) + " (0 to 3)");
        return std::string(RigUtility::SkinType_To_Name[static_cast<std::size_t>(type)]);
      }, "(type) -- 0 to 3")
      .Static("DestroyLoader3DObject",
              [](GameObject* go, int mainId, int subId) { return RigUtility::DestroyLoader3DObject(go, mainId, subId); },
          "(go, mainId, subId) -- gives the asset path \"rigs/main/sub.prefab\"; releases nothing");

  // Reading `Instance` has a side effect: it goes through `GetOrCreate`, so a script that merely
  // looks at it can bring the object into being. Both drawing methods accept a nil camera and pass
  // it on as null.
  Class<BlurUtility>(L, "BlurUtility")
      .StaticProperty("Instance", [] { return Shared(BlurUtility::GetOrCreate()); },
          "made on an object of its own when there is none")
      .Property("downSample", [](BlurUtility& b) { return static_cast<int>(b.downSample); },
                [](BlurUtility& b, int v) {
                  // The cast below would accept any integer, so this test is what keeps
                  // `downSample` to the four listed values. Setting 3 throws and leaves the
                  // earlier value in place.
                  if (v != 1 && v != 2 && v != 4 && v != 8)
                    throw std::invalid_argument("BlurUtility.downSample: " + std::to_string(v) + " is not 1, 2, 4 or 8");
                  b.downSample = static_cast<DownSampleType>(v);
                }, "1, 2, 4 or 8")
      .Property("iteration", &BlurUtility::iteration, "blur passes (2)")
      .Property("radius", &BlurUtility::radius, "the blur shader's sample size (0.5)")
      .Method("ToBlur",
              [](BlurUtility& b, Engine::UI::Loader* loader, Engine::Camera* cam, std::shared_ptr<Engine::RenderTexture> rt) {
                // The lambda holds its own reference to the texture and moves it on, which saves a
                // second reference count change. A nil texture is allowed here, unlike in
                // `Render`.
                b.ToBlur(loader, cam, std::move(rt));
              },
          "(loader, camera?, renderTexture?) -- renders the camera (nil: the main one) and the UI camera into the "
          "texture (nil: BlurTexture), blurs, shows the result in the loader")
      .Method("Render", [](BlurUtility& b, Engine::Camera* cam, std::shared_ptr<Engine::RenderTexture> rt) {
        // Refused before any drawing, because this call shows its result nowhere else: the texture
        // passed in is the only place the caller could find it.
        if (!rt) throw std::invalid_argument("BlurUtility.Render: no render texture to draw into");
        b.Render(cam, rt);
      },
          "(camera?, renderTexture) -- renders the camera (nil: the main one) and the UI camera into the texture "
          "and blurs it there")
      .Method("BlurTexture", [](BlurUtility& b) { return b.BlurTexture(); },
          "the screen-sized target shrunk by `downSample`, kept until Dispose")
      .Method("Dispose", &BlurUtility::Dispose, "gives the kept target back to the pool");

  // The two counts are the sizes of lists the component already holds. Reading them starts no new
  // search through the object's children, so they tell a script what the `Set` methods have to
  // work on. They have no setters.
  Class<Sfx>(L, "Sfx")
      .Static("AddTo", [](GameObject& go) { return Engine::Lua::AddComponentFor<Sfx>(go, "Sfx.AddTo"); },
          "(gameObject) -- adds the component to the object")
      .Property("Duration", &Sfx::duration, "the effect's authored length in seconds (1), kept for the scripts")
      .Property("ParticleSystemCount", [](Sfx& s) { return static_cast<int>(s.particleSystems.size()); },
          "particle systems found under the object when it woke")
      .Property("MeshRendererCount", [](Sfx& s) { return static_cast<int>(s.meshRenderers.size()); },
          "mesh renderers found under the object when it woke")
      .Method("SetMaterialFloat", &Sfx::SetMaterialFloat,
          "(name, paramName, value) -- the first mesh renderer named `name`, every particle renderer with the "
          "property")
      .Method("SetMaterialTexOffset", &Sfx::SetMaterialTexOffset,
          "(name, offset) -- the texture property's offset on the first mesh renderer and every particle renderer that has it")
      .Method("SetColor", &Sfx::SetColor, "(color) -- \"_Color\" and \"_MainColor\" where present")
      .Method("CloneParticleSystemRendererMat", &Sfx::CloneParticleSystemRendererMat,
          "gives each particle renderer its own copy of its material, once")
      .Method("ResetMaterial", &Sfx::ResetMaterial, "destroys the copies and puts the shared materials back");

  Class<MotionBlur>(L, "MotionBlur")
      .Static("AddTo", [](GameObject& go) { return Engine::Lua::AddComponentFor<MotionBlur>(go, "MotionBlur.AddTo"); },
          "(gameObject) -- adds the component to the object")
      .Property("blurAmount", &MotionBlur::blurAmount, "how much of the previous frames stays, 0 to 1 (0.5)");

  // The fields are bound directly and nothing here clamps them: with `MaxDistance` at 10 a script
  // can still set `Distance` to 50. Keeping zoom and pitch within the authored limits is left to
  // the scripts.
  Class<CameraController>(L, "CameraController")
      .Static("AddTo", [](GameObject& go) { return Engine::Lua::AddComponentFor<CameraController>(go, "CameraController.AddTo"); },
          "(gameObject) -- adds the component to the object")
      .Property("lookHeight", &CameraController::lookHeight, "height above the target that the rig follows")
      .Property("Distance", &CameraController::Distance, "camera distance the zoom eases to (10)")
      .Property("MinDistance", &CameraController::MinDistance, "authored lower zoom limit (2), for the scripts")
      .Property("MaxDistance", &CameraController::MaxDistance, "authored upper zoom limit (10), for the scripts")
      .Property("rotationX", &CameraController::rotationX, "yaw in degrees the rig eases to")
      .Property("rotationY", &CameraController::rotationY, "pitch in degrees the rig eases to (35)")
      .Property("rotationSpeed", &CameraController::rotationSpeed, "authored drag speed (5), for the scripts")
      .Property("MinRotationY", &CameraController::MinRotationY, "authored lower pitch limit (35), for the scripts")
      .Property("MaxRotationY", &CameraController::MaxRotationY, "authored upper pitch limit (50), for the scripts")
      .Property("IsPlayingAnim", &CameraController::IsPlayingAnim, "a flag the scripts keep while they animate the camera")
      .Method("SetLookTarget", [](CameraController& c, GameObject* target) { c.SetLookTarget(target); },
          "(gameObject) -- the object the rig follows; nil stops following")
      .Method("Apply", &CameraController::Apply, "jumps to the distance, angles and target at once, without easing");

  // Both functions write their answer through an argument in C++, which Lua has no counterpart
  // for. The tuples hand scripts several return values instead, with the success flag first.
  Class<CameraUtility>(L, "CameraUtility")
      .Static("GetRayPlaneIntersection", [](Vector3 normal, Vector3 point, Engine::Ray ray) {
        // Filled in by the call and returned even when there is no hit, so a script must test the
        // first value before it uses the point.
        Vector3 at;
        const bool hit = CameraUtility::GetRayPlaneIntersection(normal, point, ray, at);
        return std::make_tuple(hit, at);
      }, "(normal, planePoint, ray) -- hit, then the point")
      .Static("GetPlaneCorners", [](Vector3 normal, Vector3 point, Engine::Camera& cam) {
        // Five values come back whether or not the call succeeded; the corners mean something only
        // when the first is true. Their order is the one `GetPlaneCorners` writes.
        Vector3 c[4];
        const bool ok = CameraUtility::GetPlaneCorners(normal, point, cam, c);
        return std::make_tuple(ok, c[0], c[1], c[2], c[3]);
      }, "(normal, planePoint, camera) -- ok, then the four corners");

  // `x` and `y` are the two elements of the `xy` array, split up because an array element cannot
  // be bound by member pointer. Setting either only stores the number; the setter does not move
  // the object or rebuild its mesh.
  Class<HexagonCell>(L, "HexagonCell")
      .Static("AddTo", [](GameObject& go) { return Engine::Lua::AddComponentFor<HexagonCell>(go, "HexagonCell.AddTo"); },
          "(gameObject) -- adds the component to the object")
      .Property("x", [](HexagonCell& h) { return h.xy[0]; }, [](HexagonCell& h, int v) { h.xy[0] = v; },
          "cell coordinates")
      .Property("y", [](HexagonCell& h) { return h.xy[1]; }, [](HexagonCell& h, int v) { h.xy[1] = v; },
          "cell coordinates")
      .Method("CreateMesh", &HexagonCell::CreateMesh,
          "(outRadius, angle) -- builds the cell's hexagon, its tips stretched by the view angle in degrees")
      .Method("SetColor", &HexagonCell::SetColor, "(color) -- column 0 to 10 of the colour strip")
      .Method("SetAlpha", &HexagonCell::SetAlpha, "(alpha) -- the renderer's \"_Color\" alpha")
      .Method("SetSortingOrder", &HexagonCell::SetSortingOrder, "(order) -- the renderer's sorting order")
      .Method("Dispose", &HexagonCell::Dispose, "drops the mesh, the renderer and the property block");

  // Only plain values are bound here, with no methods: scripts read the authored numbers from the
  // component and do the work themselves.
  Class<GuildWarWorld>(L, "GuildWarWorld")
      .Static("AddTo", [](GameObject& go) { return Engine::Lua::AddComponentFor<GuildWarWorld>(go, "GuildWarWorld.AddTo"); },
          "(gameObject) -- adds the component to the object")
      .Property("cameraDragMovingTime", &GuildWarWorld::cameraDragMovingTime, "authored value for the scripts (0)")
      .Property("outerRadius", &GuildWarWorld::outerRadius, "authored cell radius for the scripts (10)")
      .Property("angleForScale", &GuildWarWorld::angleForScale, "authored view angle for the scripts (30)");

  // These are ordinary fields and the setters push nothing to the shaders. A change becomes
  // visible when the component next copies its fields to the globals, so a script need not call
  // anything after writing them.
  Class<RenderSettings>(L, "RenderSettings")
      .Static("AddTo", [](GameObject& go) { return Engine::Lua::AddComponentFor<RenderSettings>(go, "RenderSettings.AddTo"); },
          "(gameObject) -- adds the component to the object")
      .Property("fogDistanceMin", &RenderSettings::fogDistanceMin, "where fog starts; the global \"_FogDistanceMin\" each frame")
      .Property("fogDistanceMax", &RenderSettings::fogDistanceMax, "where fog is full; the global \"_FogDistanceMax\" each frame")
      .Property("fogColor", &RenderSettings::fogColor, "the global \"_FogColor\" and the level camera's background each frame");

  // In the dissolve, 0 is shown and 1 is hidden, so `Play(0, 1, 2)` hides the case over two
  // seconds and `Play(1, 0, 2)` brings it back. `Play` takes its own length, while `Show` uses the
  // `duration` field. `time` has no setter, as the running fade owns it.
  Class<Case>(L, "Case")
      .Static("AddTo", [](GameObject& go) { return Engine::Lua::AddComponentFor<Case>(go, "Case.AddTo"); },
          "(gameObject) -- adds the component to the object")
      .Property("duration", &Case::duration, "seconds Show takes (1)")
      .Property("time", [](Case& c) { return c.time; }, "the running fade's clock: counts down in Show, up in Play")
      .Method("Show", &Case::Show, "fades the renderers' dissolve from 1 to 0 over duration")
      .Method("Play", &Case::Play, "(from, to, duration) -- moves the dissolve from `from` to `to` over that many seconds")
      .Method("ShowImmediatly", &Case::ShowImmediatly, "dissolve 0 (fully shown) at once")
      .Method("HideImmediatly", &Case::HideImmediatly, "dissolve 1 (fully hidden) at once");

  // Starting 50 above and reaching 100 down covers 50 either side of the spawn point: one at
  // height 10 can find ground between 60 and -40.
  Class<SceneBlockData>(L, "SceneBlockData")
      .Static("AddTo", [](GameObject& go) { return Engine::Lua::AddComponentFor<SceneBlockData>(go, "SceneBlockData.AddTo"); },
          "(gameObject) -- adds the component to the object")
      .Method("AdjustBornPointPos", &SceneBlockData::AdjustBornPointPos,
          "drops the spawn point onto the \"Ground\" layer below it (from 50 above, 100 down)");

  Class<AdventureCameraDirector>(L, "AdventureCameraDirector")
      .Static("AddTo",
              [](GameObject& go) { return Engine::Lua::AddComponentFor<AdventureCameraDirector>(go, "AdventureCameraDirector.AddTo"); },
          "(gameObject) -- adds the component to the object")
      .Property("visibleBlockCount", &AdventureCameraDirector::visibleBlockCount, "authored value for the scripts (2)")
      .Property("distanceZ", &AdventureCameraDirector::distanceZ, "authored camera distance for the scripts (120)");
}

// Registers the render texture class together with the video functions, because `Play` hands a
// script such a texture through its first callback.
void BindVideo(lua_State* L) {
  using Engine::Lua::Class;
  using Engine::RenderTexture;
  Class<RenderTexture>(L, "Engine.RenderTexture")
      .Property("width", &RenderTexture::width, "in pixels")
      .Property("height", &RenderTexture::height, "in pixels")
      .Method("ShowIn", [](RenderTexture& rt, Engine::UI::Loader* loader) {
        // A nil loader is ignored without an error, so a script may call this after its loader has
        // gone.
        if (!loader) return;
        // A new wrapper is made on each call, so showing one render texture in two loaders gives
        // each its own `UiTexture` over the same pixels.
        auto shown = std::make_shared<Engine::UI::UiTexture>();
        // Shares ownership of the render texture instead of pointing at it, so the texture stays
        // alive while the loader shows it, even if the script drops its handle.
        shown->renderTexture = std::static_pointer_cast<RenderTexture>(rt.shared_from_this());
        loader->texture = shown;
      }, "(loader) -- the loader shows the texture as it is drawn into")
      .StaticProperty("OutstandingTemporaries", [] { return RenderTexture::OutstandingTemporaries(); },
          "temporary textures taken and not given back");
  // Each entry fetches the player object when a script calls it, so binding alone does not touch
  // the player. All entries work on that one instance: a `Stop` from one script ends a clip that
  // another began.
  Engine::Lua::StaticClass(L, "VideoPlayUtility")
      .Static("Init", [] { VideoPlayUtility::Instance().Init(); },
          "makes the player from \"videos/VideoPlayer.prefab\"; logs \"video player init fail\" without one")
      .Static("Play",
              [](std::string name, std::optional<std::function<void(std::shared_ptr<RenderTexture>)>> onSet,
                 std::optional<std::function<void()>> onComplete) {
                // Either callback may be nil and becomes an empty function, so `Play` has to test
                // both before calling them.
                VideoPlayUtility::Instance().Play(name, onSet ? *onSet : nullptr, Wrap(std::move(onComplete)));
              },
          "(name, onSetRendererTexture?, onComplete?) -- the clip \"videos/\" + name from the packaged data into a "
          "1080x1920 texture; `onComplete` after the clip's length")
      .Static("Stop", [] { VideoPlayUtility::Instance().Stop(); }, "`onComplete` is not called")
      .StaticProperty("playing", [] { return VideoPlayUtility::Instance().mPlaying; }, "true from Play until the clip ends or Stop");
}

// The constructors of these two objects do the registering before `main` starts its work, and no
// other code here names them. In a static library the linker may leave out an object file that
// nothing refers to, and the bindings would go with it. They are built in the order written, this
// one first, though it names "effects", the name the second registers under.
const Engine::Lua::AutoBind g_bindVideo("VideoPlayUtility", &BindVideo, "effects");
const Engine::Lua::AutoBind g_bind("effects", &BindEffects, "EngineUI");

}  // namespace
}  // namespace effects
