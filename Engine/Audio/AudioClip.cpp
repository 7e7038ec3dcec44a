/*
 * Turns encoded bytes, raw samples or a reader callback into clips. Load reads a whole file and
 * hands it to Decode, which lets libsndfile read it from memory; Decode and FromSamples then pass
 * their samples to SetSamples, which brings them to the mixing rate with Resample. Create either
 * fills a buffer once and goes on through FromSamples, or keeps the callbacks for a streamed clip.
 * Channel count and rate are checked before a clip is built, and values out of range throw
 * AudioError.
 */
#include "Engine/Audio/AudioClip.h"

#include <sndfile.h>
#include <soxr.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "Engine/Audio/Mixing.h"

namespace Engine::Audio {
namespace {

// libsndfile reads from memory through these.
struct MemoryFile {
  const std::uint8_t* data;
  sf_count_t size;
  // Stays between 0 and `size`: MemSeek refuses targets outside, and MemRead advances by no more
  // than what is left.
  sf_count_t pos = 0;
};

sf_count_t MemLength(void* user) { return static_cast<MemoryFile*>(user)->size; }
sf_count_t MemSeek(sf_count_t offset, int whence, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->pos : f->size;
  sf_count_t to = base + offset;
  // A refused seek leaves `pos` where it was. Seeking exactly to `size` is allowed, and a read
  // from there returns 0.
  if (to < 0 || to > f->size) return -1;
  f->pos = to;
  return f->pos;
}
sf_count_t MemRead(void* ptr, sf_count_t count, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  // Near the end the read is cut short: with 10 bytes left, a request for 64 copies 10 and the
  // next one returns 0.
  sf_count_t n = std::max<sf_count_t>(0, std::min(count, f->size - f->pos));
  if (n > 0) std::memcpy(ptr, f->data + f->pos, static_cast<std::size_t>(n));
  f->pos += n;
  return n;
}
sf_count_t MemWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t MemTell(void* user) { return static_cast<MemoryFile*>(user)->pos; }

// A clip longer than this (frames x channels) is refused rather than allocated.
constexpr sf_count_t kMaxSamples = sf_count_t{1} << 30;

}  // namespace

AudioClip::AudioClip(std::string name, int channels, int frequency, std::int64_t samples)
    : Asset(std::move(name)), channels_(channels), frequency_(frequency), samples_(samples) {}

std::vector<float> Resample(std::span<const float> in, int channels, int fromRate, int toRate) {
  if (fromRate == toRate || in.empty()) return {in.begin(), in.end()};
  const std::size_t frames = in.size() / static_cast<std::size_t>(channels);
  // Rounds up so that a last partial frame has room: 100 frames from 44100 to 48000 Hz come to
  // 108.8, so 109.
  const std::size_t outFrames =
      static_cast<std::size_t>((static_cast<double>(frames) * toRate + fromRate - 1) / fromRate);
  std::vector<float> out(outFrames * static_cast<std::size_t>(channels));
  std::size_t done = 0;
  soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  soxr_quality_spec_t q = soxr_quality_spec(SOXR_HQ, 0);
  soxr_error_t err = soxr_oneshot(fromRate, toRate, static_cast<unsigned>(channels), in.data(), frames, nullptr,
                                  out.data(), outFrames, &done, &io, &q, nullptr);
  if (err) throw AudioError(std::string("resampling failed: ") + err);
  // `done` is the number of frames the resampler wrote; the unused tail is cut off.
  out.resize(done * static_cast<std::size_t>(channels));
  return out;
}

void AudioClip::SetSamples(std::vector<float> interleaved) {
  // Only mix_ is at kMixRate; frequency_ and samples_ stay as authored. When the rates are equal
  // the buffer is moved, not copied.
  mix_ = frequency_ == kMixRate ? std::move(interleaved) : Resample(interleaved, channels_, frequency_, kMixRate);
}

std::shared_ptr<AudioClip> AudioClip::Decode(const std::string& name, std::span<const std::uint8_t> bytes) {
  MemoryFile file{bytes.data(), static_cast<sf_count_t>(bytes.size())};
  SF_VIRTUAL_IO io{MemLength, MemSeek, MemRead, MemWrite, MemTell};
  SF_INFO info{};
  SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &file);
  if (!sf) throw AudioError("audio clip '" + name + "' does not decode: " + sf_strerror(nullptr));
  // Closes the handle on the throws below too. Being declared after `file`, it is destroyed first,
  // so libsndfile can still reach the data while closing.
  struct Closer {
    SNDFILE* s;
    ~Closer() { sf_close(s); }
  } closer{sf};
  if (info.channels < 1 || info.channels > kMaxClipChannels || info.samplerate < 1 || info.samplerate > kMaxClipRate)
    throw AudioError("audio clip '" + name + "' has " + std::to_string(info.channels) + " channels at " +
                     std::to_string(info.samplerate) + " Hz, which is not playable");
  // Dividing the limit keeps frames x channels from overflowing: a stereo clip may have at most
  // 2^29 frames. The check above has already ruled out zero channels.
  if (info.frames < 0 || info.frames > kMaxSamples / info.channels)
    throw AudioError("audio clip '" + name + "' is too long");
  std::vector<float> pcm(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
  sf_count_t got = sf_readf_float(sf, pcm.data(), info.frames);
  // The header may promise more frames than the data yields, so the clip keeps and reports the
  // number actually read.
  if (got < 0) got = 0;
  pcm.resize(static_cast<std::size_t>(got) * static_cast<std::size_t>(info.channels));
  auto clip = std::make_shared<AudioClip>(name, info.channels, info.samplerate, got);
  clip->SetSamples(std::move(pcm));
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw AudioError("cannot open audio file " + path.string());
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return Decode(path.filename().string(), bytes);
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(const std::string& name, std::vector<float> interleaved,
                                                  int channels, int frequency) {
  if (channels < 1 || channels > kMaxClipChannels || frequency < 1 || frequency > kMaxClipRate)
    throw AudioError("audio clip '" + name + "': " + std::to_string(channels) + " channels at " +
                     std::to_string(frequency) + " Hz is not playable");
  // Rounds down to whole frames: 7 stereo samples count as 3.
  auto clip = std::make_shared<AudioClip>(name, channels, frequency,
                                          static_cast<std::int64_t>(interleaved.size() / channels));
  clip->SetSamples(std::move(interleaved));
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Create(const std::string& name, int lengthSamples, int channels, int frequency,
                                             bool stream, SampleReader reader,
                                             PositionCallback setPosition) {
  if (lengthSamples < 0 || channels < 1 || channels > kMaxClipChannels || frequency < 1 || frequency > kMaxClipRate)
    throw AudioError("audio clip '" + name + "': " + std::to_string(lengthSamples) + " samples of " +
                     std::to_string(channels) + " channels at " + std::to_string(frequency) +
                     " Hz describe no playable clip");
  // isStreamed() goes by whether reader_ is set, and Read calls it without a check.
  if (!reader) throw AudioError("audio clip '" + name + "' needs a sample reader");
  if (!stream) {
    std::vector<float> pcm(static_cast<std::size_t>(lengthSamples) * static_cast<std::size_t>(channels));
    // Both callbacks run here on the calling thread, the position first. A clip of 0 frames does
    // not call the reader.
    if (setPosition) setPosition(0);
    if (!pcm.empty()) reader(pcm.data(), static_cast<int>(pcm.size()));
    return FromSamples(name, std::move(pcm), channels, frequency);
  }
  // mix_ stays empty, so mixFrames() is 0 although samples() gives the full length.
  auto clip = std::make_shared<AudioClip>(name, channels, frequency, lengthSamples);
  clip->reader_ = std::move(reader);
  clip->setPosition_ = std::move(setPosition);
  return clip;
}

void AudioClip::RegisterAssetTypes() {
  for (const char* ext : {".wav", ".ogg", ".flac"})
    Bundle::AssetTypes::Register(ext, [](const std::string& name, Bundle::SharedBytes bytes) -> std::shared_ptr<Bundle::Asset> {
      try {
        return Decode(name, *bytes);
      } catch (const AudioError& e) {
        // Rethrown with the same text as the bundle's own error type; other exceptions pass
        // through unchanged.
        throw Bundle::BundleError(e.what());
      }
    });
}

}  // namespace Engine::Audio
