/*
 * Evaluates key curves and ends sounds whose clip has run its length. Enabling an object resets
 * its elapsed time, and each update adds the frame's delta. At the end the player is stopped; an
 * effect then deactivates its object, while a voice has the agent stop it by id. An effect needs
 * its clip before it is enabled, or Duration is 0 and a non-looping one ends on its first update.
 */
#include "audio/SoundComponents.h"

#include <algorithm>

#include "Engine/Core/Time.h"
#include "audio/SoundAgent.h"

namespace T7Framework::Audio {

SoundCurve::SoundCurve(std::vector<std::pair<float, float>> keys) : keys_(std::move(keys)) {
  std::sort(keys_.begin(), keys_.end());
}

void SoundCurve::AddKey(float time, float value) {
  keys_.emplace_back(time, value);
  std::sort(keys_.begin(), keys_.end());
}

float SoundCurve::Evaluate(float t) const {
  if (keys_.empty()) return 0;
  if (t <= keys_.front().first) return keys_.front().second;
  if (t >= keys_.back().first) return keys_.back().second;
  // With t strictly between the end keys, hi and hi - 1 both exist. Keys (0, 0) and (2, 1) at t =
  // 0.5 give 0 + 1 * 0.5 / 2 = 0.25.
  auto hi = std::upper_bound(keys_.begin(), keys_.end(), t, [](float v, const auto& k) { return v < k.first; });
  auto lo = hi - 1;
  const float span = hi->first - lo->first;
  return span <= 0 ? hi->second : lo->second + (hi->second - lo->second) * (t - lo->first) / span;
}

Engine::Audio::AudioSource* SoundMono::AudioSource() const {
  return gameObject() ? gameObject()->GetComponent<Engine::Audio::AudioSource>() : nullptr;
}

void SoundMono::Update() {
  auto* p = AudioSource();
  // SoundEffect and SoundVoice override Update without calling this one, so they do not get this
  // restart.
  if (p && !p->isPlaying() && p->loop() && p->clip()) p->Play();
}

void SoundEffect::OnEnable() {
  auto* p = AudioSource();
  Duration = p && p->clip() ? static_cast<float>(p->clip()->length()) : 0;
  if (p) p->setLoop(loop);
  Pass = 0;
}

void SoundEffect::Update() {
  if (loop) return;
  Pass += static_cast<float>(Engine::Time::deltaTime());
  if (Pass >= Duration) {
    if (auto* p = AudioSource()) p->Stop();
    gameObject()->SetActive(false);
  }
}

void SoundVoice::OnEnable() {
  auto* p = AudioSource();
  if (p && p->clip()) {
    Duration = static_cast<float>(p->clip()->length());
    Pass = 0;
  }
}

void SoundVoice::Update() {
  auto* p = AudioSource();
  if (!p || !p->clip()) return;
  Pass += static_cast<float>(Engine::Time::deltaTime());
  if (Pass >= static_cast<float>(p->clip()->length())) {
    p->Stop();
    if (auto* agent = SoundAgent::Existing()) agent->StopVoice(id);
  }
}

}  // namespace T7Framework::Audio
