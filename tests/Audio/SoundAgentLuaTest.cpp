// The sound agent from the scripts' side: callbacks receive the player, names without an
// extension are script errors, and nothing the scripts held outlives them.
#include <gtest/gtest.h>

#include "Engine/Lua/Env.h"
#include "Engine/Lua/Error.h"
#include "tests/Audio/SoundFixture.h"
#include "tests/support/LuaTestEnv.h"

namespace {

// The script plays id 3 twice in one frame, so calls stays at 1 and player keeps the first
// callback's value. missing starts as "unset" so that a callback passing nil can be told from a
// callback that never ran. player is cleared at the end so that the script lets go of its last
// player.
const char* kScript = R"lua(
  local agent = T7Framework.Audio.SoundAgent.Instance
  eq(rawequal(agent, T7Framework.Audio.SoundAgent.Instance), true, "one agent")
  local calls, player = 0, nil
  agent:PlayEffect(3, "ui/", "click.wav", "tap", function(p) calls = calls + 1; player = p end)
  agent:PlayEffect(3, "ui/", "click.wav", "tap", function(p) calls = calls + 1 end)
  eq(calls, 1, "one start per id and frame")
  eq(player.isPlaying, true, "the callback gets the playing player")
  eq(player.clip.name, "click.wav", "its clip")
  eq(player.outputAudioMixerGroup.path, "Master/Effect", "routed")
  eq(agent.effectPlayThisFrame[3], true, "marked this frame")
  local missing = "unset"
  agent:PlayBgm("", "none.ogg", 1, "", 0, false, function(p) missing = p end)
  eq(missing, nil, "a missing asset calls back with nil")
  fails(function() agent:PlayEffect(4, "ui/", "click", "", nil) end, "is not a sound name", "no extension")
  eq(agent:MusicPlayLog(), 0, "no-effect log")
  eq(agent:EffectPlayLog(1, "src", 0.5, "x", false, 3), 0, "no-effect log with arguments")
  agent.waitStreamingTime = 1
  eq(agent.waitStreamingTime, 1, "pause length")
  local group = agent.Mixer:FindMatchingGroups("Master/Music")[1]
  group.volume = 0.5
  eq(group.volume, 0.5, "group volume")
  player = nil
)lua";

class SoundAgentLuaTest : public t7test::SoundTest {};

TEST_F(SoundAgentLuaTest, ScriptsPlayThroughTheAgent) {
  {
    // The inner block destroys the environment before the fixture is torn down, while the engine
    // objects that scripts referred to still exist.
    Engine::Lua::Env env;
    try {
      t7test::InstallLuaChecks(env);
      env.Run(kScript, "sound");
      // The mark on id 3 lasts for one frame only: after this step the table the script saw filled
      // must be empty.
      Frames(1);
      EXPECT_TRUE(env.Eval<bool>("return next(T7Framework.Audio.SoundAgent.Instance.effectPlayThisFrame) == nil",
                                 "emptied"));
    } catch (const Engine::Lua::ScriptError& e) {
      ADD_FAILURE() << e.what() << "\n" << e.traceback();
    }
    // Outside the try block, so leftovers are counted even when the script has failed.
    EXPECT_EQ(t7test::CollectAndDispose(env), 0);
  }
}

}  // namespace
