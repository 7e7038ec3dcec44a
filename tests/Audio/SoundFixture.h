#pragma once
// A sound agent over a small packaged game: the "Sound" resource with its mixer, and sound
// bundles with a music track, an effect and a voice line whose clip is downloaded.
#include <filesystem>
#include <fstream>
#include <string>

#include "Engine/Audio/WavWriter.h"
#include "Engine/Storage/Settings.h"
#include "audio/SoundAgent.h"
#include "tests/support/AssetsFixture.h"
#include "tests/support/AudioFixture.h"

namespace t7test {

inline std::string Wav(double hz, double seconds, int rate = 48000, double level = 0.5, int bits = 16) {
  auto bytes = Engine::Audio::EncodeWav(Tone(hz, seconds, rate, 1, level), 1, rate, bits);
  return {bytes.begin(), bytes.end()};
}

class SoundTest : public AssetsTest {
 protected:
  void SetUp() override {
    AssetsTest::SetUp();
    capture = InstallCapture();
    std::ofstream(streaming / "Sound.prefab.json") << R"({
      "name": "Sound",
      "children": [{"name": "Music"}, {"name": "Effect"}, {"name": "Voice"}, {"name": "Streaming"}],
      "SoundAgent": {"musicRoot": "Music", "effectRoot": "Effect", "voiceRoot": "Voice",
                     "streamingPlayer": "Streaming",
                     "mixer": {"name": "Game", "groups": ["Master/Music", "Master/Effect", "Master/Voice"]},
                     "BgmTransCurve": [[0, 0], [1, 0.5]]}})";
    Packaged("sounds/bgm", {{"theme.prefab", R"({"name": "theme", "AudioSource": {"clip": "sounds/bgm/theme.wav"},
                                                 "SoundMono": {"MaxVolume": 0.5}})"},
                            {"theme.wav", Wav(300, 2)}});
    Packaged("sounds/audio/ui", {{"click.prefab", R"({"name": "click", "AudioSource": {"clip": "sounds/audio/ui/click.wav"},
                                                     "SoundEffect": {"MaxVolume": 0.8}})"},
                                 {"click.wav", Wav(1000, 0.1)},
                                 {"mute.prefab", R"({"name": "mute"})"}});
    Packaged("sounds/voice/story", {{"hello.prefab", R"({"name": "hello", "AudioSource": {}, "SoundVoice": {}})"}});
    Manifest(R"({"sounds/bgm": [], "sounds/audio/ui": [], "sounds/voice/story": []})");
  }

  static T7Framework::Audio::SoundAgent& agent() { return *T7Framework::Audio::SoundAgent::Instance(); }

  // Hands the frame's commands over (one frame) and mixes `seconds` of sound.
  std::vector<float> Mix(double seconds) {
    Frames(1);
    return MixNow(*capture, seconds);
  }

  Engine::Audio::CaptureOutput* capture = nullptr;
};

}  // namespace t7test
