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

void BindAudio(lua_State* L) {
  using Lua::Class;
  Class<AudioClip>(L, "Engine.AudioClip")
      .Property("name", [](AudioClip& c) { return c.name(); })
      .Property("length", &AudioClip::length)
      .Property("samples", [](AudioClip& c) { return static_cast<double>(c.samples()); })
      .Property("channels", &AudioClip::channels)
      .Property("frequency", &AudioClip::frequency);

  Class<AudioMixerGroup>(L, "Engine.AudioMixerGroup")
      .Property("name", [](AudioMixerGroup& g) { return g.name(); })
      .Property("path", [](AudioMixerGroup& g) { return g.path(); })
      .Property("volume", &AudioMixerGroup::volume, &AudioMixerGroup::setVolume);

  Class<AudioMixer>(L, "Engine.AudioMixer")
      .Property("name", [](AudioMixer& m) { return m.name(); })
      .Method("FindMatchingGroups", &AudioMixer::FindMatchingGroups);

  Class<AudioSource>(L, "Engine.AudioSource")
      .Static("AddTo", [](GameObject& go) { return Lua::AddComponentFor<AudioSource>(go, "AudioSource.AddTo"); })
      .Property("clip", [](AudioSource& s) { return s.clip(); },
                [](AudioSource& s, std::shared_ptr<AudioClip> c) { s.setClip(std::move(c)); })
      .Property("volume", &AudioSource::volume, &AudioSource::setVolume)
      .Property("loop", &AudioSource::loop, &AudioSource::setLoop)
      .Property("time", &AudioSource::time, &AudioSource::setTime)
      .Property("isPlaying", &AudioSource::isPlaying)
      .Property("outputAudioMixerGroup", [](AudioSource& s) { return s.outputAudioMixerGroup(); },
                [](AudioSource& s, std::shared_ptr<AudioMixerGroup> g) { s.setOutputAudioMixerGroup(std::move(g)); })
      .Method("Play", &AudioSource::Play)
      .Method("Stop", &AudioSource::Stop);

  Lua::StaticClass(L, "Engine.AudioSettings")
      .StaticProperty("outputSampleRate", [] { return AudioSettings::outputSampleRate(); })
      .StaticProperty("outputName", [] { return AudioSettings::output().name(); })
      .Static("Reset", [] { AudioSettings::Reset(); });
}

const Lua::AutoBind g_bind("Audio", &BindAudio);

}  // namespace
}  // namespace Engine::Audio
