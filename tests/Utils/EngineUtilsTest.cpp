// The engine-facing helpers over the stand-in's pieces: pointer input and touches, the
// legacy animation state, viewport points, batching invalidation, the font coverage test,
// image decoding and async-operation wrapping.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "Engine/Core/ProcessState.h"
#include "Engine/Core/Scene.h"
#include "Engine/Render/Png.h"
#include "T7Framework/Utils/EngineUtils.h"
#include "T7Framework/Utils/GameUtilCS.h"
#include "tests/support/EngineFixture.h"

namespace {

using Engine::Input;
using Engine::TouchPhase;
using T7Framework::Utils::EngineUtils;
using T7Framework::Utils::GameUtilCS;

class EngineUtilsTest : public t7test::EngineTest {
 protected:
};

TEST_F(EngineUtilsTest, PointerInputIsTheFramesState) {
  // Queued input becomes visible when a frame runs, so each step queues its events, runs Frames(1)
  // and only then reads the helpers.
  Input::QueueMove(40, 30);
  Input::QueueButton(1, true);
  Input::QueueTouch(7, TouchPhase::Began, 10, 20);
  Frames(1);
  // The Down query holds just for the frame of the press, whereas GetMouseButton stays true while
  // the button is held. The second frame below shows them parting.
  EXPECT_TRUE(EngineUtils::GetMouseButtonDown(1));
  EXPECT_TRUE(EngineUtils::GetMouseButton(1));
  EXPECT_FALSE(EngineUtils::GetMouseButtonDown(0));
  EXPECT_EQ(EngineUtils::GetMousePosition(), (Engine::Vector3{40, 30, 0}));
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(EngineUtils::GetTouch(0).phase, TouchPhase::Began);

  Input::QueueTouch(7, TouchPhase::Moved, 15, 26);
  Frames(1);
  EXPECT_FALSE(EngineUtils::GetMouseButtonDown(1));
  EXPECT_TRUE(EngineUtils::GetMouseButton(1));
  auto t = EngineUtils::GetTouch(0);
  EXPECT_EQ(t.phase, TouchPhase::Moved);
  EXPECT_EQ(t.fingerId, 7);
  // The delta is measured from the touch's previous position: 15 - 10 = 5 across and 26 - 20 = 6
  // up.
  EXPECT_EQ(t.deltaPosition.x, 5);
  EXPECT_EQ(t.deltaPosition.y, 6);

  // No event is queued for the finger here. The touch stays in the list and turns Stationary
  // instead of repeating Moved.
  Frames(1);
  EXPECT_EQ(EngineUtils::GetTouch(0).phase, TouchPhase::Stationary);
  Input::QueueTouch(7, TouchPhase::Ended, 15, 26);
  Input::QueueButton(1, false);
  Frames(1);
  EXPECT_EQ(EngineUtils::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(EngineUtils::GetMouseButtonUp(1));
  // An ended touch can be read for one frame, then leaves the list. With the count at 0, index 0
  // is out of range and throws, unlike an unknown mouse button, which just reads as not pressed.
  Frames(1);
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_THROW(EngineUtils::GetTouch(0), std::out_of_range);
  EXPECT_FALSE(EngineUtils::GetMouseButton(9));  // no such button
}

TEST_F(EngineUtilsTest, AnimationClipStatesAdvanceWhilePlaying) {
  auto* go = Engine::GameObject::Create("hero");
  auto* anim = go->AddComponent<Engine::Animation>();
  anim->AddClip("walk", 1.0f);
  anim->AddClip("jump", 0.5f);
  auto* walk = EngineUtils::GetAnimationClipState(anim, "walk");
  ASSERT_NE(walk, nullptr);
  // Only walk is set to loop; jump keeps the default mode, which is why it stops by itself further
  // down.
  walk->wrapMode = Engine::WrapMode::Loop;
  // An unknown clip name and a null component both give null, so a caller has one result to test
  // for.
  EXPECT_EQ(EngineUtils::GetAnimationClipState(anim, "run"), nullptr);
  EXPECT_EQ(EngineUtils::GetAnimationClipState(nullptr, "walk"), nullptr);

  ASSERT_TRUE(anim->Play("walk"));
  Frames(90, 1.0 / 60);  // 1.5 s of a 1 s loop
  // The time wraps at the clip length: 90 frames of 1/60 s make 1.5 s, which leaves 0.5 in a 1 s
  // clip. The tolerance absorbs rounding over the 90 steps.
  EXPECT_NEAR(walk->time, 0.5f, 1e-3);
  EXPECT_TRUE(anim->IsPlaying("walk"));

  ASSERT_TRUE(anim->Play("jump"));  // a clip played once ends and rewinds
  // Starting jump disables walk at once, before another frame has run.
  EXPECT_FALSE(walk->enabled);
  // 40 frames are about 0.67 s, enough to run past the end of the 0.5 s clip.
  Frames(40, 1.0 / 60);
  auto* jump = EngineUtils::GetAnimationClipState(anim, "jump");
  EXPECT_FALSE(jump->enabled);
  EXPECT_EQ(jump->time, 0);
  EXPECT_FALSE(anim->Play("fly"));

  Engine::Scene::Destroy(go);
  // The lookup is made through the component of a destroyed object and must give null, not the
  // state it returned before.
  EXPECT_EQ(EngineUtils::GetAnimationClipState(anim, "walk"), nullptr);
}

TEST_F(EngineUtilsTest, ViewportPointsInFrontOfTheCamera) {
  auto* go = Engine::GameObject::Create("camera");
  go->transform()->localPosition = {1, 2, 3};
  auto* cam = go->AddComponent<Engine::Camera>();
  cam->fieldOfView = 90;
  cam->aspect = 2;
  struct Case {
    bool orthographic;
    Engine::Vector3 viewport, world;
  };
  // At 90 degrees the half height equals the depth, and aspect 2 doubles it for the width.
  // Viewport (1, 1) at depth 10 is therefore 20 right, 10 up and 10 ahead of the camera at (1, 2,
  // 3), giving (21, 12, 13). The orthographic row uses half extents of 10 and 5 whatever the
  // depth: (1 - 10, 2 - 5, 3 + 4) = (-9, -3, 7).
  for (const Case& c : {Case{false, {1, 1, 10}, {21, 12, 13}}, Case{false, {0.5f, 0.5f, 5}, {1, 2, 8}},
                        Case{false, {0, 0, 0}, {1, 2, 3}}, Case{true, {0, 0, 4}, {-9, -3, 7}}}) {
    cam->orthographic = c.orthographic;
    cam->orthographicSize = 5;
    const auto w = GameUtilCS::ViewportToWorldPoint(cam, c.viewport);
    EXPECT_NEAR(w.x, c.world.x, 1e-4);
    EXPECT_NEAR(w.y, c.world.y, 1e-4);
    EXPECT_NEAR(w.z, c.world.z, 1e-4);
  }
  EXPECT_THROW(GameUtilCS::ViewportToWorldPoint(nullptr, {}), std::invalid_argument);
}

TEST_F(EngineUtilsTest, InvalidatingBatchingCountsOnTheObject) {
  Engine::UI::UIObject o;
  GameUtilCS::InvalidateBatchingState(&o);
  GameUtilCS::InvalidateBatchingState(&o);
  EXPECT_EQ(o.batchingVersion(), 2u);
  // A null object is accepted and ignored, while the camera helper above throws on null.
  GameUtilCS::InvalidateBatchingState(nullptr);
}

TEST_F(EngineUtilsTest, FontCoverageSkipsTheTwoSpaces) {
  Engine::Font latin("latin", {{0x20, 0x7E}});
  struct Case {
    const char* text;
    bool covered;
  };
  // U+3000 lies outside the font's range 0x20 to 0x7E and still counts as covered, because the
  // ideographic space is skipped. U+00E9 is also outside, and that one character makes the whole
  // text uncovered.
  for (const Case& c : {Case{"", true}, Case{"Hello there", true}, Case{"a\u3000b", true}, Case{"h\u00e9llo", false},
                        Case{"\u4f60", false}}) {
    EXPECT_EQ(EngineUtils::IncludedInFont(c.text, &latin), c.covered) << c.text;
  }

  // No font and no packaged default: covered, with the error logged.
  EXPECT_TRUE(EngineUtils::IncludedInFont("\u4f60", nullptr));
  EXPECT_TRUE(Logged(Engine::LogType::Error, "font is null"));

  // The packaged default is loaded once and kept.
  Engine::ResetProcessState({"EngineUtils"});
  std::filesystem::create_directories(streaming / "Fonts");
  // The second range holds the single code point 20320, which is U+4F60, the character asked for
  // next.
  std::ofstream(streaming / "Fonts/MinionPro-Regular.json") << R"({"name": "Minion", "ranges": [[32, 126], [20320, 20320]]})";
  EXPECT_TRUE(EngineUtils::IncludedInFont("\u4f60 a", nullptr));
  std::filesystem::remove(streaming / "Fonts/MinionPro-Regular.json");
  // With the file deleted, a fresh lookup would find no font and report the text as covered. The
  // false answer shows that the font loaded earlier is still in use.
  EXPECT_FALSE(EngineUtils::IncludedInFont("\u00e9", nullptr));
}

TEST_F(EngineUtilsTest, ImagesDecodeIntoTheTextureOrLeaveItAsItWas) {
  Engine::PngImage img;
  img.width = 3;
  img.height = 2;
  img.rgba.assign(3 * 2 * 4, 0);
  img.rgba[4] = 0xFF;  // pixel (1, 0) red
  img.rgba[7] = 0xFF;
  const auto file = streaming / "red.png";
  Engine::WritePng(file.string(), img);
  std::ifstream in(file, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  Engine::Texture2D tex;
  ASSERT_TRUE(EngineUtils::LoadImage(&tex, bytes));
  EXPECT_EQ(tex.width(), 3);
  EXPECT_EQ(tex.height(), 2);
  EXPECT_EQ(tex.pixels()[4], 0xFF);

  std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2));
  // Three ways to fail: a PNG cut off halfway, bytes that are no image, and no bytes. Each must
  // return false without throwing, and the texture keeps its earlier size.
  for (const auto& bad : {cut, std::vector<std::uint8_t>{'n', 'o', 'p', 'e'}, std::vector<std::uint8_t>{}}) {
    EXPECT_FALSE(EngineUtils::LoadImage(&tex, bad));
    EXPECT_EQ(tex.width(), 3);  // unchanged
  }
  EXPECT_FALSE(EngineUtils::LoadImage(nullptr, bytes));
}

TEST_F(EngineUtilsTest, AsyncOperationsCompleteAtTheNextUpdatePoint) {
  Engine::Async::TaskCompletionSource<int> op;
  auto task = EngineUtils::AsyncOperationToTask(op.GetTask());
  // Running frames alone must not finish the wrapper while the operation is still pending.
  Frames(2);
  EXPECT_FALSE(task.IsDone());
  op.SetResult(42);
  EXPECT_FALSE(task.IsDone());  // not inside the operation's completion
  Frames(2);
  ASSERT_TRUE(task.IsDone());
  EXPECT_EQ(task.Result(), 42);

  Engine::Async::TaskCompletionSource<int> failing;
  auto failed = EngineUtils::AsyncOperationToTask(failing.GetTask());
  // A failure also completes the task. The exception is carried across and comes out when Result
  // is called, so IsDone does not imply success.
  failing.SetException(std::make_exception_ptr(std::runtime_error("no such bundle")));
  Frames(2);
  ASSERT_TRUE(failed.IsDone());
  EXPECT_THROW(failed.Result(), std::runtime_error);
}

}  // namespace
