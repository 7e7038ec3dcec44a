#pragma once
// Audio clips.
//
// A decoded clip holds its samples in memory, already converted to the mixing rate (so
// the mixing thread only steps through them); `frequency` and `samples` still describe
// the clip as it was authored. A streamed clip holds no samples: the mixing thread asks
// its reader for them as it plays, at the clip's own rate, and tells its position
// callback where playback (re)starts. Both callbacks run on the mixing thread, so they
// must not block, allocate or call into scripts.
//
// Clips are assets (Engine::Object): a destroyed clip stops sounding, and its memory goes
// only when the mixing thread has let go of it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "Engine/Bundle/Asset.h"

namespace Engine::Audio {

// Bytes that do not decode as audio, or parameters that describe no clip.
struct AudioError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class AudioClip : public Bundle::Asset {
 public:
  // Fills `data` with `count` interleaved samples (count = frames x channels).
  using SampleReader = std::function<void(float* data, int count)>;
  // Playback (re)starts at this frame of the clip.
  using PositionCallback = std::function<void(int position)>;

  AudioClip(std::string name, int channels, int frequency, std::int64_t samples);
  const char* TypeName() const override { return "AudioClip"; }

  // WAV, Ogg Vorbis, FLAC, whatever libsndfile reads; `name` is used in errors.
  static std::shared_ptr<AudioClip> Decode(const std::string& name, std::span<const std::uint8_t> bytes);
  static std::shared_ptr<AudioClip> Load(const std::filesystem::path& path);
  // Interleaved float samples at `frequency`.
  static std::shared_ptr<AudioClip> FromSamples(const std::string& name, std::vector<float> interleaved, int channels,
                                                int frequency);
  // A clip of `lengthSamples` frames whose samples come from `reader`: when `stream`, as
  // it plays; otherwise once, now.
  static std::shared_ptr<AudioClip> Create(const std::string& name, int lengthSamples, int channels, int frequency,
                                           bool stream, SampleReader reader,
                                           PositionCallback setPosition = nullptr);

  // Registers the factories that turn ".wav", ".ogg" and ".flac" bundle entries into clips.
  static void RegisterAssetTypes();

  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  std::int64_t samples() const { return samples_; }  // frames at `frequency`
  double length() const { return frequency_ > 0 ? static_cast<double>(samples_) / frequency_ : 0; }
  bool isStreamed() const { return static_cast<bool>(reader_); }

  // ---- for the mixing thread ----
  // Samples at the mixing rate, interleaved by `channels`.
  const float* mixData() const { return mix_.data(); }
  std::int64_t mixFrames() const { return channels_ > 0 ? static_cast<std::int64_t>(mix_.size()) / channels_ : 0; }
  void Read(float* data, int count) const { reader_(data, count); }
  void SetPosition(int position) const {
    if (setPosition_) setPosition_(position);
  }

 private:
  void SetSamples(std::vector<float> interleaved);

  int channels_;
  int frequency_;
  std::int64_t samples_;
  std::vector<float> mix_;
  SampleReader reader_;
  PositionCallback setPosition_;
};

// Converts interleaved samples from one rate to another (libsoxr, high quality).
std::vector<float> Resample(std::span<const float> in, int channels, int fromRate, int toRate);

}  // namespace Engine::Audio
