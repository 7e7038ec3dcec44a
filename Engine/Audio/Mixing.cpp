/*
 * Turns queued commands into sound, one block at a time. Render drains the ring through Apply,
 * works out the group gains, then adds the playing voices into a zeroed block. A voice without a
 * cursor reads frames already at the mixing rate in MixDecoded; one with a cursor goes through
 * MixStreamed, which pulls blocks from the clip with Refill and resamples when the rates differ.
 * Both call End when a clip that does not loop runs out, while Start serves plays, seeks and
 * stream loops.
 */
#include "Engine/Audio/Mixing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Engine/Audio/AudioClip.h"

namespace Engine::Audio {

MixerCore::MixerCore() = default;

// Head and tail count on past the ring size, so their difference is the fill level: tail 8200 and
// head 8 means 8192 queued, which is full. The acquire pairs with Render's release of head, so a
// slot is overwritten after its command has been applied.
bool MixerCore::Push(const Command& c) {
  const std::size_t tail = tail_.load(std::memory_order_relaxed);
  if (tail - head_.load(std::memory_order_acquire) >= kRing) return false;
  ring_[tail % kRing] = c;
  // Stored after the slot is written; the release keeps the mixing thread from seeing the new tail
  // before the command itself.
  tail_.store(tail + 1, std::memory_order_release);
  ++pushed_;
  return true;
}

// Commands still queued are dropped but counted as applied, so waiting for applied() to catch up
// with pushed() still ends. Group volumes and parents are reset too.
void MixerCore::Clear() {
  head_.store(tail_.load());
  applied_.store(pushed_);
  for (std::size_t i = 0; i < voices_.size(); ++i) {
    voices_[i] = Voice{};
    reports_[i].current.store(0);
  }
  for (auto& g : groups_) {
    g.volume.store(1);
    g.parent.store(-1);
  }
}

void MixerCore::Start(Voice& v, double clipFrame) {
  const AudioClip& clip = *v.clip;
  // A start outside the clip, its exact end included, falls back to frame 0.
  if (clipFrame < 0 || clipFrame >= static_cast<double>(clip.samples())) clipFrame = 0;
  if (v.cursor) {
    StreamCursor& s = *v.cursor;
    s.base = static_cast<std::int64_t>(clipFrame);
    clip.SetPosition(static_cast<int>(s.base));
    // Fill the block, then let the history repeat its first frame so the first output is exact.
    const int ch = clip.channels();
    // Refill moves `base` on by one block, so it is first set one block back: a start at 1000 goes
    // to 488 and returns to 1000.
    s.base -= kStreamBlock;
    Refill(v);
    for (int h = 0; h < kStreamHistory; ++h)
      std::copy_n(s.buffer.begin() + static_cast<std::ptrdiff_t>(kStreamHistory) * ch, ch,
                  s.buffer.begin() + static_cast<std::ptrdiff_t>(h) * ch);
    s.rel = kStreamHistory;
  } else {
    // Decoded frames are counted at the mixing rate: frame 22050 of a 44100 Hz clip becomes 24000.
    v.pos = static_cast<std::int64_t>(clipFrame * kMixRate / clip.frequency());
  }
}

// Moves the stream on by one block: its last frames become the history, the reader fills the rest.
void MixerCore::Refill(Voice& v) {
  StreamCursor& s = *v.cursor;
  const AudioClip& clip = *v.clip;
  const int ch = clip.channels();
  std::copy_n(s.buffer.begin() + static_cast<std::ptrdiff_t>(kStreamBlock) * ch, kStreamHistory * ch, s.buffer.begin());
  s.base += kStreamBlock;
  // Past the clip's end the block is filled with silence: with 1000 frames and `base` at 512, 488
  // are read and 24 zeroed. Read is given no position, so refills must follow one another in order
  // from Start's SetPosition.
  const std::int64_t left = std::max<std::int64_t>(0, clip.samples() - s.base);
  const int n = static_cast<int>(std::min<std::int64_t>(kStreamBlock, left));
  float* dst = s.buffer.data() + static_cast<std::ptrdiff_t>(kStreamHistory) * ch;
  if (n > 0) clip.Read(dst, n * ch);
  std::fill(dst + static_cast<std::ptrdiff_t>(n) * ch, dst + static_cast<std::ptrdiff_t>(kStreamBlock) * ch, 0.0f);
}

void MixerCore::Apply(const Command& c) {
  Voice& v = voices_[c.slot];
  switch (c.kind) {
    case Command::Kind::Play:
      // Volume is left alone here, because `value` carries the start frame; the slot keeps the
      // gain of its last Volume command.
      v.clip = c.clip;
      v.cursor = c.cursor;
      v.generation = c.generation;
      v.loop = c.loop;
      v.group = c.group;
      v.playing = c.clip != nullptr;
      reports_[c.slot].current.store(c.generation, std::memory_order_relaxed);
      reports_[c.slot].clipFrame.store(0, std::memory_order_relaxed);
      break;
    case Command::Kind::Stop:
      v.playing = false;
      v.clip = nullptr;
      v.cursor = nullptr;
      reports_[c.slot].current.store(0, std::memory_order_relaxed);
      break;
    case Command::Kind::Volume:
      v.volume = static_cast<float>(c.value);
      break;
    case Command::Kind::Loop:
      v.loop = c.loop;
      break;
    case Command::Kind::Group:
      v.group = c.group;
      break;
    case Command::Kind::Seek:
      // The generation check drops a seek meant for an earlier play of the same slot.
      if (v.playing && v.clip && v.generation == c.generation) Start(v, c.value);
      break;
  }
  // A play starts at the frame it names once its volume and group are set.
  if (c.kind == Command::Kind::Play && v.playing) Start(v, c.value);
}

void MixerCore::End(int slot, Voice& v) {
  v.playing = false;
  v.clip = nullptr;
  v.cursor = nullptr;
  reports_[slot].current.store(0, std::memory_order_relaxed);
  // Stored last and with release, so a reader that acquires this generation also sees the stores
  // above it.
  reports_[slot].ended.store(v.generation, std::memory_order_release);
}

void MixerCore::MixDecoded(int slot, Voice& v, float gain, float* out, int frames) {
  const AudioClip& clip = *v.clip;
  const int ch = clip.channels();
  const float* data = clip.mixData();
  const std::int64_t total = clip.mixFrames();
  int done = 0;
  while (done < frames) {
    // Checked before mixing, so a clip that finishes exactly with the block is ended in the next
    // one. A short loop may wrap several times in a block; an empty clip is ended even when
    // looping, or this would spin forever.
    if (v.pos >= total) {
      if (v.loop && total > 0) {
        v.pos = 0;
      } else {
        End(slot, v);
        return;
      }
    }
    const int n = static_cast<int>(std::min<std::int64_t>(frames - done, total - v.pos));
    const float* src = data + v.pos * ch;
    float* dst = out + static_cast<std::ptrdiff_t>(done) * kMixChannels;
    // Mono goes to both sides at full gain. With more than two channels, the first two are used
    // and the rest skipped.
    if (ch == 1) {
      for (int i = 0; i < n; ++i) {
        const float s = src[i] * gain;
        dst[2 * i] += s;
        dst[2 * i + 1] += s;
      }
    } else {
      for (int i = 0; i < n; ++i) {
        dst[2 * i] += src[i * ch] * gain;
        dst[2 * i + 1] += src[i * ch + 1] * gain;
      }
    }
    v.pos += n;
    done += n;
  }
  reports_[slot].clipFrame.store(v.pos * clip.frequency() / kMixRate, std::memory_order_relaxed);
}

void MixerCore::MixStreamed(int slot, Voice& v, float gain, float* out, int frames) {
  const AudioClip& clip = *v.clip;
  StreamCursor& s = *v.cursor;
  const int ch = clip.channels();
  const double step = static_cast<double>(clip.frequency()) / kMixRate;
  const double total = static_cast<double>(clip.samples());
  if (clip.frequency() == kMixRate) {
    // Same rate: whole frames, no interpolation, a run at a time.
    int i = 0;
    while (i < frames) {
      const double at = static_cast<double>(s.base - kStreamHistory) + s.rel;
      if (at >= total) {
        if (v.loop && total > 0) {
          Start(v, 0);
          continue;
        }
        End(slot, v);
        return;
      }
      // At 513 the position drops to 1, where the refill has just put the same clip frame.
      if (s.rel >= kStreamBlock + 1) {
        s.rel -= kStreamBlock;
        Refill(v);
        continue;
      }
      const int k = static_cast<int>(s.rel);
      // The run ends at the output block, the buffer limit or the clip's end, whichever is
      // nearest. Right after a start `k` is 3, so at most 510 frames are taken before a refill.
      const int n = static_cast<int>(std::min<double>({static_cast<double>(frames - i),
                                                       static_cast<double>(kStreamBlock + 1 - k), total - at}));
      const float* a = s.buffer.data() + static_cast<std::ptrdiff_t>(k) * ch;
      float* o = out + static_cast<std::ptrdiff_t>(i) * kMixChannels;
      if (ch == 1) {
        for (int j = 0; j < n; ++j) {
          o[2 * j] += a[j] * gain;
          o[2 * j + 1] += a[j] * gain;
        }
      } else {
        for (int j = 0; j < n; ++j) {
          o[2 * j] += a[j * ch] * gain;
          o[2 * j + 1] += a[j * ch + 1] * gain;
        }
      }
      s.rel += n;
      i += n;
    }
    reports_[slot].clipFrame.store(s.base - kStreamHistory + static_cast<std::int64_t>(s.rel), std::memory_order_relaxed);
    return;
  }
  for (int i = 0; i < frames; ++i) {
    if (static_cast<double>(s.base - kStreamHistory) + s.rel >= total) {
      if (v.loop && total > 0) {
        Start(v, 0);
      } else {
        End(slot, v);
        return;
      }
    }
    // The cubic at `k` reads frames k - 1 to k + 2 of a 515-frame buffer, so `k` may be at most
    // 512. Taking off one block leaves at least 1, which keeps k - 1 inside the buffer.
    while (s.rel >= kStreamBlock + 1) {
      s.rel -= kStreamBlock;
      Refill(v);
    }
    // Four-point cubic (Catmull-Rom) between frames k and k + 1.
    const int k = static_cast<int>(s.rel);
    // At a fraction of 0 the cubic returns `x0` unchanged, so positions on whole frames are exact.
    const float f = static_cast<float>(s.rel - k);
    const float* x = s.buffer.data() + static_cast<std::ptrdiff_t>(k - 1) * ch;
    auto cubic = [f, ch, x](int c) {
      const float xm1 = x[c], x0 = x[ch + c], x1 = x[2 * ch + c], x2 = x[3 * ch + c];
      return x0 + 0.5f * f * (x1 - xm1 + f * (2 * xm1 - 5 * x0 + 4 * x1 - x2 + f * (3 * (x0 - x1) + x2 - xm1)));
    };
    const float l = cubic(0);
    const float r = ch == 1 ? l : cubic(1);
    out[2 * i] += l * gain;
    out[2 * i + 1] += r * gain;
    s.rel += step;
  }
  const double at = static_cast<double>(s.base - kStreamHistory) + s.rel;
  reports_[slot].clipFrame.store(static_cast<std::int64_t>(std::max(0.0, at)), std::memory_order_relaxed);
}

void MixerCore::Render(float* out, int frames) {
  std::size_t head = head_.load(std::memory_order_relaxed);
  const std::size_t tail = tail_.load(std::memory_order_acquire);
  std::uint64_t count = 0;
  for (; head != tail; ++head, ++count) Apply(ring_[head % kRing]);
  head_.store(head, std::memory_order_release);
  // Added after the commands have taken effect, since the frame thread frees dropped clips and
  // cursors on the strength of this count.
  if (count) applied_.fetch_add(count, std::memory_order_release);

  // Each group's volume times its parents', once per block.
  std::array<float, kMaxGroups> gains;
  for (int g = 0; g < kMaxGroups; ++g) {
    float gain = 1;
    int at = g;
    // The depth limit ends the walk even if parents form a loop. A group at 0.5 under a root at
    // 0.8 gets 0.4.
    for (int depth = 0; at >= 0 && depth < kMaxGroups; ++depth) {
      gain *= groups_[at].volume.load(std::memory_order_relaxed);
      at = groups_[at].parent.load(std::memory_order_relaxed);
    }
    gains[g] = gain;
  }

  std::memset(out, 0, sizeof(float) * static_cast<std::size_t>(frames) * kMixChannels);
  for (int slot = 0; slot < kMaxVoices; ++slot) {
    Voice& v = voices_[slot];
    if (!v.playing) continue;
    const float gain = v.volume * (v.group >= 0 && v.group < kMaxGroups ? gains[v.group] : 1.0f);
    if (v.cursor)
      MixStreamed(slot, v, gain, out, frames);
    else
      MixDecoded(slot, v, gain, out, frames);
  }
  // Clamped after all voices are summed, so loud voices can still cancel each other out before the
  // limit applies.
  for (int i = 0; i < frames * kMixChannels; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  rendered_.fetch_add(static_cast<std::uint64_t>(frames), std::memory_order_release);
}

}  // namespace Engine::Audio
