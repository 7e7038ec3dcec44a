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

std::shared_ptr<AudioSource> Shared(AudioSource* p) {
  return p ? std::static_pointer_cast<AudioSource>(p->shared_from_this()) : nullptr;
}

PlayerCallback Adapt(ScriptCallback cb) {
  if (!cb || !*cb) return nullptr;
  return [fn = std::move(*cb)](AudioSource* p) { fn(Shared(p)); };
}

std::shared_ptr<SoundAgent> SharedAgent(SoundAgent* a) {
  return std::static_pointer_cast<SoundAgent>(a->shared_from_this());
}

// Containers reach the scripts as their scene objects.
std::shared_ptr<Engine::GameObject> SharedObject(Engine::Transform* t) {
  return t && t->gameObject() ? std::static_pointer_cast<Engine::GameObject>(t->gameObject()->shared_from_this())
                              : nullptr;
}

// Operations kept for the scripts that call them; they do nothing.
// Every argument may be left out: the scripts call them with varying logging details.
int Zero(SoundAgent&, std::optional<double>, std::optional<std::string>, std::optional<double>,
         std::optional<std::string>, std::optional<bool>, std::optional<double>) {
  return 0;
}

void BindSoundAgent(lua_State* L) {
  using Engine::Lua::Class;
  Class<SoundCurve>(L, "T7Framework.Audio.SoundCurve")
      .Factory([] { return SoundCurve(); })
      .Method("AddKey", &SoundCurve::AddKey)
      .Method("Evaluate", &SoundCurve::Evaluate)
      .Property("length", [](SoundCurve& c) { return static_cast<int>(c.length()); });

  Class<SoundAgent>(L, "T7Framework.Audio.SoundAgent")
      .StaticProperty("Instance", [] { return SharedAgent(SoundAgent::Instance()); })
      .StaticProperty("useLanguage", [] { return SoundAgent::useLanguage; })
      .StaticProperty("useLanguageType", [] { return SoundAgent::useLanguageType; })
      .Static("GetVoiceLanguage", [] { return SoundAgent::GetVoiceLanguage(); })
      .Property("MusicRoot", [](SoundAgent& a) { return SharedObject(a.MusicRoot()); })
      .Property("EffectRoot", [](SoundAgent& a) { return SharedObject(a.EffectRoot()); })
      .Property("StreamingPlayer", [](SoundAgent& a) { return Shared(a.StreamingPlayer()); })
      .Property("Mixer", [](SoundAgent& a) { return a.Mixer(); })
      .Property("BgmTransTime", &SoundAgent::BgmTransTime)
      .Property("BgmTransCurve", &SoundAgent::BgmTransCurve)
      .Property("DuckingTransTime", &SoundAgent::DuckingTransTime)
      .Property("DuckingCurve", &SoundAgent::DuckingCurve)
      .Property("DuckingMinRatio", &SoundAgent::DuckingMinRatio)
      .Property("effectPlayThisFrame", &SoundAgent::effectPlayThisFrame)
      .Property("voiceCachePath", &SoundAgent::voiceCachePath)
      .Property("remoteAudioRoot", &SoundAgent::remoteAudioRoot)
      .Property("basePath", &SoundAgent::basePath)
      .Property("waitStreamingTime", &SoundAgent::waitStreamingTime, &SoundAgent::setWaitStreamingTime)
      .Property("curDownloadedName", [](SoundAgent& a) { return a.curDownloadedName(); })
      .Property("curStreamingPosition", [](SoundAgent& a) { return static_cast<double>(a.curStreamingPosition()); })
      .Property("waitStreaming", &SoundAgent::waitStreaming)
      .Method("PlayBgm",
              [](SoundAgent& a, std::string path, std::string name, int id, std::string des, float time, bool loop,
                 ScriptCallback cb) { a.PlayBgm(path, name, id, des, time, loop, Adapt(std::move(cb))); })
      .Method("StopBgm", &SoundAgent::StopBgm)
      .Method("StopAllBgm", &SoundAgent::StopAllBgm)
      .Method("HaveAnyBgmPlaying", &SoundAgent::HaveAnyBgmPlaying)
      .Method("SetBgmVolumeRatio", &SoundAgent::SetBgmVolumeRatio)
      .Method("GetBgmPlayingTime", &SoundAgent::GetBgmPlayingTime)
      .Method("SetMaxVolume", &SoundAgent::SetMaxVolume)
      .Method("PlayEffect",
              [](SoundAgent& a, int id, std::string path, std::string name, std::string desc, ScriptCallback cb) {
                a.PlayEffect(id, path, name, desc, Adapt(std::move(cb)));
              })
      .Method("StopEffectByName", &SoundAgent::StopEffectByName)
      .Method("StopAllEffect", &SoundAgent::StopAllEffect)
      .Method("PlayVoice",
              [](SoundAgent& a, std::string path, std::string name, int id, std::string des, ScriptCallback cb) {
                a.PlayVoice(path, name, id, des, Adapt(std::move(cb)));
              })
      .Method("StopVoice", &SoundAgent::StopVoice)
      .Method("StopAllVoice", &SoundAgent::StopAllVoice)
      .Method("AnyVoicePlaying", &SoundAgent::AnyVoicePlaying)
      .Method("VoiceIsPlaying", &SoundAgent::VoiceIsPlaying)
      .Method("SetRemoteUrl", &SoundAgent::SetRemoteUrl)
      .Method("ResetAudioConfig", &SoundAgent::ResetAudioConfig)
      .Method("RegistApplicationQuitProc",
              [](SoundAgent& a, std::function<void()> act) { a.RegistApplicationQuitProc(std::move(act)); })
      .Method("Dispose", &SoundAgent::Dispose)
      .Method("PlayWithStream", &SoundAgent::PlayWithStream)
      .Method("MusicPlayLog", &Zero)
      .Method("EffectPlayLog", &Zero)
      .Method("VoicePlayLog", &Zero)
      .Method("SoundPlayLog", &Zero)
      .Method("StopPlayMusic", [](SoundAgent&, std::optional<std::string>) {})
      .Method("StopPlayAllEffect", [](SoundAgent&) {})
      .Method("StopPlayEffect", [](SoundAgent&, std::optional<std::string>) {})
      .Method("StopPlayVoice", [](SoundAgent&, std::optional<std::string>) {})
      .Method("ClearSoundLog", [](SoundAgent&) {});
}

const Engine::Lua::AutoBind g_bind("SoundAgent", &BindSoundAgent);

}  // namespace
}  // namespace T7Framework::Audio
