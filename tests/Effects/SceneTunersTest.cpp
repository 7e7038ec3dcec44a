// Camera and scene tuners against hand-computed numbers.
#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Render/Shader.h"
#include "Engine/UI/Package.h"
#include "effects/SceneTuners.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;
using namespace effects;

namespace {

// Builds small scenes by hand and compares what the camera and scene components make of them with
// numbers worked out on paper. Components are filled through their fields, then driven by a direct
// call or by Frames, which runs their updates for a chosen time step. Results are read from
// transforms, materials, global shader values or the log. Random numbers and the running of Lua
// text are replaced by recording functions where a test needs to see what was asked.
class SceneTunersTest : public t7test::EngineTest {};

// Compares each axis on its own. The default tolerance suits expected values rounded to four
// decimals.
void ExpectNear(Vector3 got, Vector3 want, float eps = 1e-3f) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
}

struct Rig {
  CameraController* ctrl;
  Camera* cam;
};
// The camera is a child of the controller's object: the controller moves and turns the parent, and
// the distance is the camera's local z. CameraObject has to be set before Apply or the first
// frame, as the tests rely on the two being linked.
Rig MakeRig() {
  auto* rigGo = GameObject::Create("rig");
  auto* camGo = GameObject::Create("cam");
  camGo->transform()->SetParent(rigGo->transform(), false);
  auto* ctrl = rigGo->AddComponent<CameraController>();
  auto* cam = camGo->AddComponent<Camera>();
  ctrl->CameraObject = cam;
  return {ctrl, cam};
}

TEST_F(SceneTunersTest, OrbitCameraSitsBehindAndAboveItsTarget) {
  auto [ctrl, cam] = MakeRig();
  auto* target = GameObject::Create("hero");
  target->transform()->localPosition = {3, 0, 4};
  ctrl->SetLookTarget(target);
  // Lifts the point looked at from (3, 0, 4) to (3, 1, 4), which is the 1 added to y in the
  // expected positions.
  ctrl->lookHeight = 1;
  // With a target, Apply places the camera at once; no frame is run. The pitch of 35 and the
  // distance of 10 are defaults, as the test sets neither.
  ctrl->Apply();
  // Pitch 35: 10 back along the turned axis is 10 sin 35 up and 10 cos 35 back.
  ExpectNear(WorldPosition(*cam->transform()), {3, 1 + 5.7358f, 4 - 8.1915f});
  ctrl->rotationX = 90;  // yaw: now it looks along +x from the target's -x side
  ctrl->Apply();
  ExpectNear(WorldPosition(*cam->transform()), {3 - 8.1915f, 1 + 5.7358f, 4});
  // The middle of the view looks along the camera's axis: with yaw 90 and pitch 35 that is (cos
  // 35, -sin 35, 0).
  ExpectNear(cam->ViewportPointToRay({0.5f, 0.5f, 0}).direction, {0.8192f, -0.5736f, 0});
}

TEST_F(SceneTunersTest, ControllerWithoutTargetOnlyTurnsAndZooms) {
  auto [ctrl, cam] = MakeRig();
  ctrl->transform()->localPosition = {1, 2, 3};
  cam->transform()->localPosition = {0, 0, -4};
  // Two seconds of frames, since turn and zoom ease towards their goals, here from 0 to 35 degrees
  // and from -4 to -10. That is why the checks below allow 0.05.
  for (int i = 0; i < 120; ++i) Frames(1, 1.0 / 60);
  // Compared exactly: without a target the controller must not write its position at all.
  EXPECT_EQ(ctrl->transform()->localPosition, (Vector3{1, 2, 3}));
  EXPECT_NEAR(ctrl->transform()->localEulerAngles.x, 35, 0.05);
  EXPECT_NEAR(cam->transform()->localPosition.z, -10, 0.05);
  // A distance that is not a number is never applied.
  ctrl->Distance = std::nanf("");
  Frames(1);
  // A NaN in the position would stay there, because every later step computed from it would be NaN
  // too.
  EXPECT_FALSE(std::isnan(cam->transform()->localPosition.z));
}

TEST_F(SceneTunersTest, PlaneCornersAndRayIntersections) {
  auto* go = GameObject::Create("cam");
  auto* cam = go->AddComponent<Camera>();
  cam->aspect = 1;
  // With an aspect of 1 and 90 degrees of view, the picture reaches as far to each side as it is
  // deep: 10 * tan 45 = 10.
  cam->fieldOfView = 90;
  cam->nearClipPlane = 1;
  go->transform()->localPosition = {0, 10, 0};
  go->transform()->localEulerAngles = {90, 0, 0};  // straight down
  Vector3 corners[4];
  // The plane is given as its normal and then a point on it.
  ASSERT_TRUE(CameraUtility::GetPlaneCorners({0, 1, 0}, {0, 0, 0}, *cam, corners));
  // Half-angle 45: the ground 10 below shows 10 either side; viewport (0,0) is bottom left,
  // which looking down with +z up on screen is (-10, 0, -10).
  ExpectNear(corners[0], {-10, 0, -10});
  // The corners run along x first: (0,0), (1,0), (0,1), (1,1) in viewport terms.
  ExpectNear(corners[1], {10, 0, -10});
  ExpectNear(corners[2], {-10, 0, 10});
  ExpectNear(corners[3], {10, 0, 10});
  go->transform()->localEulerAngles = {-90, 0, 0};  // looking away
  EXPECT_FALSE(CameraUtility::GetPlaneCorners({0, 1, 0}, {0, 0, 0}, *cam, corners));
  // On failure the four corners are set to zero, so a caller does not go on with the values of an
  // earlier call.
  for (auto& c : corners) EXPECT_EQ(c, Vector3{});
  Vector3 at;
  // The direction has length 2, which must not change the point hit: it is still (1, 1, 5).
  EXPECT_TRUE(CameraUtility::GetRayPlaneIntersection({0, 0, 1}, {0, 0, 5}, Ray({1, 1, 0}, {0, 0, 2}), at));
  ExpectNear(at, {1, 1, 5});
  // This ray runs parallel to the plane and has no meeting point. The out value is reset from (1,
  // 1, 5) to zero.
  EXPECT_FALSE(CameraUtility::GetRayPlaneIntersection({0, 0, 1}, {0, 0, 5}, Ray({1, 1, 0}, {1, 0, 0}), at));
  EXPECT_EQ(at, Vector3{});
}

TEST_F(SceneTunersTest, ParallaxLayersFollowByTheirRatioAndMasksTint) {
  auto* camGo = GameObject::Create("cam");
  std::vector<GameObject*> layers;
  auto* mask = GameObject::Create("mask");
  auto* sprite = mask->AddComponent<SpriteRenderer>();
  auto* animator = mask->AddComponent<Animator>();
  auto* bare = GameObject::Create("bare")->AddComponent<SpriteRenderer>();
  auto* host = GameObject::Create("tuner");
  // The host is kept inactive while it is filled, because the tuner goes over its masks when it is
  // activated; on an active object it would find the lists still empty.
  host->SetActive(false);
  auto* tuner = host->AddComponent<MainCityShowTuner>();
  tuner->followCamera = camGo->transform();
  for (float ratio : {0.5f, 1.0f, 0.0f}) {
    layers.push_back(GameObject::Create("layer"));
    layers.back()->transform()->localPosition = {2, 3, 4};
    tuner->BackgroundLayers.push_back({layers.back()->transform(), ratio});
  }
  tuner->BuildMaskInfos = {{"arena", sprite}, {"shop", bare}};
  host->SetActive(true);
  // The shop mask was given a sprite without an Animator, which is logged under the mask's name
  // and does not stop the rest.
  EXPECT_TRUE(Logged(LogType::Error, "该蒙版shop没有添加Animator组件"));
  camGo->transform()->localPosition = {10, 0, 0};
  Frames(1);
  EXPECT_FLOAT_EQ(layers[0]->transform()->position().x, 2);  // not active yet
  tuner->Active();
  Frames(1);
  // A layer moves by (1 - ratio) of the camera's way: 2 + 10 * 0.5 = 7 for the first. The camera
  // moved before Active was called, and that move still counts.
  EXPECT_EQ(layers[0]->transform()->position(), (Vector3{7, 3, 4}));
  EXPECT_FLOAT_EQ(layers[1]->transform()->position().x, 2);
  // Ratio 1 leaves a layer where it was, and ratio 0 carries it the full 10 along with the camera.
  EXPECT_FLOAT_EQ(layers[2]->transform()->position().x, 12);
  tuner->SetBuildingLockState("arena", true);
  EXPECT_EQ(sprite->color, tuner->BuildMaskColorLocked);
  tuner->SetBuildingLockState("arena", false);
  EXPECT_EQ(sprite->color, (ColorRGBA{1, 1, 1, 1}));
  // No mask has this name; the call must simply return.
  tuner->SetBuildingLockState("nowhere", true);
  tuner->SetBuildingMaskDeBlingBling("arena", true);
  EXPECT_TRUE(animator->GetBool("IsSelect"));
}

TEST_F(SceneTunersTest, HexagonCellMeshColoursAndAlpha) {
  auto* cell = GameObject::Create("cell")->AddComponent<HexagonCell>();
  cell->SetColor(3);  // no mesh yet: nothing
  cell->CreateMesh(2, 30);
  // A reference into the mesh, so it must not be used after Dispose, which lets go of the mesh.
  const auto& v = cell->hexagonMesh->vertices;
  // The centre and six corners. This is an ASSERT because the lines below index up to 6.
  ASSERT_EQ(v.size(), 7u);
  // sin 30 + 0.5 = 1: a regular hexagon of radius 2 with corners on the z axis.
  ExpectNear(v[1], {0, 0, 2});
  // The second corner is 60 degrees round from the first: 2 sin 60 = 1.732 and 2 cos 60 = 1.
  ExpectNear(v[2], {1.7320508f, 0, 1});
  ExpectNear(v[4], {0, 0, -2});
  ExpectNear(v[6], {-1.7320508f, 0, 1});
  // Starts at 1 because vertex 0 is the centre, not a corner.
  for (std::size_t i = 1; i < 7; ++i) EXPECT_NEAR(v[i].magnitude(), 2, 1e-5);
  EXPECT_EQ(cell->hexagonMesh->triangles, HexagonCell::staticTriangles);
  EXPECT_NE(cell->gameObject()->GetComponent<MeshCollider>(), nullptr);
  ASSERT_NE(cell->mr.get(), nullptr);

  // Taken after the mesh is built, so that the later check counts just the two colour changes, one
  // upload each.
  const int uploads = cell->hexagonMesh->uploadCount();
  cell->SetColor(0);
  // A colour picks one of eleven equal strips across the texture: colour 0 is u from 0 to 1/11,
  // and colour 10 is u from 10/11 to 1. The 1e-6 covers float rounding.
  for (auto uv : cell->hexagonMesh->uv) EXPECT_TRUE(uv.x >= 0 && uv.x <= 1.0f / 11 + 1e-6f);
  cell->SetColor(10);
  for (auto uv : cell->hexagonMesh->uv) EXPECT_TRUE(uv.x >= 10.0f / 11 - 1e-6f && uv.x <= 1 + 1e-6f);
  // Vertex 2 lies on the right edge of the hexagon and so on the right edge of its strip, which
  // for colour 10 is u = 1.
  EXPECT_FLOAT_EQ(cell->hexagonMesh->uv[2].x, 1);
  // v follows z over the height of the hexagon: z = 1 in the range -2 to 2 gives (1 + 2) / 4 =
  // 0.75.
  EXPECT_FLOAT_EQ(cell->hexagonMesh->uv[2].y, 0.75f);
  EXPECT_EQ(cell->hexagonMesh->uploadCount(), uploads + 2);

  cell->SetAlpha(0.4f);
  // Alpha goes through the renderer's property block, and the colour beside it stays white.
  EXPECT_EQ(cell->mr->propertyBlock().GetColor("_Color"), (ColorRGBA{1, 1, 1, 0.4f}));
  cell->SetSortingOrder(7);
  EXPECT_EQ(cell->mr->sortingOrder, 7);
  cell->Dispose();
  EXPECT_EQ(cell->hexagonMesh, nullptr);
  EXPECT_EQ(cell->pb, nullptr);
}

TEST_F(SceneTunersTest, PlanarShadowGetsTheGroundsMatrices) {
  auto* ground = GameObject::Create("ground");
  ground->transform()->localPosition = {1, 2, 3};
  ground->transform()->localScale = {2, 2, 2};
  auto* caster = GameObject::Create("hero");
  // The matrices are written into this material, so the caster needs a renderer that has one
  // before the frame runs.
  caster->AddComponent<MeshRenderer>()->setSharedMaterial(std::make_shared<Material>("Shadow"));
  caster->AddComponent<PlaneShadowCaster>()->reciever = ground->transform();
  Frames(1);
  auto m = caster->GetComponent<MeshRenderer>()->sharedMaterial();
  auto toWorld = m->GetMatrix("_Ground2World").value();
  auto toGround = m->GetMatrix("_World2Ground").value();
  // Scale first, then move: (1, 0, 1) * 2 + (1, 2, 3) = (3, 2, 5).
  ExpectNear(toWorld.MultiplyPoint({1, 0, 1}), {3, 2, 5});
  ExpectNear(toGround.MultiplyPoint({3, 2, 5}), {1, 0, 1});
  EXPECT_FLOAT_EQ(toGround.at(0, 0), 0.5f);
  // Row 0, column 3 is the x offset of the inverse: (x - 1) / 2 = 0.5x - 0.5.
  EXPECT_FLOAT_EQ(toGround.at(0, 3), -0.5f);
}

TEST_F(SceneTunersTest, DoorOpensWithDistanceAndPlaysItsEffectOnce) {
  std::vector<std::string> ran;
  // Records each text in place of running it. The function refers to the local list, so it is only
  // valid while this test runs.
  RangeRotate::runLua() = [&](const std::string& text, const std::string& chunk) { ran.push_back(chunk + ": " + text); };
  auto* cam = GameObject::Create("Main Camera");
  cam->tag = "MainCamera";
  cam->transform()->localPosition = {0, 0, 20};
  auto* door = GameObject::Create("door");
  // The x and z angles are not zero, so the test would notice if turning the door about y
  // overwrote them.
  door->transform()->localEulerAngles = {5, 0, 7};
  auto* rr = GameObject::Create("gate")->AddComponent<RangeRotate>();
  rr->door1 = door->transform();
  rr->range = 10;
  rr->fromAngle1 = 0;
  rr->toAngle = 90;
  Frames(1);
  // At 20 the camera is outside the range of 10, where the angle stays at toAngle and no effect is
  // played.
  EXPECT_FLOAT_EQ(door->transform()->localEulerAngles.y, 90);
  EXPECT_TRUE(ran.empty());
  cam->transform()->localPosition = {0, 0, 4};
  Frames(1);
  // Inside the range the angle follows the distance: 0 + (90 - 0) * 4 / 10 = 36.
  EXPECT_FLOAT_EQ(door->transform()->localEulerAngles.y, 36);
  EXPECT_EQ(door->transform()->localEulerAngles.x, 5);
  // Leaves the range and comes back, to show that a second approach does not play the effect
  // again.
  cam->transform()->localPosition = {0, 0, 40};
  Frames(1);
  cam->transform()->localPosition = {0, 0, 1};
  Frames(1);
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_EQ(ran[0], "chunk: require('ViewModels/AdventureStage').PlayEffect(1100)");
  EXPECT_TRUE(rr->hasPlaySound);
}

TEST_F(SceneTunersTest, CaseDissolvesOverItsDurationAndFogIsGlobal) {
  auto mat = std::make_shared<Material>("Case");
  auto* r = GameObject::Create("glass")->AddComponent<MeshRenderer>();
  r->setSharedMaterial(mat);
  auto* c = GameObject::Create("case")->AddComponent<Case>();
  c->renderers.push_back(r);
  c->HideImmediatly();
  EXPECT_EQ(mat->GetFloat("_DissolveAmount"), 1.0f);
  Frames(1, 0.25);
  // Runs from 1 to 0 in 2 s, so a frame of 0.25 s takes off 0.25 / 2 = 0.125.
  c->Play(1, 0, 2);
  std::vector<float> seen;
  for (int i = 0; i < 10; ++i) {
    // Read before the frame is run, so the first entry is the start value, which Play sets at
    // once.
    seen.push_back(mat->GetFloat("_DissolveAmount").value());
    Frames(1, 0.25);
  }
  // Eight steps over the two seconds; the last value set is the one before the end.
  EXPECT_EQ(seen, (std::vector<float>{1, 0.875f, 0.75f, 0.625f, 0.5f, 0.375f, 0.25f, 0.125f, 0.125f, 0.125f}));
  c->ShowImmediatly();
  EXPECT_EQ(mat->GetFloat("_DissolveAmount"), 0.0f);
  // Show takes its time from this field: it starts at 1 without waiting for a frame, and 0.25 s of
  // 1 s brings it to 0.75.
  c->duration = 1;
  c->Show();
  EXPECT_EQ(mat->GetFloat("_DissolveAmount"), 1.0f);
  Frames(1, 0.25);
  EXPECT_EQ(mat->GetFloat("_DissolveAmount"), 0.75f);

  auto* levelCam = GameObject::Create("level")->AddComponent<Camera>();
  auto* fog = GameObject::Create("fog")->AddComponent<RenderSettings>();
  fog->levelCamera = levelCam;
  fog->fogColor = {0.2f, 0.3f, 0.4f, 1};
  // The settings reach the camera and the global shader values when a frame runs, not when the
  // fields are set.
  Frames(1);
  EXPECT_EQ(levelCam->backgroundColor, fog->fogColor);
  EXPECT_EQ(Shader::GetGlobalColor("_FogColor"), fog->fogColor);
  // The test never sets a fog distance, so this is the component's default.
  EXPECT_EQ(Shader::GetGlobalFloat("_FogDistanceMax"), 20.0f);
}

TEST_F(SceneTunersTest, SpawnPointSnapsToGroundAndStatesPickFromOneOnward) {
  auto* ground = GameObject::Create("ground");
  ground->setLayer(LayerMask::NameToLayer("Ground"));
  auto* wall = GameObject::Create("not ground");  // above the spawn, on another layer
  wall->transform()->localPosition = {3, 40, 4};
  wall->AddComponent<BoxCollider>();
  ground->transform()->localPosition = {0, -1, 0};
  // Centred at y = -1 and 2 high, the box has its top at y = 0, where the spawn point must land
  // with x and z unchanged.
  ground->AddComponent<BoxCollider>()->size = {100, 2, 100};
  auto* spawn = GameObject::Create("spawn");
  spawn->transform()->localPosition = {3, 20, 4};
  auto* block = GameObject::Create("block")->AddComponent<SceneBlockData>();
  block->bornPoint = spawn->transform();
  block->AdjustBornPointPos();
  ExpectNear(spawn->transform()->position(), {3, 0, 4});

  auto* animator = GameObject::Create("cat")->AddComponent<Animator>();
  auto cat = std::make_shared<CatStateBehaviour>();
  std::vector<std::pair<int, int>> asked;
  // Notes the bounds asked for and returns the largest value below an upper bound that is itself
  // excluded, so the pick is known.
  cat->random = [&](int lo, int hi) {
    asked.emplace_back(lo, hi);
    return hi - 1;
  };
  animator->behaviours.push_back(cat);
  animator->EnterState(1);
  EXPECT_EQ(animator->GetInteger("State_Idle"), 3);
  EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{1, 4}}));
  // With no states to pick from, the parameter must go back to 0 and not keep the 3 of the last
  // entry.
  cat->m_stateIDArray.clear();
  animator->EnterState(1);
  EXPECT_EQ(animator->GetInteger("State_Idle"), 0);
}

// The gallery's aids follow its exhibits' children in order: spheres for every point,
// lines only between consecutive path points, in the colours of their groups.
TEST_F(SceneTunersTest, GalleryAidsFollowItsExhibits) {
  auto* gallery = GameObject::Create("gallery")->AddComponent<NocturneGallery>();
  EXPECT_TRUE(gallery->AuthoringAids().empty()) << "no Exhibits child";
  // Hangs a new object under the parent at a local position and returns its transform, so that
  // calls can be nested to build a branch.
  auto child = [](Transform* parent, const char* name, Vector3 at) {
    auto* go = GameObject::Create(name);
    go->transform()->SetParent(parent, false);
    go->transform()->localPosition = at;
    return go->transform();
  };
  // Moved off the origin so that world and local positions differ; the aids must be in world
  // space.
  gallery->transform()->localPosition = {10, 0, 0};
  Transform* exhibits = child(gallery->transform(), "Exhibits", {});
  Transform* exhibit = child(exhibits, "vase", {0, 1, 0});
  child(child(exhibit, "points", {}), "p", {0, 0, 1});
  Transform* come = child(exhibit, "pathCome", {});
  child(come, "a", {1, 0, 0});
  child(come, "b", {2, 0, 0});
  child(come, "c", {3, 0, 0});
  // An empty path must add neither spheres nor lines.
  child(exhibit, "pathBack", {});

  const auto aids = gallery->AuthoringAids();
  ASSERT_EQ(aids.size(), 6u);  // 1 point, 3 come spheres and the 2 lines between them
  using Kind = NocturneGallery::Aid::Kind;
  EXPECT_EQ(aids[0].kind, Kind::Sphere);
  // Offsets add up down the branch: (10, 0, 0) + (0, 1, 0) + (0, 0, 1).
  ExpectNear(aids[0].from, {10, 1, 1});
  EXPECT_EQ(aids[0].color, (ColorRGBA{1, 0, 0, 1}));
  EXPECT_FLOAT_EQ(aids[0].radius, 0.1f);
  EXPECT_EQ(aids[1].kind, Kind::Sphere);
  EXPECT_EQ(aids[2].kind, Kind::Sphere);
  // A line comes right after the sphere at its far end: sphere a, sphere b, line a to b, sphere c,
  // line b to c.
  EXPECT_EQ(aids[3].kind, Kind::Line);
  ExpectNear(aids[3].from, {11, 1, 0});
  ExpectNear(aids[3].to, {12, 1, 0});
  EXPECT_EQ(aids[3].color, (ColorRGBA{0, 1, 0, 1}));
  EXPECT_EQ(aids[5].kind, Kind::Line);
  ExpectNear(aids[5].to, {13, 1, 0});
}

// The clip player adds the static atlas from its project path and takes its panel; a
// missing atlas is an error in the log and does not stop it.
TEST_F(SceneTunersTest, ClipPlayerAddsTheAtlasAndTakesItsPanel) {
  auto* a = GameObject::Create("a");
  // The panel is added before the player, which looks for it while being added; no frame is run
  // before the check.
  a->AddComponent<UI::UIPanel>();
  auto* missing = a->AddComponent<GMovieClipPlayer>();
  EXPECT_TRUE(missing->panel);
  EXPECT_TRUE(Logged(LogType::Error, "Atlas_Static"));
  EXPECT_EQ(UI::Package::GetByName("Atlas_Static"), nullptr);

  // Written only now, so that the first player finds no atlas and the second one does.
  streaming.Write(std::string(GMovieClipPlayer::kAtlasPackage) + ".json",
                  R"({"name": "Atlas_Static", "id": "atst", "components": {}})");
  auto* found = GameObject::Create("b")->AddComponent<GMovieClipPlayer>();
  // This object has no UIPanel, so the player's panel stays empty while the atlas is still loaded.
  EXPECT_FALSE(found->panel);
  EXPECT_NE(UI::Package::GetByName("Atlas_Static"), nullptr);
}

TEST_F(SceneTunersTest, CurvesAreFoundByTheirNames) {
  Curves curves;
  // A straight line from (0, 0) to (1, 4), so the value at 0.5 is 2.
  curves.levyFlySpreadCurve_2 = AnimationCurve::Linear(0, 0, 1, 4);
  ASSERT_NE(curves.Find("levyFlySpreadCurve_2"), nullptr);
  EXPECT_FLOAT_EQ(curves.Find("levyFlySpreadCurve_2")->Evaluate(0.5f), 2);
  // This name is the start of the one above, so the match has to be on the whole name. The pointer
  // is to the member itself and lasts only as long as curves does.
  EXPECT_EQ(curves.Find("levyFlySpreadCurve"), &curves.levyFlySpreadCurve);
  EXPECT_EQ(curves.Find("noSuchCurve"), nullptr);
}

}  // namespace
