// Engine.Animation (the legacy clip player) and Engine.AnimationState, for scripts and for
// EngineUtils.GetAnimationClipState.
#include <memory>
#include <string>

#include "Engine/Animation/Animation.h"
#include "Engine/Lua/Class.h"
#include "Engine/Lua/Components.h"

namespace Engine {
namespace {

void BindAnimation(lua_State* L) {
  using Lua::Class;
  // The getters return name and length by value, so a script gets a copy and not the field that
  // Update wraps against. Clearing enabled pauses a clip where it is, whereas Stop also rewinds
  // it.
  Class<AnimationState>(L, "Engine.AnimationState")
      .Property("name", [](AnimationState& s) { return s.name; }, "the clip's name")
      .Property("length", [](AnimationState& s) { return s.length; }, "seconds")
      .Property("time", &AnimationState::time, "seconds into the clip")
      .Property("speed", &AnimationState::speed, "playback rate (1: as authored)")
      .Property("weight", &AnimationState::weight, "blend weight")
      .Property("enabled", &AnimationState::enabled, "playing")
      .Property("normalizedTime", &AnimationState::normalizedTime, "time over length");

  // These bind the member functions themselves, so their rules reach scripts unchanged: a negative
  // length becomes 0, and Play with an unknown name leaves the current clip running.
  Class<Animation>(L, "Engine.Animation")
      .Static("AddTo", [](GameObject& go) { return Lua::AddComponentFor<Animation>(go, "Animation.AddTo"); },
          "(go) -- adds the clip player to the `Engine.GameObject`")
      .Method("AddClip", &Animation::AddClip, "(name, seconds) -- replaces a clip of that name, resetting its state")
      .Method("Play", &Animation::Play, "(name) -- from the start, stopping the others; false without such a clip")
      .Method("Stop", &Animation::Stop, "every clip, back to its start")
      .Method("IsPlaying", &Animation::IsPlaying, "(name) -- whether the named clip is playing");
}

// Built during static initialisation. It passes on the address of BindAnimation, which nothing
// else here calls, so without it both classes would stay unbound.
const Lua::AutoBind g_bind("Animation", &BindAnimation);

}  // namespace
}  // namespace Engine
