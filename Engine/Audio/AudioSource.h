#pragma once
// An audio player on a scene object. Play starts its clip from `time`; the player stops
// at the clip's end unless it loops, and when its object is deactivated or destroyed.
// `isPlaying` and `time` follow the mixing thread: they read what it last reported.
#include <cstdint>
#include <memory>

#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioMixer.h"
#include "Engine/Core/Scene.h"

namespace Engine::Audio {

class AudioSource : public Component {
 public:
  AudioSource() = default;
  AudioSource(const AudioSource& other);
  std::shared_ptr<Component> Clone() const override { return std::make_shared<AudioSource>(*this); }
  const char* TypeName() const override { return "AudioSource"; }

  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  // Stops what plays.
  void setClip(std::shared_ptr<AudioClip> clip);
  float volume() const { return volume_; }
  void setVolume(float v);
  bool loop() const { return loop_; }
  void setLoop(bool on);
  const std::shared_ptr<AudioMixerGroup>& outputAudioMixerGroup() const { return group_; }
  void setOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> group);

  // Seconds into the clip.
  double time() const;
  void setTime(double seconds);
  bool isPlaying() const;

  void Play();
  void Stop();

 protected:
  void OnDisable() override { Stop(); }
  void OnDestroy() override;

 private:
  int Slot();
  bool Owns() const;
  int GroupIndex() const { return group_ ? group_->index() : -1; }

  std::shared_ptr<AudioClip> clip_;
  std::shared_ptr<AudioMixerGroup> group_;
  float volume_ = 1;
  bool loop_ = false;
  mutable double time_ = 0;
  int slot_ = -1;
  std::uint64_t epoch_ = 0;
  std::uint32_t generation_ = 0;
  mutable bool playing_ = false;
};

}  // namespace Engine::Audio
