// Materials on renderers, temporary render textures, blit passes on real pixels, camera
// conversions and mesh ray casts.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "Engine/Physics/Physics.h"
#include "Engine/Render/Blit.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Geometry.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/RenderTexture.h"
#include "Engine/Render/Shader.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

class RenderTest : public t7test::EngineTest {};

void ExpectNear(Vector3 got, Vector3 want, float eps = 1e-3f) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
}

// Grey levels of one channel, row by row.
RenderTexture Grey(int w, int h, const std::vector<int>& levels) {
  // Writes each level to all four channels, alpha included. There must be no more levels than w *
  // h.
  RenderTexture rt(w, h);
  for (std::size_t i = 0; i < levels.size(); ++i)
    for (int c = 0; c < 4; ++c) rt.pixels()[i * 4 + c] = static_cast<std::uint8_t>(levels[i]);
  return rt;
}

// One value per pixel, enough for images whose channels are all alike.
std::vector<int> Red(const RenderTexture& rt) {
  std::vector<int> out;
  for (std::size_t i = 0; i < rt.pixels().size(); i += 4) out.push_back(rt.pixels()[i]);
  return out;
}

// Measures contrast: 0 for a flat image, 127.5 squared for an even mix of 0 and 255. The image
// must not be empty.
double Variance(const RenderTexture& rt) {
  auto v = Red(rt);
  const double mean = std::accumulate(v.begin(), v.end(), 0.0) / v.size();
  double s = 0;
  for (int x : v) s += (x - mean) * (x - mean);
  return s / v.size();
}

TEST_F(RenderTest, DeclaredShaderPropertiesAndIdsBelongToMaterials) {
  Shader::Declare("Test/Fx", {{"_Amount", 0.0f}, {"_Color", ColorRGBA{1, 0, 0, 1}}});
  Material m("Test/Fx");
  EXPECT_TRUE(m.HasProperty("_Amount"));
  EXPECT_EQ(m.GetColor("_Color"), (ColorRGBA{1, 0, 0, 1}));
  EXPECT_FALSE(m.HasProperty("_Other"));
  const int id = Shader::PropertyToID("_Amount");
  EXPECT_EQ(id, Shader::PropertyToID("_Amount"));
  EXPECT_NE(id, Shader::PropertyToID("_Other"));
  // Set by id and read by name: both lead to the same value.
  m.SetFloat(id, 0.25f);
  EXPECT_EQ(m.GetFloat("_Amount"), 0.25f);
  // Switching shaders keeps values already set and adds the new shader's.
  m.SetFloat("_Amount", 0.5f);
  Shader::Declare("Test/Fx2", {{"_Amount", 1.0f}, {"_Size", 2.0f}});
  m.SetShader("Test/Fx2");
  // Stays 0.5 although the new shader declares 1.0, while _Size, which was not there before, takes
  // its declared 2.0.
  EXPECT_EQ(m.GetFloat("_Amount"), 0.5f);
  EXPECT_EQ(m.GetFloat("_Size"), 2.0f);
}

TEST_F(RenderTest, InstancedMaterialIsCopiedOnceAndLeavesTheSharedOneAlone) {
  auto shared = std::make_shared<Material>("Test/Fx");
  auto* a = GameObject::Create("a")->AddComponent<MeshRenderer>();
  auto* b = GameObject::Create("b")->AddComponent<MeshRenderer>();
  a->setSharedMaterial(shared);
  b->setSharedMaterial(shared);
  // The first call gives the renderer a material of its own; the second must return that same one,
  // or values set on it would be lost.
  auto own = a->material();
  EXPECT_NE(own, shared);
  EXPECT_EQ(a->material(), own);
  own->SetFloat("_Amount", 9);
  EXPECT_NE(shared->GetFloat("_Amount"), 9.0f);
  // The other renderer still points to the shared material itself.
  EXPECT_EQ(b->sharedMaterial(), shared);
}

TEST_F(RenderTest, TemporaryTexturesAreCountedAndReused) {
  auto a = RenderTexture::GetTemporary(8, 4, 24);
  auto b = RenderTexture::GetTemporary(8, 4);
  EXPECT_EQ(RenderTexture::OutstandingTemporaries(), 2);
  EXPECT_NE(a, b);
  RenderTexture::ReleaseTemporary(a);
  RenderTexture::ReleaseTemporary(a);  // twice: a warning, the count stays right
  EXPECT_EQ(RenderTexture::OutstandingTemporaries(), 1);
  EXPECT_TRUE(Logged(LogType::Warning, "given back twice"));
  // Only a has been given back, as b is still held, so a request of the same size gets a again.
  EXPECT_EQ(RenderTexture::GetTemporary(8, 4), a);
  EXPECT_EQ(RenderTexture::OutstandingTemporaries(), 2);
}

TEST_F(RenderTest, BoxBlurAndResampleOnHandComputedPixels) {
  // A box of three along x spreads a spike over its neighbours; the edges are clamped.
  RenderTexture spike = Grey(5, 1, {0, 0, 255, 0, 0});
  RenderTexture out(5, 1);
  BoxBlurAxis(spike, out, 1, true);
  // Every window that contains the spike averages 255 / 3 = 85, which is the case for pixels 1 to
  // 3.
  EXPECT_EQ(Red(out), (std::vector<int>{0, 85, 85, 85, 0}));
  RenderTexture edge = Grey(1, 3, {90, 0, 0});
  RenderTexture col(1, 3);
  BoxBlurAxis(edge, col, 1, false);
  EXPECT_EQ(Red(col), (std::vector<int>{60, 30, 0}));  // (90+90+0)/3, (90+0+0)/3

  // A whole-factor shrink is the mean of each block.
  RenderTexture big = Grey(4, 2, {0, 8, 100, 100, 4, 12, 100, 200});
  RenderTexture small(2, 1);
  Resample(big, small);
  // The left block is (0 + 8 + 4 + 12) / 4 = 6, the right one (100 + 100 + 100 + 200) / 4 = 125.
  EXPECT_EQ(Red(small), (std::vector<int>{6, 125}));
}

TEST_F(RenderTest, BlurPassesSmoothACheckerboardAndKeepItsMean) {
  RenderTexture board(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      for (int c = 0; c < 4; ++c) board.pixels()[(y * 32 + x) * 4 + c] = ((x / 2 + y / 2) % 2) ? 255 : 0;
  Material blur("Hidden/Blur");
  blur.SetFloat("_Size", 0.5f);
  RenderTexture tmp(32, 32);
  const double before = Variance(board);
  // The two passes run one after the other through tmp, so source and target are never the same
  // texture.
  Blit(board, tmp, &blur, 1);
  Blit(tmp, board, &blur, 2);
  // Squares of two pixels start with a variance of 127.5 squared, about 16256, so less than about
  // 1626 must remain.
  EXPECT_LT(Variance(board), before / 10);
  auto v = Red(board);
  // Half the pixels were 255. A blur only spreads levels, so the mean must stay near 127.5.
  EXPECT_NEAR(std::accumulate(v.begin(), v.end(), 0.0) / v.size(), 127.5, 3);
}

TEST_F(RenderTest, PlainBlitResamplesAndMotionBlendWeighsTheSource) {
  RenderTexture src = Grey(2, 1, {200, 200});
  RenderTexture dst = Grey(2, 1, {0, 100});
  Material motion("Hidden/MotionBlur");
  motion.SetFloat("_BlurAmount", 0.25f);
  Blit(src, dst, &motion, 0);
  // The amount is the weight of the source: 0.25 * 200 + 0.75 * 0 = 50 and 0.25 * 200 + 0.75 * 100
  // = 125.
  EXPECT_EQ(Red(dst), (std::vector<int>{50, 125}));
  Material unknown("No/Such");
  Blit(src, dst, &unknown);
  // A material with an unknown shader behaves as a plain copy, with no trace of the old target.
  EXPECT_EQ(Red(dst), (std::vector<int>{200, 200}));
}

TEST_F(RenderTest, CameraConversionsFollowTheObjectsRotation) {
  auto* go = GameObject::Create("cam");
  auto* cam = go->AddComponent<Camera>();
  // A positive aspect is used as given; the -1 set further down makes the camera take the
  // screen's.
  cam->aspect = 2;
  go->transform()->localPosition = {1, 2, 3};
  // tan(30 deg) * 10 = 5.7735 half height at distance 10; twice that half width.
  ExpectNear(cam->ViewportToWorldPoint({1, 1, 10}), {1 + 11.547f, 2 + 5.7735f, 13});
  ExpectNear(cam->WorldToViewportPoint({1 + 11.547f, 2 + 5.7735f, 13}), {1, 1, 10});
  go->transform()->localEulerAngles = {0, 90, 0};  // yaw: forward becomes +x
  // The centre of the viewport looks straight along the camera's forward axis.
  Ray r = cam->ViewportPointToRay({0.5f, 0.5f, 0});
  ExpectNear(r.direction, {1, 0, 0});
  // The camera stands at (1, 2, 3) and now faces +x, so this point is 10 ahead in the middle of
  // the view.
  ExpectNear(cam->WorldToViewportPoint({11, 2, 3}), {0.5f, 0.5f, 10});
  // Screen pixels of a 1280x720 screen.
  cam->aspect = -1;
  // 0.5 * 1280 = 640 and 0.25 * 720 = 180; the depth passes through unchanged.
  ExpectNear(cam->ViewportToScreenPoint({0.5f, 0.25f, 1}), {640, 180, 1});
  ExpectNear(cam->ScreenToViewportPoint({320, 720, 1}), {0.25f, 1, 1});
  EXPECT_FLOAT_EQ(cam->effectiveAspect(), 1280.0f / 720.0f);
}

TEST_F(RenderTest, EulerAnglesRoundTripAndComposeAsZThenXThenY) {
  for (Vector3 e : {Vector3{10, 20, 30}, Vector3{350, 90.5f, 0}, Vector3{35, 180, 0}}) {
    // Several angle triples can describe one rotation, so the test compares what the rotations do
    // to a vector and not the angles.
    Vector3 back = Quaternion::Euler(e).eulerAngles();
    Quaternion a = Quaternion::Euler(e), b = Quaternion::Euler(back);
    ExpectNear(a * Vector3{1, 2, 3}, b * Vector3{1, 2, 3});
  }
  // Pitch 90 turns forward into down.
  ExpectNear(Quaternion::Euler({90, 0, 0}) * Vector3{0, 0, 1}, {0, -1, 0});
  ExpectNear(Quaternion::Euler({0, 0, 90}) * Vector3{1, 0, 0}, {0, 1, 0});
}

TEST_F(RenderTest, CameraRendersTheScreenPictureIntoItsTarget) {
  auto pic = std::make_shared<RenderTexture>(Grey(4, 2, {0, 8, 100, 100, 4, 12, 100, 200}));
  Screen::SetPicture(pic);
  auto* cam = GameObject::Create("cam")->AddComponent<Camera>();
  cam->targetTexture = std::make_shared<RenderTexture>(2, 1);
  cam->Render();
  // Without a painter, the camera shrinks the 4 x 2 screen picture into its target by block means,
  // as Resample does.
  EXPECT_EQ(Red(*cam->targetTexture), (std::vector<int>{6, 125}));
  cam->painter = [](const Camera&, RenderTexture& rt) { rt.pixels()[0] = 77; };
  cam->backgroundColor = {0, 0, 0, 0};
  cam->Render();
  // The painter sets only the first byte. The second pixel is 0 and no longer 125, so the target
  // was cleared to the background colour instead of being filled from the picture.
  EXPECT_EQ(Red(*cam->targetTexture), (std::vector<int>{77, 0}));
}

TEST_F(RenderTest, MeshColliderHitsEitherFaceOfItsTriangles) {
  auto* go = GameObject::Create("quad");
  go->transform()->localPosition = {0, 1, 0};
  auto* mc = go->AddComponent<MeshCollider>();
  // A 2 x 2 quad in the local xz plane, raised to y = 1 by the object; its two triangles share the
  // diagonal from corner 0 to corner 2.
  mc->vertices = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
  mc->triangles = {0, 1, 2, 0, 2, 3};
  RaycastHit hit;
  // With x equal to z the ray meets that shared diagonal, so a hit on an edge has to count. From y
  // = 5 down to 1 is a distance of 4.
  ASSERT_TRUE(Physics::Raycast(Ray({0.5f, 5, 0.5f}, {0, -1, 0}), 10, hit));
  EXPECT_NEAR(hit.distance, 4, 1e-4);
  ExpectNear(hit.normal, {0, 1, 0});
  // From below, the same surface is met from its other face, inside the second triangle.
  ASSERT_TRUE(Physics::Raycast(Ray({-0.5f, -3, 0.2f}, {0, 1, 0}), 10, hit));
  ExpectNear(hit.point, {-0.5f, 1, 0.2f});
  // x = 2 lies outside the quad, which reaches from -1 to 1.
  EXPECT_FALSE(Physics::Raycast(Ray({2, 5, 0}, {0, -1, 0}), 10, hit));
}

}  // namespace
