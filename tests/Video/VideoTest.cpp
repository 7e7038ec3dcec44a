// Clips decoded with FFmpeg (a one-second test picture made by the ffmpeg tool), damaged
// and missing files, and VideoPlayUtility's play, stop and end by the clip's length.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Engine/Video/VideoPlayer.h"
#include "effects/VideoPlayUtility.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;
using effects::VideoPlayUtility;

namespace {

class VideoTest : public t7test::EngineTest {
 protected:
  // Makes a fresh clip for each test by running the ffmpeg command, which must be on the path. One
  // second at 10 frames per second gives ten frames, the count the decoding test relies on. The
  // base SetUp goes first because the clip is placed under the fixture's streaming folder.
  void SetUp() override {
    EngineTest::SetUp();
    dir = std::filesystem::path(streaming.str()) / "videos";
    std::filesystem::create_directories(dir);
    clip = (dir / "clip.mp4").string();
    const std::string cmd = "ffmpeg -v error -y -f lavfi -i testsrc=duration=1:size=64x48:rate=10 -pix_fmt yuv420p "
                            "-c:v mpeg4 '" + clip + "'";
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without its
    // clip.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "the ffmpeg tool makes the test clip";
  }
  // Supplies a player built in code, so the test needs no prefab file. The source has to be set
  // before Init, which takes the player from it.
  void WithPlayer() {
    VideoPlayUtility::playerSource() = [] {
      auto* go = GameObject::Create("VideoPlayer");
      go->AddComponent<VideoPlayer>();
      return go;
    };
    VideoPlayUtility::Instance().Init();
  }
  // Tells a real picture from a flat one, using the second byte of each four-byte pixel. It is the
  // mean of the squares minus the square of the mean: one colour gives 0, while half 0 and half
  // 255 gives 32512.5 - 16256.25 = 16256.25. The buffer must not be empty, since the sums are
  // divided by the pixel count.
  static double Variance(const std::vector<std::uint8_t>& px) {
    double sum = 0, sq = 0;
    const double n = static_cast<double>(px.size() / 4);
    for (std::size_t i = 0; i < px.size(); i += 4) sum += px[i + 1], sq += double(px[i + 1]) * px[i + 1];
    return sq / n - (sum / n) * (sum / n);
  }
  std::filesystem::path dir;
  std::string clip;
};

TEST_F(VideoTest, ClipLengthAndDecodedFrames) {
  std::string error;
  auto c = VideoClip::Open(clip, error);
  ASSERT_TRUE(c) << error;
  EXPECT_NEAR(c->length(), 1.0, 0.05);
  EXPECT_EQ(c->width(), 64);
  auto* player = GameObject::Create("p")->AddComponent<VideoPlayer>();
  player->clip = c;
  player->targetTexture = std::make_shared<RenderTexture>(32, 24);
  player->Play();
  // Play decodes the first picture immediately, before any frame has passed.
  EXPECT_EQ(player->decodedFrames(), 1);
  EXPECT_GT(Variance(player->targetTexture->pixels()), 100);  // the test picture's colour bars
  Frames(3, 0.1);
  // Three frames of 0.1 s at ten pictures per second add three to the first one.
  EXPECT_EQ(player->decodedFrames(), 4);
  Frames(20, 0.1);
  // Two more seconds run well past the end; the count stops at the clip's ten pictures and the
  // player does not loop.
  EXPECT_EQ(player->decodedFrames(), 10);
  EXPECT_FALSE(player->isPlaying());
}

TEST_F(VideoTest, DamagedAndMissingFilesAreClearErrors) {
  std::ifstream in(clip, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  struct Case {
    std::string name, content;
  } cases[] = {{"truncated.mp4", bytes.substr(0, bytes.size() / 3)},
               {"header.mp4", bytes.substr(0, 40)},
               {"noise.mp4", std::string(4000, '\x5a')},
               {"empty.mp4", ""}};
  for (auto& c : cases) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // Open reads the file.
    std::ofstream((dir / c.name).string(), std::ios::binary) << c.content;
    std::string error;
    auto opened = VideoClip::Open((dir / c.name).string(), error);
    if (!opened) {
      // Whether a damaged file opens is left to the decoder. If it is refused, the message must
      // name the file.
      EXPECT_NE(error.find(c.name), std::string::npos) << error;
      continue;
    }
    // A file that opens but breaks later plays what it can.
    auto* player = GameObject::Create("p")->AddComponent<VideoPlayer>();
    player->clip = opened;
    player->targetTexture = std::make_shared<RenderTexture>(8, 8);
    player->Play();
    Frames(15, 0.1);
  }
  std::string error;
  EXPECT_EQ(VideoClip::Open((dir / "none.mp4").string(), error), nullptr);
  EXPECT_NE(error.find("cannot open"), std::string::npos);
}

TEST_F(VideoTest, PlayBeforeInitHandsNoTextureAndNeverCompletes) {
  auto& v = VideoPlayUtility::Instance();
  int complete = 0, handed = 0;
  // A texture would add 10 and a null adds 1, so a total of 1 means exactly one call, with null.
  v.Play("clip.mp4", [&](std::shared_ptr<RenderTexture> rt) { handed += rt ? 10 : 1; }, [&] { ++complete; });
  EXPECT_EQ(handed, 1);
  // 2.5 seconds, well beyond the one-second clip.
  Frames(10, 0.25);
  EXPECT_EQ(complete, 0);
  VideoPlayUtility::playerSource() = [] { return static_cast<GameObject*>(nullptr); };
  v.Init();
  EXPECT_TRUE(Logged(LogType::Error, "video player init fail"));
}

TEST_F(VideoTest, EndIsJudgedFromPlayByTheClipsLength) {
  WithPlayer();
  auto& v = VideoPlayUtility::Instance();
  int complete = 0;
  std::shared_ptr<RenderTexture> shown;
  v.Play("clip.mp4", [&](std::shared_ptr<RenderTexture> rt) { shown = rt; }, [&] { ++complete; });
  // No frame has passed yet, so the texture must have been handed over inside Play itself.
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->width(), 1080);
  EXPECT_EQ(shown->height(), 1920);
  EXPECT_GT(Variance(shown->pixels()), 100);
  // 0.75 s is short of the clip's one second; the next three frames bring it to 1.5 s.
  Frames(3, 0.25);
  EXPECT_EQ(complete, 0);
  Frames(3, 0.25);
  EXPECT_EQ(complete, 1);
  EXPECT_TRUE(Logged(LogType::Log, "video play complete"));
  EXPECT_FALSE(v.mPlaying);
  // The texture is a temporary one and must be given back when playback ends, even though the test
  // still holds a pointer to it.
  EXPECT_EQ(RenderTexture::OutstandingTemporaries(), 0);
  Frames(6, 0.25);
  EXPECT_EQ(complete, 1);
}

TEST_F(VideoTest, StopBeforeTheEndAndASecondPlayCallOnlyTheLastCallback) {
  WithPlayer();
  auto& v = VideoPlayUtility::Instance();
  int first = 0, second = 0;
  v.Play("clip.mp4", nullptr, [&] { ++first; });
  Frames(2, 0.25);
  v.Stop();
  EXPECT_EQ(RenderTexture::OutstandingTemporaries(), 0);
  Frames(6, 0.25);
  EXPECT_EQ(first, 0);

  v.Play("clip.mp4", nullptr, [&] { ++first; });
  Frames(2, 0.25);
  v.Play("clip.mp4", nullptr, [&] { ++second; });  // its own second from here
  // The second Play gave back the first one's texture before taking its own; otherwise two would
  // be outstanding.
  EXPECT_EQ(RenderTexture::OutstandingTemporaries(), 1);
  // 1.25 s after the first Play but only 0.75 s after the second, so a callback here would mean
  // the old clock was still running. Two more frames make 1.25 s for the second.
  Frames(3, 0.25);
  EXPECT_EQ(first + second, 0);
  Frames(2, 0.25);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(RenderTexture::OutstandingTemporaries(), 0);
}

// The default player comes from the packaged prefab, which says it carries a player; its
// copy is active, so the clip decodes as frames pass.
TEST_F(VideoTest, InitTakesThePlayerFromThePackagedPrefab) {
  auto& v = VideoPlayUtility::Instance();
  // Must exist before Init, which loads the player from it.
  streaming.Write("videos/VideoPlayer.prefab.json", R"({"name": "VideoPlayer", "VideoPlayer": {}})");
  v.Init();
  ASSERT_TRUE(v.mPlayer);
  EXPECT_FALSE(Logged(LogType::Error, "video player init fail"));
  int complete = 0;
  std::shared_ptr<RenderTexture> shown;
  v.Play("clip.mp4", [&](std::shared_ptr<RenderTexture> rt) { shown = std::move(rt); }, [&] { ++complete; });
  Frames(2, 0.1);
  ASSERT_TRUE(shown);
  EXPECT_GT(v.mPlayer->decodedFrames(), 1) << "the player's object is active and decodes as frames pass";
  Frames(10, 0.1);
  EXPECT_EQ(complete, 1);
}

}  // namespace
