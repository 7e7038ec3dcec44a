#pragma once
// The mixing core: what the mixing thread owns, and the lock-free hand-over from the
// frame thread.
//
// The frame thread never touches a voice. It pushes commands into a single-producer,
// single-consumer ring; the mixing thread applies them at the start of each block it
// renders, then renders every playing voice through its group into the output block and
// publishes each voice's position and end for the frame thread to read. Nothing here
// allocates, locks or blocks once constructed: clips and stream cursors are handed over
// as pointers that the frame thread keeps alive until `applied()` shows that the mixing
// thread has seen the command that dropped them.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Engine::Audio {

class AudioClip;

// The format everything is mixed in and handed to outputs: interleaved stereo floats.
constexpr int kMixRate = 48000;
constexpr int kMixChannels = 2;
constexpr int kMaxClipChannels = 8;
constexpr int kMaxClipRate = 384000;
constexpr int kMaxVoices = 256;
constexpr int kMaxGroups = 64;
// Frames a streamed clip's reader is asked for at a time.
constexpr int kStreamBlock = 512;
// Frames of the previous block kept in front of the new one, for the interpolation.
constexpr int kStreamHistory = 3;

// What a streamed voice carries between blocks. Made on the frame thread for each play.
struct StreamCursor {
  explicit StreamCursor(int channels)
      : buffer(static_cast<std::size_t>(kStreamBlock + kStreamHistory) * channels) {}
  std::vector<float> buffer;     // frames 0..2: the last frames of the previous block
  double rel = kStreamHistory;   // reading position within `buffer`, in clip frames
  std::int64_t base = 0;         // clip frame held at buffer frame 3
};

struct Command {
  enum class Kind : std::uint8_t { Play, Stop, Volume, Loop, Group, Seek };
  Kind kind = Kind::Stop;
  std::uint16_t slot = 0;
  std::uint32_t generation = 0;
  const AudioClip* clip = nullptr;
  StreamCursor* cursor = nullptr;
  double value = 0;  // volume, or the seek/start position in clip frames
  std::int32_t group = -1;
  bool loop = false;
};

// What the mixing thread publishes per voice slot.
struct VoiceReport {
  std::atomic<std::uint32_t> ended{0};     // generation of the last play that ran out
  std::atomic<std::uint32_t> current{0};   // generation being rendered (0: none)
  std::atomic<std::int64_t> clipFrame{0};  // position, in frames of the clip's own rate
};

class MixerCore {
 public:
  MixerCore();

  // ---- frame thread ----
  // False when the ring is full (the caller keeps the command and tries again later).
  bool Push(const Command& c);
  std::uint64_t pushed() const { return pushed_; }
  void SetGroupVolume(int group, float volume) { groups_[group].volume.store(volume, std::memory_order_relaxed); }
  float GroupVolume(int group) const { return groups_[group].volume.load(std::memory_order_relaxed); }
  void SetGroupParent(int group, int parent) { groups_[group].parent.store(parent, std::memory_order_relaxed); }
  const VoiceReport& report(int slot) const { return reports_[slot]; }
  // Commands the mixing thread has applied so far.
  std::uint64_t applied() const { return applied_.load(std::memory_order_acquire); }
  // Output frames rendered so far.
  std::uint64_t renderedFrames() const { return rendered_.load(std::memory_order_acquire); }
  // Forgets every voice. Only while no thread renders.
  void Clear();

  // ---- mixing thread ----
  // Applies the pending commands, then mixes `frames` frames into `out` (interleaved
  // stereo, overwritten).
  void Render(float* out, int frames);

 private:
  struct Voice {
    const AudioClip* clip = nullptr;
    StreamCursor* cursor = nullptr;
    std::uint32_t generation = 0;
    bool playing = false;
    bool loop = false;
    float volume = 1;
    int group = -1;
    std::int64_t pos = 0;  // decoded clips: frame at the mixing rate
  };
  struct Group {
    std::atomic<float> volume{1};
    std::atomic<int> parent{-1};
  };
  static constexpr std::size_t kRing = 8192;

  void Apply(const Command& c);
  void Start(Voice& v, double clipFrame);
  void End(int slot, Voice& v);
  void MixDecoded(int slot, Voice& v, float gain, float* out, int frames);
  void MixStreamed(int slot, Voice& v, float gain, float* out, int frames);
  void Refill(Voice& v);

  std::array<Command, kRing> ring_;
  std::atomic<std::size_t> head_{0};  // next to read (mixing thread)
  std::atomic<std::size_t> tail_{0};  // next to write (frame thread)
  std::uint64_t pushed_ = 0;
  std::atomic<std::uint64_t> applied_{0};
  std::atomic<std::uint64_t> rendered_{0};
  std::array<Voice, kMaxVoices> voices_{};
  std::array<VoiceReport, kMaxVoices> reports_{};
  std::array<Group, kMaxGroups> groups_{};
};

}  // namespace Engine::Audio
