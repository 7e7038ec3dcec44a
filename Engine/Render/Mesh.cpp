/*
 * Runs a particle system's clock: Play rewinds it only when stopped but counts every call, and a
 * system that does not loop stops itself on reaching its duration.
 */
#include "Engine/Render/Mesh.h"

#include "Engine/Core/Time.h"

namespace Engine {

void ParticleSystem::Play() {
  if (!playing_) time_ = 0;
  playing_ = true;
  ++plays_;
}

void ParticleSystem::Stop() { playing_ = false; }

ParticleSystemRenderer* ParticleSystem::renderer() const {
  return gameObject() ? gameObject()->GetComponent<ParticleSystemRenderer>() : nullptr;
}

void ParticleSystem::Update() {
  if (!playing_) return;
  time_ += Time::deltaTime();
  if (!loop && time_ >= duration) playing_ = false;
}

}  // namespace Engine
