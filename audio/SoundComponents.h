#pragma once
// The components of sound objects (instances of sound assets): each object carries an
// audio player and one of these. Their per-frame rules end effects and voices when their
// clip has run its length.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Audio/AudioSource.h"
#include "Engine/Core/Scene.h"

namespace T7Framework::Audio {

// Time-to-value keys, evaluated piecewise linearly and held flat past either end.
class SoundCurve {
 public:
  SoundCurve() = default;
  explicit SoundCurve(std::vector<std::pair<float, float>> keys);
  void AddKey(float time, float value);
  float Evaluate(float time) const;
  std::size_t length() const { return keys_.size(); }

 private:
  std::vector<std::pair<float, float>> keys_;
};

class SoundMono : public Engine::Component {
 public:
  const char* TypeName() const override { return "SoundMono"; }
  float MaxVolume = 1;
  std::int32_t id = 0;
  std::string audioName;
  std::string desc;
  // The object's player.
  Engine::Audio::AudioSource* AudioSource() const;

 protected:
  void Update() override;
};

class SoundEffect : public SoundMono {
 public:
  const char* TypeName() const override { return "SoundEffect"; }
  bool loop = false;
  bool ducking = false;
  float Duration = 0;
  float Pass = 0;

 protected:
  void OnEnable() override;
  void Update() override;
};

class SoundVoice : public SoundMono {
 public:
  const char* TypeName() const override { return "SoundVoice"; }
  float Duration = 0;
  float Pass = 0;

 protected:
  void OnEnable() override;
  void Update() override;
};

}  // namespace T7Framework::Audio
