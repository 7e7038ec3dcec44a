#pragma once
// The components the authored scenes carry: the orbiting follow camera, camera geometry,
// the parallax and building-mask tuners of the city and travel maps, the hexagon cell, the
// planar shadow, the proximity door, fog settings, the dissolving display case, the ground
// snap of spawn points, the animation-state randomiser and the holders of authored values.
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Engine/Animation/AnimationCurve.h"
#include "Engine/Animation/Animator.h"
#include "Engine/Async/Routine.h"
#include "Engine/Core/Scene.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Geometry.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/Mesh.h"
#include "Engine/UI/Panel.h"

namespace effects {

class CameraController : public Engine::Component {
 public:
  Engine::Ref<Engine::GameObject> Node;
  Engine::Ref<Engine::Camera> CameraObject;
  Engine::Ref<Engine::GameObject> LookAtTarget;
  float lookHeight = 0;
  float Distance = 10, MinDistance = 2, MaxDistance = 10;
  float rotationX = 0, rotationY = 35, rotationSpeed = 5;
  float MinRotationY = 35, MaxRotationY = 50;
  float MoveDamping = 0.1f, RotationDamping = 0.1f, ZoomDamping = 0.3f;
  float m_CurrentRotationY = 0, m_CurrentRotationX = 0;
  Engine::Vector3 m_MoveVelocity;
  float m_ZoomVelocity = 0;
  Engine::Vector3 dragOrigin;
  bool IsPlayingAnim = false;

  void SetLookTarget(Engine::GameObject* target) { LookAtTarget = target; }
  void Apply();
  const char* TypeName() const override { return "CameraController"; }

 protected:
  void LateUpdate() override;
};

class CameraUtility {
 public:
  static bool GetPlaneCorners(const Engine::Plane& plane, const Engine::Camera& camera, Engine::Vector3 (&corners)[4]);
  static bool GetPlaneCorners(Engine::Vector3 normal, Engine::Vector3 planePoint, const Engine::Camera& camera,
                              Engine::Vector3 (&corners)[4]);
  static bool GetRayPlaneIntersection(const Engine::Plane& plane, const Engine::Ray& ray, Engine::Vector3& intersection);
  static bool GetRayPlaneIntersection(Engine::Vector3 normal, Engine::Vector3 planePoint, const Engine::Ray& ray,
                                      Engine::Vector3& intersection);
};

struct BackgroundLayerInfo {
  Engine::Ref<Engine::Transform> transform;
  float MoveRatio = 1;
};

struct BuildingMaskInfo {
  std::string EntranceName;
  Engine::Ref<Engine::SpriteRenderer> SpriteRenderer;
};

// The parallax and the building masks of a map shown through a following camera.
class ShowTunerBase : public Engine::Component {
 public:
  std::vector<BackgroundLayerInfo> BackgroundLayers;
  std::vector<BuildingMaskInfo> BuildMaskInfos;
  Engine::ColorRGBA BuildMaskColorLocked{0.5f, 0.5f, 0.5f, 1};
  Engine::Ref<Engine::Transform> followCamera;
  bool active = false;
  Engine::Vector3 cameraInitPos;
  std::vector<Engine::Vector3> layersInitPos;
  std::map<std::string, BuildingMaskInfo> buildingMaskLook;
  std::map<std::string, Engine::Ref<Engine::Animator>> buildingMaskAniCompLook;

  void Active() { active = true; }
  void Deactive() { active = false; }
  void SetBuildingLockState(const std::string& entrance_name, bool lock);
  void SetBuildingMaskDeBlingBling(const std::string& entrance_name, bool bling);

 protected:
  void Awake() override;
  void Update() override;
};

class MainCityShowTuner : public ShowTunerBase {
 public:
  std::vector<Engine::Ref<Engine::GameObject>> EggPoints;
  const char* TypeName() const override { return "MainCityShowTuner"; }
};

class TravelNewShowTuner : public ShowTunerBase {
 public:
  const char* TypeName() const override { return "TravelNewShowTuner"; }
};

class HexagonCell : public Engine::Component {
 public:
  std::shared_ptr<Engine::Mesh> hexagonMesh;
  int xy[2] = {0, 0};
  Engine::Ref<Engine::MeshRenderer> mr;
  std::shared_ptr<Engine::MaterialPropertyBlock> pb;
  static const std::vector<Engine::Vector2> staticUVs;
  static const std::vector<int> staticTriangles;

  void CreateMesh(float outRadius, float angle);
  void SetColor(int color);
  void SetAlpha(float alpha);
  void SetSortingOrder(int sortingOrder);
  void Dispose();
  const char* TypeName() const override { return "HexagonCell"; }
};

class GuildWarWorld : public Engine::Component {
 public:
  Engine::Ref<CameraController> CamCtrl;
  float cameraDragMovingTime = 0;
  Engine::Vector4 extraDis;
  float outerRadius = 10, angleForScale = 30;
  std::shared_ptr<Engine::Material> hexagonMaterial;
  Engine::Ref<Engine::SpriteRenderer> RoyalCity, Base, Point1, Point2, Point3, CityDoor;
  const char* TypeName() const override { return "GuildWarWorld"; }
};

class PlaneShadowCaster : public Engine::Component {
 public:
  Engine::Ref<Engine::Transform> reciever;
  const char* TypeName() const override { return "PlaneShadowCaster"; }

 protected:
  void Update() override;
};

class RangeRotate : public Engine::Component {
 public:
  Engine::Ref<Engine::Transform> target, door1, door2;
  float range = 5, toAngle = 90, fromAngle1 = 0, fromAngle2 = 0;
  bool hasPlaySound = false;
  int doortype = 1;
  // Runs a Lua text in the shell's environment; the default is LuaManager's.
  static std::function<void(const std::string& text, const std::string& chunkName)>& runLua();
  const char* TypeName() const override { return "RangeRotate"; }

 protected:
  void OnEnable() override;
  void Update() override;
};

class RenderSettings : public Engine::Component {
 public:
  Engine::Ref<Engine::Camera> levelCamera;
  float fogDistanceMin = 5, fogDistanceMax = 20;
  Engine::ColorRGBA fogColor{1, 1, 1, 1};
  const char* TypeName() const override { return "RenderSettings"; }

 protected:
  void Update() override;
};

class Case : public Engine::Component {
 public:
  static constexpr const char* DissolveAmount = "_DissolveAmount";
  std::vector<Engine::Ref<Engine::Renderer>> renderers;
  float duration = 1, time = 0, customDuration = 0, customFrom = 0, customTo = 0;

  void Show();
  void Play(float from, float to, float duration);
  void ShowImmediatly() { SetAll(0); }
  void HideImmediatly() { SetAll(1); }
  const char* TypeName() const override { return "Case"; }

 private:
  void SetAll(float v);
  Engine::Routine ShowRun();
  Engine::Routine PlayRun();
};

class SceneBlockData : public Engine::Component {
 public:
  Engine::Ref<Engine::Transform> bornPoint;
  Engine::Ref<Engine::GameObject> fightCameraVec;
  std::vector<int> monsterIds;
  std::string clipNormal, clipAuto;
  // The ground layers the spawn point snaps to (the layer named "Ground").
  static int GroundMask();
  void AdjustBornPointPos();
  const char* TypeName() const override { return "SceneBlockData"; }
};

class CatStateBehaviour : public Engine::StateMachineBehaviour {
 public:
  std::string m_parametersName = "State_Idle";
  std::vector<int> m_stateIDArray{0, 1, 2, 3};
  std::function<int(int lo, int hiExclusive)> random;
  void OnStateEnter(Engine::Animator& animator, int stateHash) override;
};

class AdventureCameraDirector : public Engine::Component {
 public:
  int visibleBlockCount = 2;
  Engine::Ref<Engine::GameObject> background;
  float distanceZ = 120;
  std::vector<Engine::Ref<SceneBlockData>> Blocks;
  Engine::Ref<SceneBlockData> bossBlock, extBlock;
  Engine::Ref<Engine::Transform> cameraTarget;
  const char* TypeName() const override { return "AdventureCameraDirector"; }
};

// The newer adventure set-up: the same blocks without a background or a camera distance.
class AdventureCameraDirectionNew : public Engine::Component {
 public:
  int visibleBlockCount = 2;
  std::vector<Engine::Ref<SceneBlockData>> Blocks;
  Engine::Ref<SceneBlockData> bossBlock, extBlock;
  Engine::Ref<Engine::Transform> cameraTarget;
  const char* TypeName() const override { return "AdventureCameraDirectionNew"; }
};

// One lens move of a cut scene: where to, how far to zoom, and how long each takes.
struct LensParams {
  Engine::Ref<Engine::GameObject> posObj;
  float zoomRatio = 0.1f;
  float zoomTime = 0;
  float moveTime = 0;
};

class LensEffectMono : public Engine::Component {
 public:
  std::vector<LensParams> Lens;
  const char* TypeName() const override { return "LensEffectMono"; }
};

// A data asset of the named curves the scripts evaluate.
class Curves : public Engine::Object {
 public:
  Engine::AnimationCurve dragCameraInertiaCurve, soulmateBackgroundVanishCurve, viewVanishCurve, towerFighterScaleRatio,
      levyFlySpreadCurve, levyFlySpreadCurve_2, levyFlySpreadCurve_3, levyFlyShrinkCurve;
  // The curve of that name, or none.
  const Engine::AnimationCurve* Find(const std::string& name) const;
};

class Sfx;

// A UI motion clip player: when it wakes it adds the static atlas package and takes the UI
// panel on its own object.
class GMovieClipPlayer : public Engine::Component {
 public:
  static constexpr const char* kAtlasPackage = "Assets/PackAssets/internal/ui/Atlas_Static";
  Engine::Ref<Engine::UI::UIPanel> panel;
  std::string motionName;
  Engine::Ref<Engine::GameObject> effect;
  Engine::Ref<Sfx> sfx;
  const char* TypeName() const override { return "GMovieClipPlayer"; }

 protected:
  // A package that cannot be added is an error in the log; the panel is taken all the same.
  void Awake() override;
};

// The gallery's authoring aids: under its child "Exhibits", for each exhibit, the children
// of "points" as red spheres, of "pathCome" as green spheres joined by lines, of "pathBack"
// as blue ones, all of radius 0.1. Nothing draws them in the shell; an authoring view asks
// for them.
class NocturneGallery : public Engine::Component {
 public:
  struct Aid {
    enum class Kind { Sphere, Line } kind = Kind::Sphere;
    Engine::Vector3 from, to;  // a sphere's centre is `from`
    Engine::ColorRGBA color;
    float radius = 0;
  };
  std::vector<Aid> AuthoringAids() const;
  const char* TypeName() const override { return "NocturneGallery"; }
};

}  // namespace effects
