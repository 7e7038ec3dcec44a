/*
 * Runs the scene components from values set in the authored scene, mostly as per-frame work that
 * reads public fields and writes transforms, materials or shader globals. The follow camera
 * borrows its damping functions from ScreenEffects and keeps their velocities in its own fields
 * between frames. The map tuner and the doors rely on state gathered earlier: start positions and
 * lookups in Awake, the main camera in OnEnable. The dissolve runs as a routine instead, and its
 * two routines share one clock field. A hexagon cell needs CreateMesh first, since colour and
 * sorting calls do nothing without a mesh and renderer.
 */
#include "effects/SceneTuners.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/Log.h"
#include "Engine/Core/ProcessState.h"
#include "Engine/Core/Time.h"
#include "Engine/Lua/Env.h"
#include "Engine/Render/Shader.h"
#include "Engine/UI/Package.h"
#include "T7Framework/ForScript/LuaManager.h"
#include "effects/ScreenEffects.h"

namespace effects {

using namespace Engine;

namespace {
float Delta() { return static_cast<float>(Time::deltaTime()); }
float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
bool IsNaN(Vector3 v) { return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z); }
}  // namespace

// Eases the rig towards rotationY (pitch), rotationX (yaw) and the look-at point, and the camera
// towards Distance. The parts are independent, so rotation and zoom still work without a target.
// The m_ fields handed to the damping calls are velocities carried from frame to frame,
// m_CurrentRotationY and m_CurrentRotationX included, so overwriting one changes the motion.
void CameraController::LateUpdate() {
  Transform* rig = transform();
  const Vector3 euler = WorldRotation(*rig).eulerAngles();
  const float dt = Delta();
  // The angle variant takes the short way round: from 350 to 10 degrees it turns forward by 20,
  // not back by 340.
  const float pitch = SmoothDampAngle(euler.x, rotationY, m_CurrentRotationY, RotationDamping, dt);
  const float yaw = SmoothDampAngle(euler.y, rotationX, m_CurrentRotationX, RotationDamping, dt);
  if (Vector3{pitch, yaw, 0}.magnitude() > 0.01f) SetWorldRotation(*rig, Quaternion::Euler({pitch, yaw, 0}));
  if (auto* target = LookAtTarget.get()) {
    const Vector3 goal = target->transform()->position() + Vector3{0, lookHeight, 0};
    rig->setPosition(SmoothDamp(rig->position(), goal, m_MoveVelocity, MoveDamping, dt));
  }
  if (auto* cam = CameraObject.get()) {
    // The camera sits on the rig's negative z axis, so a local z of -10 means a distance of 10.
    // Writing x and y as 0 keeps it on that axis.
    const float distance = -cam->transform()->localPosition.z;
    const float d = SmoothDamp(distance, Distance, m_ZoomVelocity, ZoomDamping, dt);
    const Vector3 local{0, 0, -d};
    // A NaN stored here would be read back as the distance on the next frame.
    if (!IsNaN(local)) cam->transform()->localPosition = local;
  }
}

// Puts the goals of LateUpdate in place at once, with no damping.
void CameraController::Apply() {
  if (auto* cam = CameraObject.get()) cam->transform()->localPosition = {0, 0, -Distance};
  SetWorldRotation(*transform(), Quaternion::Euler({rotationY, rotationX, 0}));
  if (auto* target = LookAtTarget.get())
    transform()->setPosition(target->transform()->position() + Vector3{0, lookHeight, 0});
}

// Solves dot(normal, origin + t * direction) + distance = 0 for t. A ray almost parallel to the
// plane is refused before the division, and a negative t means the plane lies behind the origin.
// Both failures zero the output, so check the result before using it.
bool CameraUtility::GetRayPlaneIntersection(const Plane& plane, const Ray& ray, Vector3& intersection) {
  const float denom = Dot(plane.normal, ray.direction);
  if (std::fabs(denom) > 1e-6f) {
    const float t = -(Dot(plane.normal, ray.origin) + plane.distance) / denom;
    if (t >= 0) {
      intersection = ray.origin + Normalized(ray.direction) * t;
      return true;
    }
  }
  intersection = {};
  return false;
}

bool CameraUtility::GetRayPlaneIntersection(Vector3 normal, Vector3 planePoint, const Ray& ray, Vector3& intersection) {
  return GetRayPlaneIntersection(Plane(normal, planePoint), ray, intersection);
}

// Casts a ray through each viewport corner, in the order (0,0), (1,0), (0,1), (1,1). It stops at
// the first miss: if the third ray fails, the first two corners are filled and the other two are
// zero.
bool CameraUtility::GetPlaneCorners(const Plane& plane, const Camera& camera, Vector3 (&corners)[4]) {
  const Vector3 viewport[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  for (auto& c : corners) c = {};
  for (int i = 0; i < 4; ++i)
    if (!GetRayPlaneIntersection(plane, camera.ViewportPointToRay(viewport[i]), corners[i])) return false;
  return true;
}

bool CameraUtility::GetPlaneCorners(Vector3 normal, Vector3 planePoint, const Camera& camera, Vector3 (&corners)[4]) {
  return GetPlaneCorners(Plane(normal, planePoint), camera, corners);
}

// Records the start positions that Update measures from and builds the name lookups the setters
// use. The tuner stays inactive until Active is called.
void ShowTunerBase::Awake() {
  active = false;
  if (auto* cam = followCamera.get()) cameraInitPos = cam->position();
  layersInitPos.clear();
  // A layer without a transform still gets an entry, so that layersInitPos keeps the same indices
  // as BackgroundLayers.
  for (auto& layer : BackgroundLayers) layersInitPos.push_back(layer.transform ? layer.transform->position() : Vector3{});
  for (auto& info : BuildMaskInfos) {
    // A repeated EntranceName replaces the earlier entry, so the setters reach the last mask of
    // that name.
    buildingMaskLook[info.EntranceName] = info;
    Animator* animator = info.SpriteRenderer ? info.SpriteRenderer->gameObject()->GetComponent<Animator>() : nullptr;
    buildingMaskAniCompLook[info.EntranceName] = animator;
    if (!animator) Debug::LogError("该蒙版" + info.EntranceName + "没有添加Animator组件");
  }
}

// Places each layer from its start position rather than adding steps, so no error builds up. With
// MoveRatio 0.3, a camera 10 units along x shifts the layer by 10 * (1 - 0.3) = 7. A ratio of 1
// leaves it where it began, and 0 makes it keep pace with the camera. Its y and z are left alone.
void ShowTunerBase::Update() {
  if (!active || !followCamera) return;
  const float dx = followCamera->position().x - cameraInitPos.x;
  for (std::size_t i = 0; i < BackgroundLayers.size() && i < layersInitPos.size(); ++i) {
    auto* t = BackgroundLayers[i].transform.get();
    if (!t) continue;
    Vector3 p = t->position();
    p.x = layersInitPos[i].x + dx * (1 - BackgroundLayers[i].MoveRatio);
    t->setPosition(p);
  }
}

// Unlocking sets plain white, not a remembered colour, so a tint authored on the sprite is lost
// after the first call.
void ShowTunerBase::SetBuildingLockState(const std::string& name, bool lock) {
  auto it = buildingMaskLook.find(name);
  if (it == buildingMaskLook.end() || !it->second.SpriteRenderer) return;
  it->second.SpriteRenderer->color = lock ? BuildMaskColorLocked : ColorRGBA{1, 1, 1, 1};
}

void ShowTunerBase::SetBuildingMaskDeBlingBling(const std::string& name, bool bling) {
  auto it = buildingMaskAniCompLook.find(name);
  if (it != buildingMaskAniCompLook.end() && it->second) it->second->SetBool("IsSelect", bling);
}

// Entry 0 is the centre and 1 to 6 go round the rim. CreateMesh must list its vertices in this
// same order.
const std::vector<Vector2> HexagonCell::staticUVs = {{0.5f, 0.5f}, {0.5f, 1}, {1, 0.75f}, {1, 0.25f},
                                                     {0.5f, 0},    {0, 0.25f}, {0, 0.75f}};
// Six triangles fan out from the centre; the last one, 0 6 1, closes the ring.
const std::vector<int> HexagonCell::staticTriangles = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5, 0, 5, 6, 0, 6, 1};

// Builds the cell in the xz plane and reuses components already on the object, so it can be called
// again. The angle, in degrees, only moves the two tips on the z axis: 30 gives sin 30 + 0.5 = 1,
// a regular hexagon, while 0 gives 0.5, which flattens it to a rectangle.
void HexagonCell::CreateMesh(float outRadius, float angle) {
  const float s = std::sin(angle * 3.14159265358979f / 180.0f) + 0.5f;
  const float c = 0.8660254f;
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "Hexagon";
  for (Vector3 v : {Vector3{0, 0, 0}, Vector3{0, 0, s}, Vector3{c, 0, 0.5f}, Vector3{c, 0, -0.5f}, Vector3{0, 0, -s},
                    Vector3{-c, 0, -0.5f}, Vector3{-c, 0, 0.5f}})
    mesh->vertices.push_back(v * outRadius);
  mesh->uv = staticUVs;
  mesh->triangles = staticTriangles;
  mesh->UploadMeshData();
  hexagonMesh = mesh;
  auto* filter = gameObject()->GetComponent<MeshFilter>();
  if (!filter) filter = gameObject()->AddComponent<MeshFilter>();
  filter->mesh = mesh;
  auto* collider = gameObject()->GetComponent<MeshCollider>();
  if (!collider) collider = gameObject()->AddComponent<MeshCollider>();
  collider->vertices = mesh->vertices;
  collider->triangles = mesh->triangles;
  auto* renderer = gameObject()->GetComponent<MeshRenderer>();
  if (!renderer) renderer = gameObject()->AddComponent<MeshRenderer>();
  mr = renderer;
}

// Treats the texture as 11 equal columns and moves the cell's u into column `color`. For colour 3
// the centre becomes (3 + 0.5) / 11, about 0.318. Colours 0 to 10 keep u within 0 to 1. It starts
// from staticUVs each time, so repeated calls do not add up.
void HexagonCell::SetColor(int color) {
  if (!hexagonMesh) return;
  for (std::size_t i = 0; i < hexagonMesh->uv.size() && i < staticUVs.size(); ++i)
    hexagonMesh->uv[i].x = (static_cast<float>(color) + staticUVs[i].x) / 11.0f;
  hexagonMesh->UploadMeshData();
}

// The property block tints this renderer without editing its material, which other cells may
// share.
void HexagonCell::SetAlpha(float alpha) {
  if (!pb) pb = std::make_shared<MaterialPropertyBlock>();
  pb->SetColor("_Color", ColorRGBA{1, 1, 1, alpha});
  if (mr) mr->SetPropertyBlock(*pb);
}

void HexagonCell::SetSortingOrder(int sortingOrder) {
  if (mr) mr->sortingOrder = sortingOrder;
}

void HexagonCell::Dispose() {
  if (pb) pb->Clear();
  hexagonMesh = nullptr;
  mr = nullptr;
  pb = nullptr;
}

// Sends the receiver's matrices every frame so that the shader follows it when it moves.
void PlaneShadowCaster::Update() {
  auto* r = gameObject()->GetComponent<Renderer>();
  if (!r || !reciever) return;
  auto m = r->material();
  if (!m) return;
  const Matrix4x4 toWorld = LocalToWorld(*reciever);
  m->SetMatrix("_World2Ground", toWorld.inverse());
  m->SetMatrix("_Ground2World", toWorld);
}

namespace {
void RunInShellEnvironment(const std::string& text, const std::string& chunk) {
  auto& env = T7Framework::ForScript::LuaManager::Instance().Env;
  if (!env) {
    Debug::LogWarning("RangeRotate: no Lua environment for \"" + text + "\"");
    return;
  }
  env->Run(text, chunk);
}
std::function<void(const std::string&, const std::string&)> g_runLua = RunInShellEnvironment;
// A replacement installed by a test must not outlive it.
const ProcessStateReset g_runLuaReset{"RangeRotate", ResetStage::Services, [] { g_runLua = RunInShellEnvironment; }};
}  // namespace

std::function<void(const std::string&, const std::string&)>& RangeRotate::runLua() { return g_runLua; }

// Takes the first transform tagged MainCamera. If there is none, target keeps its present value.
void RangeRotate::OnEnable() {
  for (auto* t : Scene::Active().FindObjectsOfType<Transform>())
    if (t->gameObject()->CompareTag("MainCamera")) {
      target = t;
      break;
    }
}

// Sets each door's angle from its own distance to the target: the from angle at the door itself,
// toAngle at `range` and beyond. With range 5, from 0 and to 90, a distance of 2.5 gives 45
// degrees. A range of zero or less gives toAngle and avoids the division.
void RangeRotate::Update() {
  if (!target || !door1) return;
  auto turn = [&](Transform* door, float from) {
    const float d = (target->position() - door->position()).magnitude();
    door->localEulerAngles.y = Lerp(from, toAngle, range > 0 ? d / range : 1);
    return d;
  };
  const float d1 = turn(door1.get(), fromAngle1);
  if (door2) turn(door2.get(), fromAngle2);
  // Only the first door's distance starts the sound. Nothing here clears hasPlaySound, so it plays
  // once until other code resets the flag.
  if (d1 < range && !hasPlaySound) {
    hasPlaySound = true;
    runLua()(doortype == 1 ? "require('ViewModels/AdventureStage').PlayEffect(1100)"
                           : "require('ViewModels/AdventureStage').PlayEffect(1101)",
             "chunk");
  }
}

// The fog values are shader globals, so with two of these components the last one to update wins.
void RenderSettings::Update() {
  if (auto* cam = levelCamera.get()) cam->backgroundColor = fogColor;
  Shader::SetGlobalColor("_FogColor", fogColor);
  Shader::SetGlobalFloat("_FogDistanceMin", fogDistanceMin);
  Shader::SetGlobalFloat("_FogDistanceMax", fogDistanceMax);
}

// Writes to the shared material, so other renderers using that material dissolve too.
void Case::SetAll(float v) {
  for (auto& r : renderers)
    if (r)
      if (auto m = r->sharedMaterial()) m->SetFloat(DissolveAmount, v);
}

// Show and Play both drive `time`, so running routines are stopped first; two at once would fight
// over it.
void Case::Show() {
  time = duration;
  StopAllRoutines(this);
  StartRoutine(this, ShowRun());
}

// Counts `time` down, so the dissolve amount falls from 1 towards 0 as the case appears.
Routine Case::ShowRun() {
  while (time > 0) {
    SetAll(duration > 0 ? time / duration : 0);
    time -= Delta();
    co_yield NextStep{};
  }
}

void Case::Play(float from, float to, float dur) {
  customFrom = from;
  customTo = to;
  customDuration = dur;
  time = 0;
  StopAllRoutines(this);
  StartRoutine(this, PlayRun());
}

// Counts up and blends linearly: from 0.2 to 1 over 2 seconds, time 0.5 writes 0.2 + 0.8 * 0.25 =
// 0.4. The loop condition also keeps a zero customDuration away from the division.
Routine Case::PlayRun() {
  while (time < customDuration) {
    SetAll(customFrom + (customTo - customFrom) * (time / customDuration));
    time += Delta();
    co_yield NextStep{};
  }
}

int SceneBlockData::GroundMask() { return LayerMask::GetMask("Ground"); }

// The ray starts 50 above the point and reaches 100 down, so it finds ground up to 50 above or
// below. Without a hit the point stays put.
void SceneBlockData::AdjustBornPointPos() {
  auto* p = bornPoint.get();
  if (!p) return;
  RaycastHit hit;
  if (Physics::Raycast(Ray(p->position() + Vector3{0, 50, 0}, {0, -1, 0}), 100, hit, GroundMask()))
    p->setPosition(hit.point);
}

// With two or more entries, entry 0 is never picked: the default list yields 1, 2 or 3. An empty
// list sends 0.
void CatStateBehaviour::OnStateEnter(Animator& animator, int) {
  int value = 0;
  const int n = static_cast<int>(m_stateIDArray.size());
  if (n >= 2) {
    int index;
    if (random) {
      index = random(1, n);
    } else {
      static std::mt19937 gen{std::random_device{}()};
      // This distribution includes its upper bound, hence n - 1, whereas the `random` hook
      // excludes its own and gets n.
      index = std::uniform_int_distribution<int>(1, n - 1)(gen);
    }
    // The clamp keeps a hook that returns an out-of-range index inside the array.
    value = m_stateIDArray[static_cast<std::size_t>(std::clamp(index, 1, n - 1))];
  } else if (n == 1) {
    value = m_stateIDArray[0];  // too short to pick from: its one entry
  }
  animator.SetInteger(m_parametersName, value);
}

}  // namespace effects

namespace effects {

// The match is exact and case-sensitive. The pointer refers to a member, so it must not outlive
// this object.
const AnimationCurve* Curves::Find(const std::string& name) const {
  const std::pair<const char*, const AnimationCurve*> named[] = {
      {"dragCameraInertiaCurve", &dragCameraInertiaCurve},
      {"soulmateBackgroundVanishCurve", &soulmateBackgroundVanishCurve},
      {"viewVanishCurve", &viewVanishCurve},
      {"towerFighterScaleRatio", &towerFighterScaleRatio},
      {"levyFlySpreadCurve", &levyFlySpreadCurve},
      {"levyFlySpreadCurve_2", &levyFlySpreadCurve_2},
      {"levyFlySpreadCurve_3", &levyFlySpreadCurve_3},
      {"levyFlyShrinkCurve", &levyFlyShrinkCurve},
  };
  for (auto& [n, c] : named)
    if (name == n) return c;
  return nullptr;
}

void GMovieClipPlayer::Awake() {
  try {
    UI::Package::AddPackage(kAtlasPackage);
  } catch (const std::exception& e) {
    Debug::LogError(std::string("GMovieClipPlayer: ") + e.what());
  }
  panel = gameObject()->GetComponent<UI::UIPanel>();
}

std::vector<NocturneGallery::Aid> NocturneGallery::AuthoringAids() const {
  std::vector<Aid> aids;
  Transform* exhibits = transform()->Find("Exhibits");
  if (!exhibits) return aids;
  constexpr float kRadius = 0.1f;
  const ColorRGBA red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};
  for (int e = 0; e < exhibits->childCount(); ++e) {
    Transform* exhibit = exhibits->GetChild(e);
    auto add = [&](const char* group, ColorRGBA color, bool joined) {
      Transform* g = exhibit->Find(group);
      if (!g) return;
      for (int i = 0; i < g->childCount(); ++i) {
        const Vector3 at = WorldPosition(*g->GetChild(i));
        aids.push_back({Aid::Kind::Sphere, at, at, color, kRadius});
        // Each line runs back to the previous child, so three children give three spheres and two
        // lines.
        if (joined && i > 0)
          aids.push_back({Aid::Kind::Line, WorldPosition(*g->GetChild(i - 1)), at, color, 0});
      }
    };
    add("points", red, false);
    add("pathCome", green, true);
    add("pathBack", blue, true);
  }
  return aids;
}

}  // namespace effects
