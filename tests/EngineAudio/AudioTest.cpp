// The mixer as heard: what was rendered into the capture output is read back and measured.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioMixer.h"
#include "Engine/Audio/AudioSettings.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Audio/WavWriter.h"
#include "Engine/Bundle/BundleBuilder.h"
#include "Engine/Bundle/AssetBundle.h"
#include "Engine/Core/Scene.h"
#include "tests/support/AudioFixture.h"

namespace {

using namespace Engine::Audio;
using Engine::GameObject;
using t7test::Channel;
using t7test::Frequency;
using t7test::Rms;

class MixerTest : public t7test::AudioTest {
 protected:
  AudioSource* Player(std::shared_ptr<AudioClip> clip, float volume = 1, bool loop = false) {
    auto* go = GameObject::Create("player");
    auto* src = go->AddComponent<AudioSource>();
    src->setClip(std::move(clip));
    src->setVolume(volume);
    src->setLoop(loop);
    return src;
  }
};

TEST_F(MixerTest, ToneComesOutAtItsFrequencyAndLevelForEveryClipRate) {
  // Clips at other rates are converted when decoded; the pitch and the level must survive.
  for (int rate : {48000, 44100, 22050, 96000}) {
    SCOPED_TRACE(rate);
    auto* src = Player(AudioClip::FromSamples("tone", t7test::Tone(440, 1.0, rate, 1, 0.5), 1, rate), 0.8f);
    src->Play();
    auto out = Mix(0.5);
    for (int ch : {0, 1}) {
      auto s = Channel(out, ch, 2400);  // past the converter's lead-in
      EXPECT_NEAR(Frequency(s), 440, 1.5);
      EXPECT_NEAR(Rms(s), 0.5 * 0.8 / std::sqrt(2.0), 0.01);
    }
    Engine::Scene::Destroy(src->gameObject());
  }
}

TEST_F(MixerTest, ClipEndsInSilenceUnlessItLoops) {
  auto clip = AudioClip::FromSamples("short", t7test::Tone(1000, 0.1, 48000), 1, 48000);
  auto* once = Player(clip);
  once->Play();
  EXPECT_TRUE(once->isPlaying());
  auto out = Mix(0.3);
  EXPECT_GT(Rms(Channel(out, 0, 0, 4800)), 0.3);
  EXPECT_EQ(Rms(Channel(out, 0, 4900)), 0);
  EXPECT_FALSE(once->isPlaying());
  EXPECT_EQ(once->time(), 0);

  auto* looped = Player(clip, 1, true);
  looped->Play();
  out = Mix(0.35);
  EXPECT_GT(Rms(Channel(out, 0, 14400)), 0.3);
  EXPECT_TRUE(looped->isPlaying());
  EXPECT_NEAR(looped->time(), 0.05, 0.011);
}

TEST_F(MixerTest, GroupVolumesMultiplyDownThePathAndStayInTheirGroup) {
  auto mixer = AudioMixer::Create("main", {"Master/Music", "Master/Effect", "Master/Voice"});
  ASSERT_EQ(mixer->FindMatchingGroups("Master").size(), 4u);
  auto music = mixer->FindMatchingGroups("Master/Music");
  ASSERT_EQ(music.size(), 1u);
  EXPECT_TRUE(mixer->FindMatchingGroups("Master/Mus").empty());

  auto* bgm = Player(AudioClip::FromSamples("bgm", t7test::Tone(300, 1, 48000, 1, 0.4), 1, 48000), 1, true);
  bgm->setOutputAudioMixerGroup(music.front());
  auto* fx = Player(AudioClip::FromSamples("fx", t7test::Tone(300, 1, 48000, 1, 0.4), 1, 48000), 1, true);
  fx->setOutputAudioMixerGroup(mixer->FindMatchingGroups("Master/Effect").front());
  bgm->Play();
  auto solo = Rms(Channel(Mix(0.2), 0));
  EXPECT_NEAR(solo, 0.4 / std::sqrt(2.0), 0.01);

  mixer->FindMatchingGroups("Master").front()->setVolume(0.5f);
  music.front()->setVolume(0.5f);
  EXPECT_NEAR(Rms(Channel(Mix(0.2), 0)), solo * 0.25, 0.005);

  // Ducking the music leaves the effect as loud as it was.
  bgm->Stop();
  fx->Play();
  EXPECT_NEAR(Rms(Channel(Mix(0.2), 0)), solo * 0.5, 0.005);
  music.front()->setVolume(0);
  EXPECT_NEAR(Rms(Channel(Mix(0.2), 0)), solo * 0.5, 0.005);
}

TEST_F(MixerTest, StreamedClipAsksItsReaderAsItPlaysFromThePositionItWasGiven) {
  // A stereo stream whose reader writes its sample index: the output must show the left
  // channel rising and the right constant, starting where Play began, at a rate that
  // needs converting and at the mixing rate itself.
  for (int rate : {24000, 48000}) {
    SCOPED_TRACE(rate);
    struct Shared {
      std::atomic<int> position{-1};
      std::atomic<long> read{0};
      int next = 0;
    };
    auto shared = std::make_shared<Shared>();
    auto clip = AudioClip::Create(
        "stream", rate, 2, rate, true,
        [shared, rate](float* data, int count) {
          for (int i = 0; i < count; i += 2) {
            data[i] = static_cast<float>(shared->next++) / static_cast<float>(rate);
            data[i + 1] = 0.25f;
          }
          shared->read += count;
        },
        [shared](int pos) {
          shared->position = pos;
          shared->next = pos;
        });
    auto* src = Player(clip);
    src->setTime(0.5);
    src->Play();
    auto out = Mix(0.25);
    EXPECT_EQ(shared->position, rate / 2);
    auto left = Channel(out, 0);
    ASSERT_EQ(left.size(), 12000u);
    EXPECT_NEAR(left[0], 0.5, 0.001);
    EXPECT_NEAR(left.back(), 0.5 + 0.25, 0.002);
    EXPECT_NEAR(Rms(Channel(out, 1)), 0.25, 0.001);
    EXPECT_NEAR(src->time(), 0.75, 0.03);
    // The rest of the clip, then the end: the reader is never asked for samples past it.
    out = Mix(0.5);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_LE(shared->read.load(), static_cast<long>(rate) * 2);
    EXPECT_GT(Rms(Channel(out, 1, 0, 11900)), 0.24);
    EXPECT_EQ(Rms(Channel(out, 1, 12100)), 0);
    Engine::Scene::Destroy(src->gameObject());
  }
}

TEST_F(MixerTest, DeactivatingOrDestroyingThePlayerSilencesIt) {
  auto clip = AudioClip::FromSamples("hum", t7test::Tone(200, 1, 48000), 1, 48000);
  auto* a = Player(clip, 1, true);
  a->Play();
  EXPECT_GT(Rms(Mix(0.1)), 0.1);
  a->gameObject()->SetActive(false);
  EXPECT_FALSE(a->isPlaying());
  EXPECT_EQ(Rms(Mix(0.1)), 0);
  a->gameObject()->SetActive(true);
  a->Play();
  EXPECT_GT(Rms(Mix(0.1)), 0.1);
  Engine::Scene::Destroy(a->gameObject());
  EXPECT_EQ(Rms(Mix(0.1)), 0);
}

TEST_F(MixerTest, WavBytesDecodeAtEveryWidthAndOtherBytesAreRefused) {
  auto tone = t7test::Tone(500, 0.2, 32000, 2, 0.5);
  for (int bits : {8, 16, 24, 32}) {
    SCOPED_TRACE(bits);
    auto bytes = EncodeWav(tone, 2, 32000, bits);
    auto clip = AudioClip::Decode("t.wav", bytes);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 32000);
    EXPECT_EQ(clip->samples(), 6400);
    EXPECT_NEAR(clip->length(), 0.2, 1e-9);
  }
  const std::string junk = "RIFF....WAVEnot really";
  EXPECT_THROW(AudioClip::Decode("junk.wav", std::span(reinterpret_cast<const std::uint8_t*>(junk.data()), junk.size())),
               AudioError);
  EXPECT_THROW(AudioClip::Create("bad", 10, 0, 48000, true, [](float*, int) {}), AudioError);
  // Ogg Vorbis, as the voice lines come.
  auto ogg = EncodeOggVorbis(t7test::Tone(440, 0.5, 44100, 1, 0.5), 1, 44100);
  auto clip = AudioClip::Decode("v.ogg", ogg);
  EXPECT_EQ(clip->frequency(), 44100);
  EXPECT_NEAR(clip->length(), 0.5, 0.01);
  std::vector<float> mono(clip->mixData(), clip->mixData() + clip->mixFrames());
  EXPECT_NEAR(Frequency(std::span(mono).subspan(2400)), 440, 2);
}

TEST_F(MixerTest, BundleEntriesBecomeClips) {
  AudioClip::RegisterAssetTypes();
  auto wav = EncodeWav(t7test::Tone(440, 0.1, 48000), 1, 48000);
  Engine::Bundle::BundleBuilder b;
  b.Add("click.wav", std::string_view(reinterpret_cast<const char*>(wav.data()), wav.size()));
  b.Add("broken.wav", std::string_view("RIFFnope"));
  auto bytes = b.Build();
  auto path = streaming / "sounds";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  auto bundle = Engine::Bundle::AssetBundle::LoadFromFile(path.string());
  ASSERT_TRUE(bundle);
  auto clip = std::dynamic_pointer_cast<AudioClip>(bundle->LoadAsset("click.wav"));
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->samples(), 4800);
  EXPECT_THROW(bundle->LoadAsset("broken.wav"), Engine::Bundle::BundleError);
}

TEST_F(MixerTest, DeviceChangeIsRaisedOnTheFrameThread) {
  std::vector<bool> seen;
  AudioSettings::OnConfigurationChanged([&](bool changed) { seen.push_back(changed); });
  Frames(1);
  EXPECT_TRUE(seen.empty());
  capture->ReportDeviceChanged();
  Frames(2);
  EXPECT_EQ(seen, std::vector<bool>{true});
}

// The SDL output through SDL's file-writing driver: what the device received, read back.
TEST_F(MixerTest, SdlOutputPlaysThroughTheDevice) {
  const auto file = persistent / "device.raw";
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  ::setenv("SDL_DISKAUDIODELAY", "0", 1);
  // Playing before the device opens: without a delay the driver writes as fast as the
  // mixer renders, and would otherwise fill the file with silence first.
  auto* src = Player(AudioClip::FromSamples("tone", t7test::Tone(750, 2, 48000, 1, 0.5), 1, 48000), 1, true);
  src->Play();
  AudioSettings::SetOutput(std::make_unique<SdlOutput>());
  EXPECT_EQ(AudioSettings::output().name(), "sdl:disk");
  // Half a second of float stereo, however long the driver takes to write it.
  const std::uintmax_t want = 48000 / 2 * 2 * sizeof(float);
  std::error_code ec;
  for (int i = 0; i < 2000 && std::filesystem::file_size(file, ec) < want; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Frames(1);
  }
  AudioSettings::SetOutput(std::make_unique<NullOutput>());
  std::ifstream in(file, std::ios::binary);
  std::vector<float> got(want / sizeof(float));
  in.read(reinterpret_cast<char*>(got.data()), static_cast<std::streamsize>(want));
  ASSERT_EQ(static_cast<std::uintmax_t>(in.gcount()), want);
  // The device may start with a block of silence before the first mixed one.
  auto left = Channel(got, 0);
  std::size_t first = 0;
  while (first < left.size() && left[first] == 0) ++first;
  ASSERT_LT(first + 9600, left.size());
  auto tone = std::span(left).subspan(first, 9600);
  EXPECT_NEAR(Frequency(tone), 750, 5);
  EXPECT_NEAR(Rms(tone), 0.5 / std::sqrt(2.0), 0.02);
}

TEST(NullOutput, ConsumesSoundInRealTime) {
  // The null output stands for a sound card: about one second of sound per second.
  MixerCore core;
  NullOutput out;
  const auto start = std::chrono::steady_clock::now();
  out.Start([&](float* o, int n) { core.Render(o, n); });
  while (core.renderedFrames() < 24000) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  out.Stop();
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(elapsed, 0.45);
}

}  // namespace
