#pragma once
// The one place through which the game plays sound: music by key, effects from pools that
// only grow, voice lines by id (downloaded into a cache when the assets do not carry their
// clip), and WAV files played while they download (SoundAgentStream.cpp).
//
// The agent lives on a scene object built from the packaged resource "Sound" (its
// containers, streaming player, mixer and tuning values, see docs/audio.md) and survives
// scene changes. Sound objects are built from sound assets found through the asset loader
// and routed to the mixer groups "Master/Music", "Master/Effect" and "Master/Voice".
//
// Frame thread only, except the streamed clip's sample reader and position callback,
// which the mixing thread calls: they touch only the StreamState they were made with.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Engine/Async/Task.h"
#include "Engine/Bundle/Asset.h"
#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioMixer.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Core/ProcessState.h"
#include "Engine/Core/Scene.h"
#include "Engine/Net/Http.h"
#include "T7Framework/Config/Enums.h"
#include "audio/AudioHead.h"
#include "audio/SoundComponents.h"
#include "audio/StreamBuffer.h"

namespace T7Framework::Audio {

using Engine::Audio::AudioClip;
using Engine::Audio::AudioSource;
using PlayerCallback = std::function<void(AudioSource*)>;

// What the sample reader of the current stream shares with the frame thread. The reader
// reads the bytes and the header it was made with; the rest are single words.
struct StreamState {
  std::shared_ptr<const StreamBuffer> bytes;
  AudioHead head;
  std::atomic<std::int64_t> position{0};  // next sample, every channel's counted one by one
  std::atomic<bool> waiting{false};
  std::atomic<double> waitStartedAt{0};    // seconds since 1970
  std::shared_ptr<std::atomic<double>> waitSeconds;
};

// Fills `data` from the stream: decoded samples where they have arrived, silence (and a
// pause of `waitSeconds`) where they have not; the position advances either way.
void ReadStreamSamples(StreamState& s, float* data, int count);

class SoundAgent : public Engine::Component {
 public:
  static const char* ClassName() { return "SoundAgent"; }
  const char* TypeName() const override { return "SoundAgent"; }

  // The agent, created on first use.
  static SoundAgent* Instance();
  // The agent if one exists (never creates one).
  static SoundAgent* Existing();

  // ---- authored ----
  Engine::Transform* MusicRoot() const { return m_MusicRoot.get(); }
  Engine::Transform* EffectRoot() const { return m_EffectRoot.get(); }
  AudioSource* StreamingPlayer() const { return m_Streaming_Player.get(); }
  const std::shared_ptr<Engine::Audio::AudioMixer>& Mixer() const { return m_AudioMixer; }
  float BgmTransTime = 1;
  SoundCurve BgmTransCurve{{{0.f, 0.f}, {1.f, 1.f}}};
  float DuckingTransTime = 0.3f;
  SoundCurve DuckingCurve{{{0.f, 1.f}, {1.f, 1.f}}};
  float DuckingMinRatio = 0.3f;

  std::string bgmAssetPath = "sounds/bgm/";
  std::string audioAssetPath = "sounds/audio/";
  std::string voiceAssetPath = "sounds/voice/";
  std::map<std::int32_t, bool> effectPlayThisFrame;
  std::string voiceCachePath;
  std::string remoteAudioRoot;

  static inline std::string useLanguage;
  static inline EnumLanguage useLanguageType = EnumLanguage::en;

  // ---- music ----
  void PlayBgm(const std::string& _path, const std::string& _name, std::int32_t _id, const std::string& _des,
               float _pointed_time, bool _loop, PlayerCallback _callback);
  void StopBgm(const std::string& _name);
  void StopAllBgm();
  bool HaveAnyBgmPlaying() const;
  void SetBgmVolumeRatio(const std::string& _name, float _ratio);
  float GetBgmPlayingTime(const std::string& _name) const;
  void SetMaxVolume(const std::string& _name, float _vol);
  const std::string& currentBgmName() const { return m_current_bgm_name; }

  // ---- effects ----
  void PlayEffect(std::int32_t _id, const std::string& _path, const std::string& _name, const std::string& _desc,
                  PlayerCallback _callback);
  void StopEffectByName(const std::string& _name);
  void StopAllEffect();
  // The pool of a key (tests, diagnostics).
  std::vector<AudioSource*> EffectPool(const std::string& key) const;

  // ---- voice ----
  void PlayVoice(const std::string& _path, const std::string& _name, std::int32_t _id, const std::string& _des,
                 PlayerCallback _callback);
  void StopVoice(std::int32_t _id);
  void StopAllVoice();
  bool AnyVoicePlaying() const;
  bool VoiceIsPlaying(std::int32_t _id) const;
  static EnumLanguage GetVoiceLanguage() { return useLanguageType; }

  void SetRemoteUrl(const std::string& _url) { remoteAudioRoot = _url; }
  void ResetAudioConfig(bool _deviceWasChanged);
  void RegistApplicationQuitProc(std::function<void()> _act);
  bool HasApplicationQuitProc() const { return static_cast<bool>(m_on_app_quit_call); }
  void Dispose();

  // ---- streamed playback ----
  std::string basePath = "http://127.0.0.1:8080/0.0.0.1/audios/";
  std::string savePath, keyPath, valuePath;
  double waitStreamingTime() const { return waitStreamingTime_->load(); }
  void setWaitStreamingTime(double s) { waitStreamingTime_->store(s); }
  float downloadOutTime = 5;
  void PlayWithStream(const std::string& _audio_name, float _start_time);
  const std::map<std::string, std::int32_t>& bytePeek() const { return m_bytePeek; }
  const std::string& curDownloadedName() const { return curDownloadedName_; }
  std::int64_t curStreamingPosition() const { return stream_ ? stream_->position.load() : 0; }
  bool waitStreaming() const { return stream_ && stream_->waiting.load(); }
  bool inDownloadMonitor() const { return inDownloadMonitor_; }
  std::size_t downloadsInFlight() const { return m_download_handler.size(); }
  // Bytes of `name` received so far by its download in flight (0 when none).
  std::size_t receivedBytes(const std::string& name) const {
    auto it = downloadedBytesPeek.find(name);
    return it != downloadedBytesPeek.end() && it->second ? it->second->size() : 0;
  }
  const AudioHead& curDownloadedHead() const { return curDownloadedHead_; }

  SoundAgent() = default;
  ~SoundAgent() override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static SoundAgent* Create();
  void Build(const std::string& description);
  static std::string Key(const std::string& name);
  // A sound object from the sound asset, or null when there is no such asset, it cannot
  // be read, or it has no player (an error in the look-up counts as not found).
  Engine::GameObject* Instantiate(const std::string& fullName, Engine::Transform* parent);
  void Route(AudioSource* player, const char* group);
  static float VolumeOf(Engine::GameObject* go);
  Engine::Async::Task<void> LoadVoiceClip(std::int32_t id, std::string path, std::string name,
                                          Engine::Ref<AudioSource> player, PlayerCallback cb);
  Engine::Async::Task<std::shared_ptr<AudioClip>> FetchVoiceClip(std::string path, std::string name);

  // streaming
  void StartNewStream(const std::string& name);
  Engine::Async::Task<void> StartDownload(std::string name);
  Engine::Async::Task<void> DownloadMonitor();
  Engine::Async::Task<void> StreamingRoutine(std::string name, double delay);
  Engine::Async::Task<void> PlayCompleted(std::string name, float startTime);
  void ClearCurrentStream();
  void SaveIndex();

  Engine::Ref<Engine::Transform> m_MusicRoot, m_EffectRoot, m_VoiceRoot;
  Engine::Ref<AudioSource> m_Streaming_Player;
  std::shared_ptr<Engine::Audio::AudioMixer> m_AudioMixer;
  std::map<std::string, Engine::Ref<AudioSource>> m_bgm_peek;
  std::map<std::string, std::vector<Engine::Ref<AudioSource>>> m_effect_peek;
  std::map<std::int32_t, Engine::Ref<AudioSource>> m_voice_peek;
  std::map<std::int32_t, bool> m_voice_dispose;
  std::string m_current_bgm_name;
  std::function<void()> m_on_app_quit_call;
  nlohmann::json desc_;
  int deviceHandler_ = 0;
  int effectFrameHook_ = 0;

  struct Download {
    Engine::Net::HttpRequest::Ptr request;
    std::shared_ptr<StreamBuffer> bytes;
    std::string tmpFile;
    std::shared_ptr<bool> overflow;
  };
  std::map<std::string, std::int32_t> m_bytePeek;
  std::map<std::string, Download> m_download_handler;
  std::map<std::string, std::shared_ptr<StreamBuffer>> downloadedBytesPeek;
  std::map<std::string, AudioHead> m_headPeek;
  std::map<std::string, std::shared_ptr<AudioClip>> m_audioPeek;
  std::string curDownloadedName_;
  AudioHead curDownloadedHead_;
  std::shared_ptr<AudioClip> curStreamingAudioClip_;
  std::shared_ptr<StreamState> stream_;
  std::shared_ptr<std::atomic<double>> waitStreamingTime_ = std::make_shared<std::atomic<double>>(2.5);
  bool inDownloadMonitor_ = false;
  // Bumped by every new stream: a routine of an older one stops at its next step.
  std::uint64_t streamGeneration_ = 0;

  static inline Engine::Ref<SoundAgent> m_instance;
  static void ResetState();
  static const Engine::ProcessStateReset processReset_;
};

inline const Engine::ProcessStateReset SoundAgent::processReset_{"SoundAgent", Engine::ResetStage::Services,
                                                                &SoundAgent::ResetState};

}  // namespace T7Framework::Audio
