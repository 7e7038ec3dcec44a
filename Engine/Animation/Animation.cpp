/*
 * Clips are plain clocks: Update adds frame time to each enabled state and applies its wrap mode
 * on reaching the length. Play leaves one state enabled, but the flag is public, so Update steps
 * however many are set.
 */
#include "Engine/Animation/Animation.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/Time.h"

namespace Engine {

void Animation::AddClip(const std::string& name, float lengthSeconds) {
  auto state = std::make_shared<AnimationState>(name, std::max(0.0f, lengthSeconds));
  for (auto& s : states_)
    if (s->name == name) {
      s = state;
      return;
    }
  states_.push_back(std::move(state));
}

AnimationState* Animation::State(const std::string& clipName) const {
  for (const auto& s : states_)
    if (s->name == clipName) return s.get();
  return nullptr;
}

bool Animation::Play(const std::string& clipName) {
  auto* target = State(clipName);
  if (!target) return false;
  for (auto& s : states_) s->enabled = false;
  target->time = 0;
  target->enabled = true;
  return true;
}

void Animation::Stop() {
  for (auto& s : states_) {
    s->enabled = false;
    s->time = 0;
  }
}

bool Animation::IsPlaying(const std::string& clipName) const {
  auto* s = State(clipName);
  return s && s->enabled;
}

void Animation::Update() {
  const float dt = static_cast<float>(Time::deltaTime());
  for (auto& s : states_) {
    if (!s->enabled) continue;
    s->time += dt * s->speed;
    // A zero-length clip skips wrapping, which keeps fmod from a zero divisor, and runs until
    // stopped.
    if (s->time < s->length || s->length <= 0) continue;
    switch (s->wrapMode) {
      // Keeps the overshoot so loops do not drift: at length 2, time 2.3 becomes 0.3.
      case WrapMode::Loop: s->time = std::fmod(s->time, s->length); break;
      case WrapMode::ClampForever: s->time = s->length; break;
      case WrapMode::Once: s->time = 0; s->enabled = false; break;
    }
  }
}

}  // namespace Engine
