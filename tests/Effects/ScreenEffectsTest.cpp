// The blurred backdrop, the camera post-effects, the shake and the particle-effect
// controls, on real pixels; every temporary texture is given back.
#include <gtest/gtest.h>

#include <numeric>

#include "Engine/Render/Blit.h"
#include "Engine/Render/Shader.h"
#include "Engine/Render/Texture2D.h"
#include "T7Framework/ForScript/MonoLoops.h"
#include "effects/ScreenEffects.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;
using namespace effects;

namespace {

// Renders small generated pictures through the effects and judges the result by its pixels. Blur
// is measured as a drop in variance against the striped source, while the accumulating motion blur
// is checked by exact byte values. Effects that borrow temporary textures are followed by a look
// at the engine's count of outstanding ones, which must come back to zero once they are done or
// disposed of. Shake, particle controls and rotation are checked on transforms and materials
// instead.
class ScreenEffectsTest : public t7test::EngineTest {
 protected:
  // A 64x32 picture of 4-texel stripes, black and white.
  static std::shared_ptr<RenderTexture> Stripes(int w = 64, int h = 32) {
    auto rt = std::make_shared<RenderTexture>(w, h);
    // The four channels get the same value, so reading red alone is enough. Texels 0 to 3 are
    // black and 4 to 7 white, and the pattern repeats every eight.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 4; ++c) rt->pixels()[(static_cast<std::size_t>(y) * w + x) * 4 + c] = (x / 4) % 2 ? 255 : 0;
    return rt;
  }
  // Spread of the red channel, as the mean of the squares less the square of the mean. Half 0 and
  // half 255 gives 32512.5 - 16256.25 = 16256.25; a single flat colour gives 0. The picture must
  // not be empty, because n divides.
  static double Variance(const std::vector<std::uint8_t>& px) {
    double sum = 0, sq = 0;
    const double n = static_cast<double>(px.size() / 4);
    for (std::size_t i = 0; i < px.size(); i += 4) sum += px[i], sq += double(px[i]) * px[i];
    return sq / n - (sum / n) * (sum / n);
  }
  Camera* MainCamera() {
    auto* go = GameObject::Create("Main Camera");
    // The tag, not the object's name, is what marks the main camera.
    go->tag = "MainCamera";
    return go->AddComponent<Camera>();
  }
};

TEST_F(ScreenEffectsTest, BlurTextureIsTheScreenOverTheDownSample) {
  auto* blur = BlurUtility::GetOrCreate();
  EXPECT_EQ(BlurUtility::Instance(), blur);
  Screen::SetSize(1080, 2340);
  auto rt = blur->BlurTexture();
  EXPECT_EQ(rt->width(), 135);
  // 2340 / 8 is 292.5, and the half texel is dropped.
  EXPECT_EQ(rt->height(), 292);
  // While the size is unchanged, the same texture is handed out again.
  EXPECT_EQ(blur->BlurTexture(), rt);
  blur->downSample = DownSampleType::X4;
  auto bigger = blur->BlurTexture();
  EXPECT_EQ(bigger->width(), 270);
  // Only the new texture is out: the 135 wide one was given back when the size changed.
  EXPECT_EQ(RenderTexture::OutstandingTemporaries(), 1);
  // The quit hook of the frame loops gives it back.
  ASSERT_TRUE(T7Framework::ForScript::MonoLoops::quitHooks().releaseBlurUtility);
  // Reaches the utility through the hook alone, as the shutdown of the loops would, and must leave
  // no texture held.
  T7Framework::ForScript::MonoLoops::quitHooks().releaseBlurUtility();
  EXPECT_EQ(blur->mBlurTexture, nullptr);
  EXPECT_EQ(RenderTexture::OutstandingTemporaries(), 0);
}

TEST_F(ScreenEffectsTest, ToBlurShowsABlurredPictureInTheLoader) {
  // Screen and picture have the same size, and X1 below keeps it, so any softening comes from the
  // blur and not from scaling.
  Screen::SetSize(64, 32);
  Screen::SetPicture(Stripes());
  MainCamera();
  auto* blur = BlurUtility::GetOrCreate();
  ASSERT_TRUE(blur->blurMat);  // made here, it brings a material of the blur shader
  EXPECT_EQ(blur->blurMat->shader(), kBlurShader);
  blur->blurMat = nullptr;  // as an authored instance that lost its material
  blur->downSample = DownSampleType::X1;
  blur->ToBlur(nullptr, nullptr, nullptr);  // no loader: nothing at all
  // Without a loader the call returns before it takes a target.
  EXPECT_EQ(blur->mBlurTexture, nullptr);

  UI::Loader loader;
  blur->ToBlur(&loader, nullptr, nullptr);  // no material: shown as it is, not rendered into
  ASSERT_TRUE(loader.texture);
  // Variance 0 means one flat colour: the stripes were not drawn into the texture.
  EXPECT_EQ(Variance(loader.texture->nativeTexture->pixels()), 0);

  blur->blurMat = std::make_shared<Material>(kBlurShader);
  // Kept so that the next call can be seen to refill this object; whoever already shows the
  // texture then gets the new picture.
  const auto shown = loader.texture->nativeTexture;
  blur->ToBlur(&loader, nullptr, nullptr);
  EXPECT_EQ(loader.texture->nativeTexture, shown);  // the same texture object, reloaded
  EXPECT_FLOAT_EQ(blur->blurMat->GetFloat("_Size").value(), 0.5f);
  const double sharp = Variance(Screen::picture()->pixels());
  const double soft = Variance(shown->pixels());
  // The stripes come to 16256, so the blurred picture has to fall below about 2032.
  EXPECT_GT(sharp, 16000);
  EXPECT_LT(soft, sharp / 8);  // stripes eight texels apart under two passes of a five-texel box
  EXPECT_EQ(RenderTexture::OutstandingTemporaries(), 1);  // only the reusable target
  blur->Dispose();
  EXPECT_EQ(RenderTexture::OutstandingTemporaries(), 0);
}

TEST_F(ScreenEffectsTest, DualBoxBlurGivesBackEveryTextureAndSmooths) {
  Screen::SetPicture(Stripes(256, 128));
  auto* cam = MainCamera();
  auto* fx = cam->gameObject()->AddComponent<DualBoxBlurVfx>();
  fx->Iteration = 2;
  cam->targetTexture = std::make_shared<RenderTexture>(256, 128);
  cam->Render();
  // Unlike BlurUtility, this effect keeps nothing between renders, so the count is zero without a
  // Dispose.
  EXPECT_EQ(RenderTexture::OutstandingTemporaries(), 0);
  EXPECT_LT(Variance(cam->targetTexture->pixels()), Variance(Screen::picture()->pixels()) / 4);
  // A material that already fits the shader is returned as it is and not made anew.
  EXPECT_EQ(fx->CheckShaderAndCreateMaterial(fx->dualBoxBlurShader, fx->dualBoxBlurMaterial), fx->dualBoxBlurMaterial);
  std::shared_ptr<Material> none;
  // A shader that cannot be found gives null, with no material made.
  EXPECT_EQ(fx->CheckShaderAndCreateMaterial("No/Such", none), nullptr);
  // The offsets are the radius over the halved size.
  auto off = fx->dualBoxBlurMaterial->GetVector("_BlurOffset").value();
  // The 256 by 128 picture is halved to 128 by 64 before the blur, and the radius is 5.
  EXPECT_FLOAT_EQ(off.x, 5.0f / 128);
  EXPECT_FLOAT_EQ(off.y, 5.0f / 64);
}

TEST_F(ScreenEffectsTest, MotionBlurAccumulatesAndReseedsOnANewSize) {
  auto* cam = MainCamera();
  auto* fx = cam->gameObject()->AddComponent<MotionBlur>();
  cam->clearFlags = CameraClearFlags::Nothing;
  cam->targetTexture = std::make_shared<RenderTexture>(2, 1);
  // The painter refers to this variable, so changing it changes the next picture drawn.
  int level = 200;
  cam->painter = [&](const Camera&, RenderTexture& rt) {
    for (auto& b : rt.pixels()) b = static_cast<std::uint8_t>(level);
  };
  cam->Render();  // seeded with 200, then blended with 200
  auto acc = fx->accumulationTexture;
  ASSERT_TRUE(acc);
  EXPECT_EQ(cam->targetTexture->pixels()[0], 200);
  level = 0;
  cam->Render();  // half of the new picture, half of what was kept
  EXPECT_EQ(fx->accumulationTexture, acc);
  // 0.5 * 0 + 0.5 * 200 = 100.
  EXPECT_EQ(cam->targetTexture->pixels()[0], 100);
  // One for each of the two renders so far.
  EXPECT_EQ(acc->restoreExpectedCount(), 2);
  // A kept picture of 2 by 1 does not fit a 4 by 2 target, so the accumulation has to start over.
  cam->targetTexture = std::make_shared<RenderTexture>(4, 2);
  cam->Render();
  EXPECT_NE(fx->accumulationTexture, acc);
  // Had the old picture been carried over, half of its 100 would show here as 50.
  EXPECT_EQ(cam->targetTexture->pixels()[0], 0);  // reseeded with the current picture
  // Disabling the effect is what lets go of the texture it keeps between frames.
  fx->setEnabled(false);
  EXPECT_EQ(fx->accumulationTexture, nullptr);
  EXPECT_EQ(RenderTexture::OutstandingTemporaries(), 0);
}

TEST_F(ScreenEffectsTest, ShakeMovesWithinItsAmplitudeAndReturns) {
  auto* go = GameObject::Create("cam");
  go->transform()->localPosition = {1, 2, 3};
  auto* shake = go->AddComponent<ShakeCameraVfx>();
  // A fixed 1 makes the offset positive on both axes, so its direction can be checked.
  shake->random = [] { return 1.0f; };
  // A shake of no length must not move the camera, neither at once nor in the next frame.
  shake->Shake(0);
  EXPECT_EQ(go->transform()->position(), (Vector3{1, 2, 3}));
  Frames(1, 0.1);
  EXPECT_EQ(go->transform()->position(), (Vector3{1, 2, 3}));

  shake->AmplitudeMaxHorizontal = 1;
  shake->AmplitudeMaxVertical = 2;
  shake->StartShake();  // 0.75 s
  // Read before any frame: the shake moves the camera as soon as it starts. The bounds below are
  // the start position plus the amplitude, 1 + 1 and 2 + 2, and z is left alone.
  const Vector3 first = go->transform()->position();
  EXPECT_GT(first.x, 1);
  EXPECT_GT(first.y, 2);
  EXPECT_LE(first.x, 2);
  EXPECT_LE(first.y, 4);
  EXPECT_FLOAT_EQ(first.z, 3);
  // 0.8 s, just past the end. The position is compared exactly, so no rest of the offset may
  // remain.
  Frames(8, 0.1);
  EXPECT_EQ(go->transform()->position(), (Vector3{1, 2, 3}));
}

TEST_F(ScreenEffectsTest, SfxSetsTheFirstNamedMeshAndEveryParticleRendererWithTheProperty) {
  // Declares the properties with their defaults, so that materials of this shader have _Glow and
  // _Color to be found.
  Shader::Declare("Test/Particle", {{"_Glow", 0.0f}, {"_Color", ColorRGBA{}}});
  auto* root = GameObject::Create("fx");
  auto shared = std::make_shared<Material>("Test/Particle");
  // Two meshes share the name glow but have a material each, so a change to one does not show in
  // the other.
  std::vector<MeshRenderer*> meshes;
  for (int i = 0; i < 2; ++i) {
    auto* m = GameObject::Create("glow");
    m->transform()->SetParent(root->transform());
    meshes.push_back(m->AddComponent<MeshRenderer>());
    meshes.back()->setSharedMaterial(std::make_shared<Material>("Test/Particle"));
  }
  auto* p = GameObject::Create("sparks");
  p->transform()->SetParent(root->transform());
  p->AddComponent<ParticleSystem>();
  auto* pr = p->AddComponent<ParticleSystemRenderer>();
  pr->setSharedMaterial(shared);
  // Added last, because it gathers the renderers below it while being added; the counts are
  // checked without a frame.
  auto* sfx = root->AddComponent<Sfx>();
  ASSERT_EQ(sfx->particleSystemRenderers.size(), 1u);
  ASSERT_EQ(sfx->meshRenderers.size(), 2u);

  // The name picks the mesh, and only the first match is set. The particle renderer is called
  // sparks and is set all the same, because its material has the property.
  sfx->SetMaterialFloat("glow", "_Glow", 3);
  EXPECT_EQ(meshes[0]->sharedMaterial()->GetFloat("_Glow"), 3.0f);
  EXPECT_EQ(meshes[1]->sharedMaterial()->GetFloat("_Glow"), 0.0f);
  EXPECT_EQ(shared->GetFloat("_Glow"), 3.0f);

  // From here the renderer has its own copy, so the colour set below does not reach the shared
  // material.
  sfx->CloneParticleSystemRendererMat();
  // Holding the copy here lets the test still ask it about destroyed() after the reset has let go
  // of it.
  auto copy = pr->sharedMaterial();
  EXPECT_NE(copy, shared);
  sfx->SetColor({1, 0, 0, 1});
  EXPECT_EQ(copy->GetColor("_Color"), (ColorRGBA{1, 0, 0, 1}));
  EXPECT_EQ(shared->GetColor("_Color"), ColorRGBA{});
  // Puts the shared material back, destroys the copy and empties the lookup.
  sfx->ResetMaterial();
  EXPECT_EQ(pr->sharedMaterial(), shared);
  EXPECT_TRUE(copy->destroyed());
  EXPECT_TRUE(sfx->materialLookup.empty());
}

TEST_F(ScreenEffectsTest, MonoRotateTurnsPartsByFrameTime) {
  auto* part = GameObject::Create("blade");
  auto* rot = GameObject::Create("fx")->AddComponent<SfxMonoRotate>();
  rot->sfxMonoList.push_back({part, 90, {0, 1, 0}, false});
  // An entry without a part must be passed over and not stop the others.
  rot->sfxMonoList.push_back({nullptr, 90, {0, 1, 0}, false});
  Frames(2, 0.25);
  // 90 degrees a second for two frames of 0.25 s is 45.
  EXPECT_NEAR(part->transform()->localEulerAngles.y, 45, 1e-3);
}

}  // namespace
