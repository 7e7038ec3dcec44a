#pragma once
// The legacy animation component: named clips, each with a playback state that advances
// with the frame's time while the clip plays. There is no skeleton to pose; the states are
// what scripts read and set.
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Scene.h"

namespace Engine {

enum class WrapMode { Once = 1, Loop = 2, ClampForever = 8 };

class AnimationState : public Object {
 public:
  AnimationState(std::string name, float length) : name(std::move(name)), length(length) {}
  std::string name;
  float length;      // seconds
  float time = 0;    // seconds into the clip
  float speed = 1;
  float weight = 1;
  bool enabled = false;  // playing
  WrapMode wrapMode = WrapMode::Once;
  float normalizedTime() const { return length > 0 ? time / length : 0; }
};

class Animation : public Component {
 public:
  // Adds a clip (or replaces the one of that name, resetting its state).
  void AddClip(const std::string& name, float lengthSeconds);
  // The state of that clip, or null when there is none.
  AnimationState* State(const std::string& clipName) const;
  // Starts the clip from its beginning and stops the others; false when there is no such clip.
  bool Play(const std::string& clipName);
  void Stop();
  bool IsPlaying(const std::string& clipName) const;
  const char* TypeName() const override { return "Animation"; }

 protected:
  void Update() override;

 private:
  std::vector<std::shared_ptr<AnimationState>> states_;
};

}  // namespace Engine
