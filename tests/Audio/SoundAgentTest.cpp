// The sound agent: music, effect pools, voices with downloaded clips, the voice language,
// and what reaches the mixer's groups.
#include <gtest/gtest.h>

#include "Engine/Core/ProcessState.h"
#include "T7Framework/Config/GameConfig.h"
#include "tests/Audio/SoundFixture.h"
#include "tests/support/StepUntil.h"

namespace {

using namespace T7Framework::Audio;
using t7test::Channel;
using t7test::Frequency;
using t7test::Rms;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class SoundAgentTest : public t7test::SoundTest {};

// Follows one effect through its pool. An object that is still sounding is not taken for another
// play, so the pool grows to three; once the clips have ended, the next play takes an old object
// and the size stays at three.
TEST_F(SoundAgentTest, EffectStartsOncePerIdAndFrameAndItsPoolOnlyGrows) {
  int calls = 0;
  AudioSource* first = nullptr;
  auto cb = [&](AudioSource* p) {
    ++calls;
    // Keeps the player of the first call, which the reuse check at the end compares against.
    first = first ? first : p;
  };
  agent().PlayEffect(7, "ui/", "click.wav", "tap", cb);
  agent().PlayEffect(7, "ui/", "click.wav", "tap", cb);
  EXPECT_EQ(calls, 1);
  ASSERT_NE(first, nullptr);
  // The pool's key is the sound name without its extension: "click" for "click.wav".
  EXPECT_EQ(agent().EffectPool("click").size(), 1u);
  // Another id in the same frame: a second object, the first still sounding.
  agent().PlayEffect(8, "ui/", "click.wav", "tap", cb);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(agent().EffectPool("click").size(), 2u);

  auto out = Mix(0.05);
  EXPECT_NEAR(Frequency(Channel(out, 0)), 1000, 25);
  // Both players start in the same mix and add up in phase: 2 players * 0.5 wave level * 0.8
  // MaxVolume gives a peak of 0.8, and dividing by the root of 2 gives an RMS of about 0.57.
  EXPECT_NEAR(Rms(Channel(out, 0)), 2 * 0.5 * 0.8 / std::sqrt(2.0), 0.03);

  // The next frame the same id plays again, and the clip's end frees the objects for reuse.
  agent().PlayEffect(7, "ui/", "click.wav", "tap", cb);
  // Mix ran a frame, so id 7 may start again. Only 0.05 s of the 0.1 s clip has been mixed, so
  // both earlier objects are still busy and a third is made.
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(agent().EffectPool("click").size(), 3u);
  Frames(10, 0.05);
  // Finished players stay in the pool as inactive objects; they are not destroyed.
  for (auto* p : agent().EffectPool("click")) EXPECT_FALSE(p->gameObject()->activeSelf());
  EXPECT_EQ(Rms(Mix(0.1)), 0);
  AudioSource* reused = nullptr;
  agent().PlayEffect(7, "ui/", "click.wav", "tap", [&](AudioSource* p) { reused = p; });
  EXPECT_EQ(reused, first);
  EXPECT_EQ(agent().EffectPool("click").size(), 3u);
  // One player alone gives 0.5 * 0.8 / root 2, about 0.28, so 0.2 proves that the reused object
  // really sounds.
  EXPECT_GT(Rms(Channel(Mix(0.05), 0)), 0.2);
}

// The two names fail at different points: "nothing" has no prefab at all, while "mute" has one
// without an AudioSource. Both must end in a callback with null and an empty pool.
TEST_F(SoundAgentTest, MissingAssetsAndAssetsWithoutPlayerGiveNone) {
  for (const char* name : {"nothing.wav", "mute.wav"}) {
    SCOPED_TRACE(name);
    bool called = false;
    // A non-null marker that is never dereferenced. Had got started as null, the check below could
    // not tell a null passed by the callback from a value left untouched.
    AudioSource* got = reinterpret_cast<AudioSource*>(1);
    agent().PlayEffect(1, "ui/", name, "", [&](AudioSource* p) {
      called = true;
      got = p;
    });
    EXPECT_TRUE(called);
    EXPECT_EQ(got, nullptr);
    EXPECT_TRUE(agent().EffectPool(std::string(name).substr(0, std::string(name).find('.'))).empty());
    // Both names use id 1, so without a new frame the second would be dropped as a repeat and its
    // callback would not run.
    Frames(1);
  }
  EXPECT_THROW(agent().PlayEffect(1, "ui/", "click", "", nullptr), std::invalid_argument);
}

// Each expected volume follows from the one before it, so the order of the steps matters: full
// volume, then the curve, then the muted group, then a new maximum.
TEST_F(SoundAgentTest, MusicRestartsAtItsPointedTimeAndGoesThroughTheMusicGroup) {
  AudioSource* player = nullptr;
  agent().PlayBgm("", "theme.wav", 1, "title", 0.5f, true, [&](AudioSource* p) { player = p; });
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(agent().currentBgmName(), "theme");
  EXPECT_TRUE(agent().HaveAnyBgmPlaying());
  auto out = Mix(0.25);
  EXPECT_NEAR(Frequency(Channel(out, 0)), 300, 5);
  const double level = Rms(Channel(out, 0));
  // The wave's level 0.5 times the prefab's MaxVolume 0.5, as an RMS: about 0.177.
  EXPECT_NEAR(level, 0.5 * 0.5 / std::sqrt(2.0), 0.01);
  // Started at 0.5 s and mixed for 0.25 s, so the position is 0.75 s.
  EXPECT_NEAR(agent().GetBgmPlayingTime("theme.wav"), 0.75, 0.02);

  // The same key again: the same object, back at the pointed time.
  AudioSource* again = nullptr;
  agent().PlayBgm("", "theme.wav", 1, "title", 0.25f, true, [&](AudioSource* p) { again = p; });
  EXPECT_EQ(again, player);
  Mix(0.1);
  // 0.25 s plus the 0.1 s just mixed. Had the second call been ignored, the position would be near
  // 0.85 s.
  EXPECT_NEAR(agent().GetBgmPlayingTime("theme.wav"), 0.35, 0.02);

  // The curve maps the ratio: 1 -> 0.5 of MaxVolume. Ducking the music group leaves effects.
  agent().SetBgmVolumeRatio("theme.wav", 1);
  EXPECT_NEAR(Rms(Channel(Mix(0.1), 0)), level * 0.5, 0.01);
  agent().Mixer()->FindMatchingGroups("Master/Music").front()->setVolume(0);
  EXPECT_EQ(Rms(Mix(0.1)), 0);
  agent().PlayEffect(1, "ui/", "click.wav", "", nullptr);
  EXPECT_GT(Rms(Channel(Mix(0.05), 0)), 0.2);

  // A name with its extension is no key for SetMaxVolume.
  agent().SetMaxVolume("theme.wav", 0.1f);
  // Still MaxVolume 0.5 times the curve's 0.5. The ratio and time calls above take the name with
  // its extension, while this one looks for "theme".
  EXPECT_NEAR(player->volume(), 0.25, 1e-6);
  agent().SetMaxVolume("theme", 0.1f);
  // The new maximum becomes the volume as it is; passed through the curve again it would be 0.05.
  EXPECT_NEAR(player->volume(), 0.1, 1e-6);

  agent().StopAllBgm();
  EXPECT_FALSE(agent().HaveAnyBgmPlaying());
  EXPECT_EQ(agent().currentBgmName(), "");
}

// Adds a remote directory, reached through a file URL, that holds the clip the packaged "hello"
// prefab lacks. A voice therefore has to fetch its clip before it can sound.
class VoiceTest : public t7test::SoundTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because it writes the "Sound" resource that agent() is built
    // from.
    SoundTest::SetUp();
    std::filesystem::create_directories(remote.path() / "voice/story");
    std::ofstream(remote.path() / "voice/story/hello.wav", std::ios::binary) << t7test::Wav(600, 0.3);
    agent().SetRemoteUrl("file://" + remote.str());
  }
  t7test::TempDir remote;
};

TEST_F(VoiceTest, MissingClipIsDownloadedCachedAndPlayed) {
  bool called = false;
  AudioSource* got = nullptr;
  agent().PlayVoice("story/", "hello.wav", 5, "line", [&](AudioSource* p) {
    called = true;
    got = p;
  });
  // The id counts as playing from the request on, before the clip is there; the callback waits for
  // the clip.
  EXPECT_TRUE(agent().VoiceIsPlaying(5));
  EXPECT_FALSE(called);
  // A second play of a living id does nothing.
  bool second = false;
  agent().PlayVoice("story/", "hello.wav", 5, "line", [&](AudioSource*) { second = true; });
  ASSERT_TRUE(t7test::StepUntil([&] { return called; }));
  EXPECT_FALSE(second);
  ASSERT_NE(got, nullptr);
  // 600 Hz belongs to the remote clip alone; the packaged music is at 300 Hz and the effect at
  // 1000 Hz.
  EXPECT_NEAR(Frequency(Channel(Mix(0.1), 0)), 600, 10);
  EXPECT_TRUE(std::filesystem::exists(agent().voiceCachePath + "story/hello.wav"));

  // At the clip's end the voice is stopped, and its object goes.
  Frames(20, 0.05);
  EXPECT_FALSE(agent().VoiceIsPlaying(5));
  EXPECT_FALSE(agent().AnyVoicePlaying());

  // The cached copy serves the next play, even with the remote gone.
  std::filesystem::remove_all(remote.path() / "voice");
  called = false;
  agent().PlayVoice("story/", "hello.wav", 6, "line", [&](AudioSource* p) {
    called = true;
    got = p;
  });
  ASSERT_TRUE(t7test::StepUntil([&] { return called; }));
  EXPECT_NE(got, nullptr);
  EXPECT_TRUE(agent().VoiceIsPlaying(6));
}

TEST_F(VoiceTest, VoiceStoppedBeforeItsClipArrivesIsNotPlayedAndTheCallbackStillRuns) {
  bool called = false;
  agent().PlayVoice("story/", "hello.wav", 9, "line", [&](AudioSource*) { called = true; });
  agent().StopVoice(9);
  EXPECT_FALSE(agent().VoiceIsPlaying(9));
  // The callback marks the point where the pending load has finished. Checking for silence any
  // earlier would prove nothing about a clip that arrives late.
  ASSERT_TRUE(t7test::StepUntil([&] { return called; }));
  EXPECT_FALSE(agent().VoiceIsPlaying(9));
  EXPECT_EQ(Rms(Mix(0.2)), 0);
}

TEST_F(VoiceTest, FailedDownloadStopsTheVoice) {
  bool called = false;
  agent().PlayVoice("story/", "absent.wav", 3, "", [&](AudioSource*) { called = true; });
  // The callback runs on failure too, so a caller waiting for it is not left hanging, and the id
  // must no longer count as playing.
  ASSERT_TRUE(t7test::StepUntil([&] { return called; }));
  EXPECT_FALSE(agent().VoiceIsPlaying(3));
}

TEST_F(SoundAgentTest, VoiceLanguageComesFromTheSettingOrTheConfiguredDefault) {
  struct Case {
    const char* stored;
    T7Framework::EnumLanguage expected;
  };
  for (auto c : {Case{"", T7Framework::EnumLanguage::ja}, Case{"ko", T7Framework::EnumLanguage::ko},
                 Case{"klingon", T7Framework::EnumLanguage::ja}}) {
    SCOPED_TRACE(c.stored);
    // Each case needs a fresh agent, since the previous one was built under the previous setting.
    Engine::ResetProcessState({"SoundAgent", "Scene"});
    T7Framework::GameConfig::DefaultVoiceLanguage = T7Framework::EnumLanguage::ja;
    Engine::Settings::SetString("LS_KEY_VOICE_LANGUAGE_TYPE", c.stored);
    // Called only to build the agent, after the default and the stored setting are in place;
    // GetVoiceLanguage is static and is asked without an instance.
    agent();
    EXPECT_EQ(SoundAgent::GetVoiceLanguage(), c.expected);
  }
}

TEST_F(SoundAgentTest, DisposeClearsEverythingAndTheNextUseMakesANewAgent) {
  // A Ref tests false once its object is destroyed. A raw pointer could not show that, as the new
  // agent might get the same address.
  Engine::Ref<SoundAgent> first(&agent());
  agent().PlayBgm("", "theme.wav", 1, "", 0, true, nullptr);
  agent().PlayEffect(1, "ui/", "click.wav", "", nullptr);
  agent().Dispose();
  // Existing() only looks, where Instance() would make a new agent at this point and hide the
  // result.
  EXPECT_EQ(SoundAgent::Existing(), nullptr);
  EXPECT_EQ(Rms(Mix(0.1)), 0);
  Frames(1);
  EXPECT_FALSE(first);
  EXPECT_NE(&agent(), nullptr);
  EXPECT_FALSE(agent().HaveAnyBgmPlaying());
  EXPECT_TRUE(agent().EffectPool("click").empty());
}

TEST_F(SoundAgentTest, DeviceChangeResetsTheAudioConfiguration) {
  // The agent has to exist before the device change is reported, or nothing would be there to
  // react to it.
  agent();
  capture->ReportDeviceChanged();
  Frames(2);
  EXPECT_TRUE(Logged(Engine::LogType::Warning, "音频设备改变，重置音频配置"));
  agent().RegistApplicationQuitProc([] {});
  EXPECT_TRUE(agent().HasApplicationQuitProc());
}

}  // namespace
