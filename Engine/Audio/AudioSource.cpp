/*
 * Keeps a player's settings on the frame thread and sends changes to the mixing thread as
 * commands. The first Play takes a voice slot from AudioSystem, which the player holds until it is
 * destroyed or the system is reset. Each Play gets a new generation number, and isPlaying and time
 * compare it with the slot's report to tell this play from earlier ones.
 */
#include "Engine/Audio/AudioSource.h"

#include <algorithm>

#include "Engine/Audio/AudioSystem.h"
#include "Engine/Core/Log.h"

namespace Engine::Audio {

// Slot, generation, time and playing state are left at their defaults, so a clone starts silent at
// 0 and takes its own slot.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip_(other.clip_), group_(other.group_), volume_(other.volume_), loop_(other.loop_) {}

bool AudioSource::Owns() const { return slot_ >= 0 && epoch_ == AudioSystem::Get().epoch(); }

int AudioSource::Slot() {
  if (Owns()) return slot_;
  slot_ = AudioSystem::Get().AcquireSlot();
  epoch_ = AudioSystem::Get().epoch();
  if (slot_ < 0) Debug::LogWarning("audio: every voice is in use; " + name() + " stays silent");
  return slot_;
}

void AudioSource::setClip(std::shared_ptr<AudioClip> clip) {
  Stop();
  clip_ = std::move(clip);
  time_ = 0;
}

void AudioSource::setVolume(float v) {
  volume_ = std::max(0.0f, v);
  // When nothing plays, storing the value is enough, because Play sends the volume along.
  if (isPlaying()) {
    Command c;
    c.kind = Command::Kind::Volume;
    c.slot = static_cast<std::uint16_t>(slot_);
    c.value = volume_;
    AudioSystem::Get().Send(c);
  }
}

void AudioSource::setLoop(bool on) {
  loop_ = on;
  if (isPlaying()) {
    Command c;
    c.kind = Command::Kind::Loop;
    c.slot = static_cast<std::uint16_t>(slot_);
    c.loop = on;
    AudioSystem::Get().Send(c);
  }
}

void AudioSource::setOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> group) {
  group_ = std::move(group);
  if (isPlaying()) {
    Command c;
    c.kind = Command::Kind::Group;
    c.slot = static_cast<std::uint16_t>(slot_);
    c.group = GroupIndex();
    AudioSystem::Get().Send(c);
  }
}

bool AudioSource::isPlaying() const {
  if (!playing_) return false;
  // A late end report from generation 7 does not stop generation 8. Noticing the end also rewinds
  // time_ to 0.
  if (!Owns() || (clip_ && clip_->IsDestroyed()) ||
      AudioSystem::Get().core().report(slot_).ended.load(std::memory_order_acquire) == generation_) {
    playing_ = false;
    time_ = 0;
  }
  return playing_;
}

double AudioSource::time() const {
  if (!clip_ || clip_->frequency() <= 0) return 0;
  // isPlaying() has to run before time_ is read, since it may just have rewound it.
  if (!isPlaying()) return time_;
  const auto& r = AudioSystem::Get().core().report(slot_);
  // Until the mixing thread has taken up this play, the time is where it will start.
  if (r.current.load(std::memory_order_relaxed) != generation_) return time_;
  return static_cast<double>(r.clipFrame.load(std::memory_order_relaxed)) / clip_->frequency();
}

void AudioSource::setTime(double seconds) {
  if (!clip_) return;
  time_ = std::clamp(seconds, 0.0, clip_->length());
  if (isPlaying()) {
    Command c;
    c.kind = Command::Kind::Seek;
    c.slot = static_cast<std::uint16_t>(slot_);
    c.generation = generation_;
    // The mixing thread counts in clip frames: 1.5 s at 44100 Hz is 66150.
    c.value = time_ * clip_->frequency();
    AudioSystem::Get().Send(c);
  }
}

void AudioSource::Play() {
  if (!clip_ || clip_->IsDestroyed()) return;
  const int slot = Slot();
  if (slot < 0) return;
  auto& sys = AudioSystem::Get();
  generation_ = sys.NextGeneration();
  // time_ does not advance during playback, so a second Play starts again from the same point, not
  // from where the sound has got to.
  sys.Play(slot, generation_, clip_, time_ * clip_->frequency(), loop_, volume_, GroupIndex());
  playing_ = true;
}

void AudioSource::Stop() {
  if (Owns() && playing_) AudioSystem::Get().Stop(slot_);
  playing_ = false;
  time_ = 0;
}

void AudioSource::OnDestroy() {
  // ReleaseSlot stops the voice itself. After a reset the slot is already back in the free list
  // and must not be returned again.
  if (Owns()) AudioSystem::Get().ReleaseSlot(slot_);
  slot_ = -1;
  playing_ = false;
}

}  // namespace Engine::Audio
