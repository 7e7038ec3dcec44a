// Engine.AudioSource, Engine.AudioClip, Engine.AudioMixer, Engine.AudioMixerGroup and
// Engine.AudioSettings, for scripts and for what the sound agent hands them.
#include <memory>
#include <string>
#include <vector>

#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioMixer.h"
#include "Engine/Audio/AudioSettings.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Lua/Class.h"
#include "Engine/Lua/Components.h"

namespace Engine::Audio {
namespace {

// Registers the audio classes with a Lua state, using member pointers where a signature fits as it
// stands and lambdas where it has to be adapted. A property given one accessor is registered
// without a setter; one given two can be written as well.
void BindAudio(lua_State* L) {
  using Lua::Class;
  // The lambda around `name` declares no return type, so it returns the string by value and not a
  // reference into the clip. `samples` is widened to double, which holds whole frame counts
  // exactly up to 2^53.
  Class<AudioClip>(L, "Engine.AudioClip")
      .Property("name", [](AudioClip& c) { return c.name(); }, "its name")
      .Property("length", &AudioClip::length, "seconds")
      .Property("samples", [](AudioClip& c) { return static_cast<double>(c.samples()); }, "frames at `frequency`")
      .Property("channels", &AudioClip::channels, "1 (mono) or 2 (stereo)")
      .Property("frequency", &AudioClip::frequency, "the authored sample rate");

  // `name` and `path` have getters alone, so this binding gives a script no way to rename or move
  // a group; `volume` goes straight to the group's own accessors.
  Class<AudioMixerGroup>(L, "Engine.AudioMixerGroup")
      .Property("name", [](AudioMixerGroup& g) { return g.name(); }, "last part of the path")
      .Property("path", [](AudioMixerGroup& g) { return g.path(); }, "\"Master/Music\"")
      .Property("volume", &AudioMixerGroup::volume, &AudioMixerGroup::setVolume,
          "linear gain; a player sounds at its volume times its group's and every group's above");

  Class<AudioMixer>(L, "Engine.AudioMixer")
      .Property("name", [](AudioMixer& m) { return m.name(); }, "its name")
      .Method("FindMatchingGroups", &AudioMixer::FindMatchingGroups,
          "(subPath) -- the groups at `subPath` or below it (\"Master/Music\"), in the order they were made");

  // The setters for `clip` and `outputAudioMixerGroup` take their shared_ptr by value and move it
  // on, so the player receives a share of its own. `AddTo` is a static because no player exists
  // yet when it is called.
  Class<AudioSource>(L, "Engine.AudioSource")
      .Static("AddTo", [](GameObject& go) { return Lua::AddComponentFor<AudioSource>(go, "AudioSource.AddTo"); },
          "(go) -- adds a player to the `Engine.GameObject`")
      .Property("clip", [](AudioSource& s) { return s.clip(); },
                [](AudioSource& s, std::shared_ptr<AudioClip> c) { s.setClip(std::move(c)); },
          "an `Engine.AudioClip`; setting it stops the player")
      .Property("volume", &AudioSource::volume, &AudioSource::setVolume, "0..1")
      .Property("loop", &AudioSource::loop, &AudioSource::setLoop, "whether the clip starts over when it ends")
      .Property("time", &AudioSource::time, &AudioSource::setTime, "seconds into the clip")
      .Property("isPlaying", &AudioSource::isPlaying, "as the mixing thread last reported")
      .Property("outputAudioMixerGroup", [](AudioSource& s) { return s.outputAudioMixerGroup(); },
                [](AudioSource& s, std::shared_ptr<AudioMixerGroup> g) { s.setOutputAudioMixerGroup(std::move(g)); },
          "an `Engine.AudioMixerGroup`, or nil")
      .Method("Play", &AudioSource::Play, "from `time`")
      .Method("Stop", &AudioSource::Stop, "time back to 0");

  // These entries need no instance. `outputName` asks the current output on each read, so it is
  // not fixed at bind time.
  Lua::StaticClass(L, "Engine.AudioSettings")
      .StaticProperty("outputSampleRate", [] { return AudioSettings::outputSampleRate(); }, "the mixing rate, 48000")
      .StaticProperty("outputName", [] { return AudioSettings::output().name(); },
          "\"null\", \"capture\" or \"sdl:DRIVER\"")
      .Static("Reset", [] { AudioSettings::Reset(); }, "reopens the output with the current configuration");
}

// Constructed during static initialisation, which hands over BindAudio without a call from here.
// It has internal linkage, so nothing outside can refer to it.
const Lua::AutoBind g_bind("Audio", &BindAudio);

}  // namespace
}  // namespace Engine::Audio
