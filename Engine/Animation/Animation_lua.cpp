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
  Class<AnimationState>(L, "Engine.AnimationState")
      .Property("name", [](AnimationState& s) { return s.name; })
      .Property("length", [](AnimationState& s) { return s.length; })
      .Property("time", &AnimationState::time)
      .Property("speed", &AnimationState::speed)
      .Property("weight", &AnimationState::weight)
      .Property("enabled", &AnimationState::enabled)
      .Property("normalizedTime", &AnimationState::normalizedTime);

  Class<Animation>(L, "Engine.Animation")
      .Static("AddTo", [](GameObject& go) { return Lua::AddComponentFor<Animation>(go, "Animation.AddTo"); })
      .Method("AddClip", &Animation::AddClip)
      .Method("Play", &Animation::Play)
      .Method("Stop", &Animation::Stop)
      .Method("IsPlaying", &Animation::IsPlaying);
}

const Lua::AutoBind g_bind("Animation", &BindAnimation);

}  // namespace
}  // namespace Engine
