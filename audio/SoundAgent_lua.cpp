// T7Framework.Audio.SoundAgent and its curve type, for scripts. Callbacks receive the
// Engine.AudioSource that plays, or nil.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Engine/Lua/Class.h"
#include "audio/SoundAgent.h"

namespace T7Framework::Audio {
namespace {

using ScriptCallback = std::optional<std::function<void(std::shared_ptr<AudioSource>)>>;

// Gives a script a share in the player's ownership instead of a bare pointer. Null stays null, so
// a callback or property with no player yields nil.
std::shared_ptr<AudioSource> Shared(AudioSource* p) {
  // The player must already be held by a shared_ptr, since shared_from_this only joins an existing
  // owner. The cast changes the pointer's type and keeps the same reference count, so no second
  // owner appears.
  return p ? std::static_pointer_cast<AudioSource>(p->shared_from_this()) : nullptr;
}

// Turns a script's optional callback into the raw-pointer callback the agent takes. PlayBgm,
// PlayEffect and PlayVoice below pass theirs through here.
PlayerCallback Adapt(ScriptCallback cb) {
  // There are two kinds of absent: the argument was left out, or it holds an empty std::function.
  // Both become a null callback; wrapping the second would throw std::bad_function_call when run.
  if (!cb || !*cb) return nullptr;
  // The function is moved into the lambda, which then owns it and may run after the binding has
  // returned. Ownership of the player is taken only at the moment of the call, through Shared.
  return [fn = std::move(*cb)](AudioSource* p) { fn(Shared(p)); };
}

// The pointer is used without a null test, so the caller must pass a live agent. The one caller is
// the Instance property below.
std::shared_ptr<SoundAgent> SharedAgent(SoundAgent* a) {
  return std::static_pointer_cast<SoundAgent>(a->shared_from_this());
}

// Containers reach the scripts as their scene objects.
std::shared_ptr<Engine::GameObject> SharedObject(Engine::Transform* t) {
  // Both the container and its object are tested, in that order, so a container that is absent or
  // has no object reads as nil from MusicRoot and EffectRoot.
  return t && t->gameObject() ? std::static_pointer_cast<Engine::GameObject>(t->gameObject()->shared_from_this())
                              : nullptr;
}

// Operations kept for the scripts that call them; they do nothing.
// Every argument may be left out: the scripts call them with varying logging details.
int Zero(SoundAgent&, std::optional<double>, std::optional<std::string>, std::optional<double>,
         std::optional<std::string>, std::optional<bool>, std::optional<double>) {
  // One function backs the four PlayLog names. It ignores whatever it gets: a call with two
  // arguments and a call with none both return 0.
  return 0;
}

// Registers both script classes in the given Lua state. Lambdas do the conversions on the way: raw
// pointers become shared ones, and optional callbacks go through Adapt.
void BindSoundAgent(lua_State* L) {
  using Engine::Lua::Class;
  // A script's curve starts without keys and evaluates to 0 until AddKey is called. With keys (0,
  // 0) and (2, 1), Evaluate(1) gives 0.5. The length is cast from std::size_t to int before it
  // goes out.
  Class<SoundCurve>(L, "T7Framework.Audio.SoundCurve")
      .Factory([] { return SoundCurve(); }, "no keys")
      .Method("AddKey", &SoundCurve::AddKey, "(time, value) -- adds a key; keys stay sorted by time")
      .Method("Evaluate", &SoundCurve::Evaluate, "(time) -- piecewise linear, flat past the ends")
      .Property("length", [](SoundCurve& c) { return static_cast<int>(c.length()); }, "number of keys");

  // No Factory is registered here, unlike for the curve; scripts get the agent from Instance. The
  // static properties are lambdas, so the language is read at each access and not frozen at
  // binding time. waitStreamingTime is the one property registered with a separate setter.
  // curStreamingPosition goes out as a double, which holds whole numbers exactly up to 2^53.
  Class<SoundAgent>(L, "T7Framework.Audio.SoundAgent")
      .StaticProperty("Instance", [] { return SharedAgent(SoundAgent::Instance()); }, "the agent, created on first use")
      .StaticProperty("useLanguage", [] { return SoundAgent::useLanguage; }, "the voice language's name")
      .StaticProperty("useLanguageType", [] { return SoundAgent::useLanguageType; },
          "a value of `T7Framework.EnumLanguage`")
      .Static("GetVoiceLanguage", [] { return SoundAgent::GetVoiceLanguage(); },
          "a value of `T7Framework.EnumLanguage`")
      .Property("MusicRoot", [](SoundAgent& a) { return SharedObject(a.MusicRoot()); },
          "the music container's `Engine.GameObject`")
      .Property("EffectRoot", [](SoundAgent& a) { return SharedObject(a.EffectRoot()); },
          "the effect container's `Engine.GameObject`")
      .Property("StreamingPlayer", [](SoundAgent& a) { return Shared(a.StreamingPlayer()); },
          "the `Engine.AudioSource` of streamed files")
      .Property("Mixer", [](SoundAgent& a) { return a.Mixer(); }, "the `Engine.AudioMixer`, or nil")
      .Property("BgmTransTime", &SoundAgent::BgmTransTime, "for the scripts")
      .Property("BgmTransCurve", &SoundAgent::BgmTransCurve, "a `T7Framework.Audio.SoundCurve`")
      .Property("DuckingTransTime", &SoundAgent::DuckingTransTime, "not used by the agent")
      .Property("DuckingCurve", &SoundAgent::DuckingCurve, "not used by the agent")
      .Property("DuckingMinRatio", &SoundAgent::DuckingMinRatio, "not used by the agent")
      .Property("effectPlayThisFrame", &SoundAgent::effectPlayThisFrame,
          "table of effect ids started this frame; emptied at the end of each frame")
      .Property("voiceCachePath", &SoundAgent::voiceCachePath, "folder of cached voice clips")
      .Property("remoteAudioRoot", &SoundAgent::remoteAudioRoot,
          "root of downloadable audio (voice clips under \"/voice/\")")
      .Property("basePath", &SoundAgent::basePath, "remote folder of streamed files")
      .Property("waitStreamingTime", &SoundAgent::waitStreamingTime, &SoundAgent::setWaitStreamingTime,
          "seconds of each pause, 2.5")
      .Property("curDownloadedName", [](SoundAgent& a) { return a.curDownloadedName(); },
          "the file being streamed, or \"\"")
      .Property("curStreamingPosition", [](SoundAgent& a) { return static_cast<double>(a.curStreamingPosition()); },
          "next sample the reader decodes, every channel's counted")
      .Property("waitStreaming", &SoundAgent::waitStreaming, "the reader is pausing for data")
      .Method("PlayBgm",
              [](SoundAgent& a, std::string path, std::string name, int id, std::string des, float time, bool loop,
                 ScriptCallback cb) { a.PlayBgm(path, name, id, des, time, loop, Adapt(std::move(cb))); },
          "(path, name, id, des, pointedTime, loop, callback?) -- the callback gets the `Engine.AudioSource`, or "
          "nil")
      .Method("StopBgm", &SoundAgent::StopBgm, "(name) -- stops the named background music")
      .Method("StopAllBgm", &SoundAgent::StopAllBgm, "stops every background music")
      .Method("HaveAnyBgmPlaying", &SoundAgent::HaveAnyBgmPlaying, "whether any background music plays")
      .Method("SetBgmVolumeRatio", &SoundAgent::SetBgmVolumeRatio,
          "(name, ratio) -- MaxVolume times `BgmTransCurve` at `ratio`")
      .Method("GetBgmPlayingTime", &SoundAgent::GetBgmPlayingTime, "(name) -- seconds, 0 for an unknown key")
      .Method("SetMaxVolume", &SoundAgent::SetMaxVolume,
          "(key, volume) -- `key` without extension: music first, else the effect pool")
      .Method("PlayEffect",
              [](SoundAgent& a, int id, std::string path, std::string name, std::string desc, ScriptCallback cb) {
                // The id comes first here, while PlayBgm and PlayVoice take it third, after path
                // and name. Scripts depend on these orders, so keep each one as it is.
                a.PlayEffect(id, path, name, desc, Adapt(std::move(cb)));
              }, "(id, path, name, desc, callback?) -- once per id and frame; a repeated id does not call back")
      .Method("StopEffectByName", &SoundAgent::StopEffectByName, "(name) -- stops the named sound effect")
      .Method("StopAllEffect", &SoundAgent::StopAllEffect, "stops every sound effect")
      .Method("PlayVoice",
              [](SoundAgent& a, std::string path, std::string name, int id, std::string des, ScriptCallback cb) {
                // The callback may have to wait for a download, so it is moved into the adapter
                // and does not refer to this call's parameters.
                a.PlayVoice(path, name, id, des, Adapt(std::move(cb)));
              },
          "(path, name, id, des, callback?) -- downloads a missing clip into `voiceCachePath`; the callback runs "
          "when it is settled")
      .Method("StopVoice", &SoundAgent::StopVoice, "(id) -- a clip still downloading for it will not play")
      .Method("StopAllVoice", &SoundAgent::StopAllVoice, "stops every voice")
      .Method("AnyVoicePlaying", &SoundAgent::AnyVoicePlaying, "some voice object lives")
      .Method("VoiceIsPlaying", &SoundAgent::VoiceIsPlaying, "(id) -- a voice object with that id lives")
      .Method("SetRemoteUrl", &SoundAgent::SetRemoteUrl, "(url) -- sets `remoteAudioRoot`")
      .Method("ResetAudioConfig", &SoundAgent::ResetAudioConfig, "(deviceWasChanged) -- reopens the output when true")
      .Method("RegistApplicationQuitProc",
              [](SoundAgent& a, std::function<void()> act) { a.RegistApplicationQuitProc(std::move(act)); },
          "(fn) -- kept only when none is kept yet; never called")
      .Method("Dispose", &SoundAgent::Dispose,
          "stops and destroys every sound object and the agent; the next `Instance` makes a new one")
      .Method("PlayWithStream", &SoundAgent::PlayWithStream,
          "(name, startTime) -- plays `basePath` + name while it downloads; a saved file from `startTime`")
      .Method("MusicPlayLog", &Zero, "0; no effect")
      .Method("EffectPlayLog", &Zero, "0; no effect")
      .Method("VoicePlayLog", &Zero, "0; no effect")
      .Method("SoundPlayLog", &Zero, "0; no effect")
      .Method("StopPlayMusic", [](SoundAgent&, std::optional<std::string>) {}, "(name?) -- no effect")
      .Method("StopPlayAllEffect", [](SoundAgent&) {}, "no effect")
      .Method("StopPlayEffect", [](SoundAgent&, std::optional<std::string>) {}, "(name?) -- no effect")
      .Method("StopPlayVoice", [](SoundAgent&, std::optional<std::string>) {}, "(name?) -- no effect")
      .Method("ClearSoundLog", [](SoundAgent&) {}, "no effect");
}

// Constructing this object during static initialization is what hands BindSoundAgent over; nothing
// else in the file refers to that function. Both sit in the unnamed namespace, so other files
// cannot name them.
const Engine::Lua::AutoBind g_bind("SoundAgent", &BindSoundAgent);

}  // namespace
}  // namespace T7Framework::Audio
