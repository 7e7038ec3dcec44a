#pragma once
// Sound that tests can make and measure: tones, WAV bytes, and a manual capture output
// installed as the mixer's output, so a test renders exactly the sound it then reads back.
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "Engine/Audio/AudioOutput.h"
#include "Engine/Audio/AudioSettings.h"
#include "Engine/Audio/Mixing.h"
#include "tests/support/EngineFixture.h"

namespace t7test {

// `seconds` of a sine at `hz`, amplitude `level`, the same in every channel.
inline std::vector<float> Tone(double hz, double seconds, int rate, int channels = 1, double level = 0.5) {
  const auto frames = static_cast<std::size_t>(seconds * rate);
  std::vector<float> out(frames * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      out[i * channels + c] = static_cast<float>(level * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate));
  return out;
}

// One channel of interleaved stereo, frames [from, to).
inline std::vector<float> Channel(const std::vector<float>& stereo, int channel, std::size_t from = 0,
                                  std::size_t to = SIZE_MAX) {
  std::vector<float> out;
  to = std::min(to, stereo.size() / 2);
  for (std::size_t i = from; i < to; ++i) out.push_back(stereo[2 * i + channel]);
  return out;
}

inline double Rms(std::span<const float> s) {
  if (s.empty()) return 0;
  double sum = 0;
  for (float v : s) sum += static_cast<double>(v) * v;
  return std::sqrt(sum / static_cast<double>(s.size()));
}

inline double Peak(std::span<const float> s) {
  double p = 0;
  for (float v : s) p = std::max(p, static_cast<double>(std::fabs(v)));
  return p;
}

// Frequency from the rising zero crossings (a clean tone).
inline double Frequency(std::span<const float> s, int rate = Engine::Audio::kMixRate) {
  int first = -1, last = -1, count = 0;
  for (std::size_t i = 1; i < s.size(); ++i)
    if (s[i - 1] < 0 && s[i] >= 0) {
      if (first < 0) first = static_cast<int>(i);
      last = static_cast<int>(i);
      ++count;
    }
  if (count < 2) return 0;
  return static_cast<double>(count - 1) * rate / (last - first);
}

// The mixer's output replaced by a capture that mixes only when told, so that a test hears
// exactly what it asked for.
inline Engine::Audio::CaptureOutput* InstallCapture() {
  auto out = std::make_unique<Engine::Audio::CaptureOutput>(60, /*manual=*/true);
  auto* capture = out.get();
  Engine::Audio::AudioSettings::SetOutput(std::move(out));
  return capture;
}

// Mixes `seconds` of sound now and gives back those samples (stereo, interleaved).
inline std::vector<float> MixNow(Engine::Audio::CaptureOutput& capture, double seconds) {
  const auto before = capture.capturedFrames();
  capture.RenderNow(static_cast<int>(seconds * Engine::Audio::kMixRate));
  auto all = capture.Captured();
  return {all.begin() + static_cast<std::ptrdiff_t>(before * 2), all.end()};
}

class AudioTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    capture = InstallCapture();
  }
  // Hands the frame's commands over (one frame) and mixes `seconds` of sound.
  std::vector<float> Mix(double seconds) {
    Frames(1);
    return MixNow(*capture, seconds);
  }
  Engine::Audio::CaptureOutput* capture = nullptr;
};

}  // namespace t7test
