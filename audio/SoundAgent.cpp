/*
 * Plays the game's music, effects and voices through one agent component on a "Sound" object that
 * survives scene changes. Create reads the packaged description into the agent before attaching
 * it, and Awake then finds or makes the containers the players hang under. Music and effect
 * players are kept by name without extension and hidden when stopped, so a later play reuses them;
 * voices are kept by id and destroyed. A voice whose asset carries no clip is fetched by a
 * coroutine, which must cope with the voice or the agent vanishing meanwhile.
 */
#include "audio/SoundAgent.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "Engine/Audio/AudioSettings.h"
#include "Engine/Core/Application.h"
#include "Engine/Core/FrameLoop.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Resources.h"
#include "Engine/Storage/Settings.h"
#include "T7Framework/Asset/Assets.h"
#include "T7Framework/Config/GameConfig.h"
#include "T7Framework/Utils/FileIO.h"
#include "audio/StreamCacheIndex.h"

namespace T7Framework::Audio {
namespace fs = std::filesystem;
using Engine::GameObject;

namespace {

// Malformed keys are skipped one by one, and the fallback is used only when none is left:
// [[0,0],["x",1],[1,1]] gives a curve of two keys.
SoundCurve ReadCurve(const nlohmann::json& j, SoundCurve fallback) {
  if (!j.is_array()) return fallback;
  std::vector<std::pair<float, float>> keys;
  for (auto& k : j)
    if (k.is_array() && k.size() == 2 && k[0].is_number() && k[1].is_number())
      keys.emplace_back(k[0].get<float>(), k[1].get<float>());
  return keys.empty() ? fallback : SoundCurve(std::move(keys));
}

// A missing member and one of the wrong type are treated alike, so a badly typed description falls
// back to defaults instead of throwing. Text and Flag follow the same rule.
float Num(const nlohmann::json& j, const char* key, float fallback) {
  auto it = j.find(key);
  return it != j.end() && it->is_number() ? it->get<float>() : fallback;
}
std::string Text(const nlohmann::json& j, const char* key, const std::string& fallback) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : fallback;
}
bool Flag(const nlohmann::json& j, const char* key, bool fallback) {
  auto it = j.find(key);
  return it != j.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

// Hides the player without destroying it, which keeps it in its map for the next play.
void Deactivate(const Engine::Ref<AudioSource>& p) {
  if (p && p->gameObject()) p->gameObject()->SetActive(false);
}

}  // namespace

// May return null; for callers that must not bring an agent into being just by asking.
SoundAgent* SoundAgent::Existing() { return m_instance.get(); }

SoundAgent* SoundAgent::Instance() {
  if (auto* a = m_instance.get()) return a;
  return Create();
}

SoundAgent* SoundAgent::Create() {
  AudioClip::RegisterAssetTypes();
  // 1. The packaged resource "Sound", kept across scene changes.
  GameObject* go = nullptr;
  // Without the packaged prefab a bare object takes its place, and Awake adds the children it
  // lacks.
  if (GameObject* tpl = Engine::Resources::LoadPrefab("Sound")) go = Engine::Scene::Instantiate(tpl);
  if (!go) go = GameObject::Create("Sound");
  go->name = "Sound";
  go->SetActive(true);
  Engine::Scene::DontDestroyOnLoad(go);
  // 2-5. The voice language: the stored choice, else the configured default.
  useLanguageType = EnumLanguage::en;
  useLanguage.clear();
  std::string stored = Engine::Settings::GetString("LS_KEY_VOICE_LANGUAGE_TYPE", "");
  if (!stored.empty()) useLanguage = stored;
  if (useLanguage.empty()) useLanguage = EnumName(GameConfig::DefaultVoiceLanguage);
  // A stored name that is not a known language stays in useLanguage as text, while the typed value
  // falls back to the configured default.
  useLanguageType = ParseEnum<EnumLanguage>(useLanguage).value_or(GameConfig::DefaultVoiceLanguage);
  // 6. The agent component, built from the resource's authored values before it wakes.
  auto agent = std::make_shared<SoundAgent>();
  agent->Build(Engine::Resources::LoadText("Sound.prefab").value_or("{}"));
  // Set before the component is attached, so that code running during the attachment finds this
  // agent through Instance and does not create a second one.
  m_instance = Engine::Ref<SoundAgent>(agent.get());
  go->AddComponent(agent);
  return agent.get();
}

// The resource's "SoundAgent" member names the containers and the streaming player among
// its children and describes the mixer and the tuning values.
void SoundAgent::Build(const std::string& description) {
  // With exceptions switched off, a syntax error comes back as a discarded value. It is replaced
  // by an empty object, so the reads below find nothing and keep the defaults.
  auto doc = nlohmann::json::parse(description, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    Engine::Debug::LogWarning("the packaged resource Sound is not a JSON object; the sound agent uses defaults");
    doc = nlohmann::json::object();
  }
  desc_ = doc.value("SoundAgent", nlohmann::json::object());
  if (!desc_.is_object()) desc_ = nlohmann::json::object();
  // Each field's present value is passed as its own fallback, so the initialiser in the class
  // remains the default.
  BgmTransTime = Num(desc_, "BgmTransTime", BgmTransTime);
  BgmTransCurve = ReadCurve(desc_.value("BgmTransCurve", nlohmann::json()), BgmTransCurve);
  DuckingTransTime = Num(desc_, "DuckingTransTime", DuckingTransTime);
  DuckingCurve = ReadCurve(desc_.value("DuckingCurve", nlohmann::json()), DuckingCurve);
  DuckingMinRatio = Num(desc_, "DuckingMinRatio", DuckingMinRatio);
  // Without a mixer entry m_AudioMixer is not set here, and Route then leaves players on the
  // output they have.
  if (auto m = desc_.find("mixer"); m != desc_.end() && m->is_object()) {
    std::vector<std::string> groups;
    if (auto g = m->find("groups"); g != m->end() && g->is_array())
      for (auto& p : *g)
        if (p.is_string()) groups.push_back(p.get<std::string>());
    m_AudioMixer = Engine::Audio::AudioMixer::Create(Text(*m, "name", "Mixer"), groups);
  }
}

void SoundAgent::Awake() {
  // Looks the child up by the name the description gives, or by the fallback, and creates it when
  // absent, so the result is a usable container either way.
  auto child = [this](const char* key, const char* fallback) {
    const std::string name = Text(desc_, key, fallback);
    Engine::Transform* t = transform()->Find(name);
    if (!t) {
      GameObject* c = GameObject::Create(name);
      c->transform()->SetParent(transform(), false);
      t = c->transform();
    }
    return t;
  };
  m_MusicRoot = child("musicRoot", "Music");
  m_EffectRoot = child("effectRoot", "Effect");
  m_VoiceRoot = child("voiceRoot", "Voice");
  Engine::Transform* streaming = child("streamingPlayer", "Streaming");
  auto* player = streaming->gameObject()->GetComponent<AudioSource>();
  // A player authored on the child is kept with its settings; one is added only where there is
  // none.
  if (!player) player = streaming->gameObject()->AddComponent<AudioSource>();
  m_Streaming_Player = player;
  if (m_AudioMixer)
    if (auto groups = m_AudioMixer->FindMatchingGroups("Master/Music"); !groups.empty())
      player->setOutputAudioMixerGroup(groups.front());

  const std::string p = Engine::Application::persistentDataPath();
  voiceCachePath = p + "/audios/voice/";
  savePath = p + "/AudioStream/audios/";
  keyPath = p + "/AudioStream/bytePeekKey.zq";
  valuePath = p + "/AudioStream/bytePeekValue.zq";
  std::error_code ec;
  // Failures go into `ec` and are not reported here, so a directory that cannot be made does not
  // stop the agent from waking.
  for (const std::string& dir : {savePath, p + "/audios", p + "/audios/voice"}) fs::create_directories(dir, ec);
  // The handler captures this agent, so its id is kept for OnDestroy to remove it before the agent
  // goes away.
  deviceHandler_ = Engine::Audio::AudioSettings::OnConfigurationChanged([this](bool changed) { ResetAudioConfig(changed); });
  m_bytePeek = LoadCacheIndex(keyPath, valuePath);

  // Emptied after all other per-frame work: the hook re-adds itself every frame, so it is
  // always the last end-of-frame hook.
  struct Rearm {
    static void Run(Engine::Ref<SoundAgent> self, int* slot) {
      *slot = Engine::FrameLoop::Main().Add(Engine::FramePhase::EndOfFrame, [self, slot] {
        Engine::FrameLoop::Main().Remove(*slot);
        if (!self) return;
        // From here on an effect id that already played may start again, in the next frame.
        self->effectPlayThisFrame.clear();
        Run(self, slot);
      });
    }
  };
  // The hook's id changes each time it re-adds itself. It is written to this member so that
  // OnDestroy can remove whichever registration is current.
  Rearm::Run(Engine::Ref<SoundAgent>(this), &effectFrameHook_);
}

SoundAgent::~SoundAgent() = default;

void SoundAgent::OnDestroy() {
  if (deviceHandler_) Engine::Audio::AudioSettings::RemoveHandler(deviceHandler_);
  deviceHandler_ = 0;
  if (effectFrameHook_) Engine::FrameLoop::Main().Remove(effectFrameHook_);
  effectFrameHook_ = 0;
  // Cleared only if it still points here: after Dispose a newer agent may already have taken the
  // place.
  if (m_instance.get() == this) m_instance = nullptr;
}

// Drops the shared state only; the agent's scene object is not destroyed.
void SoundAgent::ResetState() {
  m_instance = nullptr;
  useLanguage.clear();
  useLanguageType = EnumLanguage::en;
}

// Cuts at the last dot, so "a.b.ogg" becomes "a.b". A name without a dot throws
// std::invalid_argument, which passes through the play and stop methods that call this.
std::string SoundAgent::Key(const std::string& name) {
  auto dot = name.rfind('.');
  if (dot == std::string::npos) throw std::invalid_argument("'" + name + "' is not a sound name (it has no extension)");
  return name.substr(0, dot);
}

// Builds a scene object from a JSON asset. Null means that the asset could not be loaded, is not
// an object or describes no AudioSource; a non-null result therefore has a player, which the play
// methods rely on.
GameObject* SoundAgent::Instantiate(const std::string& fullName, Engine::Transform* parent) {
  std::shared_ptr<Engine::Bundle::JsonAsset> asset;
  try {
    asset = Asset::Assets::Instance().Get<Engine::Bundle::JsonAsset>(fullName);
  } catch (const std::exception& e) {
    Engine::Debug::LogWarning("sound asset " + fullName + ": " + e.what());
    return nullptr;
  }
  if (!asset || !asset->data().is_object()) return nullptr;
  const auto& d = asset->data();
  auto src = d.find("AudioSource");
  if (src == d.end() || !src->is_object()) return nullptr;  // no player
  std::shared_ptr<AudioClip> clip;
  if (std::string clipName = Text(*src, "clip", ""); !clipName.empty()) {
    try {
      clip = Asset::Assets::Instance().Get<AudioClip>(clipName);
    } catch (const std::exception& e) {
      // A clip that fails to load is only logged. The object is still returned with an empty
      // player, and PlayVoice takes that as the sign to fetch the clip itself.
      Engine::Debug::LogWarning("sound asset " + fullName + ": clip " + clipName + ": " + e.what());
    }
  }
  GameObject* go = GameObject::Create(Text(d, "name", asset->name()));
  go->transform()->SetParent(parent, false);
  auto* player = go->AddComponent<AudioSource>();
  player->setClip(clip);
  player->setVolume(Num(*src, "volume", 1));
  player->setLoop(Flag(*src, "loop", false));
  SoundMono* mono = nullptr;
  // The first of the three members present decides the component, so an asset with both
  // SoundEffect and SoundVoice becomes an effect. With none of them the object gets no sound
  // component and VolumeOf answers 1.
  if (auto c = d.find("SoundEffect"); c != d.end() && c->is_object()) {
    auto* e = go->AddComponent<SoundEffect>();
    e->loop = Flag(*c, "loop", false);
    e->ducking = Flag(*c, "ducking", false);
    e->MaxVolume = Num(*c, "MaxVolume", 1);
    mono = e;
  } else if (auto v = d.find("SoundVoice"); v != d.end() && v->is_object()) {
    auto* sv = go->AddComponent<SoundVoice>();
    sv->MaxVolume = Num(*v, "MaxVolume", 1);
    mono = sv;
  } else if (auto m = d.find("SoundMono"); m != d.end() && m->is_object()) {
    mono = go->AddComponent<SoundMono>();
    mono->MaxVolume = Num(*m, "MaxVolume", 1);
  }
  (void)mono;
  return go;
}

// The authored maximum, or the later one set through SetMaxVolume.
float SoundAgent::VolumeOf(GameObject* go) {
  auto* m = go->GetComponent<SoundMono>();
  return m ? m->MaxVolume : 1.0f;
}

// Does nothing without a mixer or without a matching group. Where several match, the first is
// taken.
void SoundAgent::Route(AudioSource* player, const char* group) {
  if (!m_AudioMixer) return;
  auto groups = m_AudioMixer->FindMatchingGroups(group);
  if (!groups.empty()) player->setOutputAudioMixerGroup(groups.front());
}

// ---- music ----

void SoundAgent::PlayBgm(const std::string& _path, const std::string& _name, std::int32_t _id, const std::string& _des,
                         float _pointed_time, bool _loop, PlayerCallback _callback) {
  // Starting a track does not stop the others; the caller decides whether they overlap, fade or
  // end.
  const std::string key = Key(_name);
  auto start = [&](AudioSource* p) {
    // Shared by the reused and the new player, so both start from the requested time at full
    // authored volume, undoing what an earlier fade left behind.
    p->setTime(_pointed_time);
    p->setVolume(VolumeOf(p->gameObject()));
    p->setLoop(_loop);
    p->Play();
    m_current_bgm_name = key;
    if (_callback) _callback(p);
  };
  // An entry whose player has been destroyed tests false; the code below then builds a new one and
  // overwrites the entry.
  if (auto it = m_bgm_peek.find(key); it != m_bgm_peek.end() && it->second) {
    it->second->gameObject()->SetActive(true);
    start(it->second.get());
    return;
  }
  GameObject* go = Instantiate(bgmAssetPath + _path + key + ".prefab", m_MusicRoot.get());
  if (!go) {
    // The callback is told of a failed load with null, and the current track's name stays
    // unchanged.
    if (_callback) _callback(nullptr);
    return;
  }
  if (auto* m = go->GetComponent<SoundMono>()) {
    m->audioName = _name;
    m->desc = _des;
    m->id = _id;
  }
  auto* p = go->GetComponent<AudioSource>();
  Route(p, "Master/Music");
  m_bgm_peek[key] = p;
  start(p);
}

void SoundAgent::StopBgm(const std::string& _name) {
  // Hidden but kept in the map, so the next PlayBgm of this name needs no load.
  if (auto it = m_bgm_peek.find(Key(_name)); it != m_bgm_peek.end()) Deactivate(it->second);
}

void SoundAgent::StopAllBgm() {
  for (auto& [k, p] : m_bgm_peek) Deactivate(p);
  m_current_bgm_name.clear();
}

// Goes by the active flag that StopBgm clears, not by whether the source is sounding.
bool SoundAgent::HaveAnyBgmPlaying() const {
  for (auto& [k, p] : m_bgm_peek)
    if (p && p->gameObject()->activeSelf()) return true;
  return false;
}

void SoundAgent::SetBgmVolumeRatio(const std::string& _name, float _ratio) {
  auto it = m_bgm_peek.find(Key(_name));
  if (it == m_bgm_peek.end() || !it->second) return;
  auto* m = it->second->gameObject()->GetComponent<SoundMono>();
  if (!m) return;
  // The ratio goes through the transition curve first: with MaxVolume 0.8 and a curve value of 0.5
  // the player gets 0.4. MaxVolume itself is untouched, so repeated calls do not compound.
  it->second->setVolume(m->MaxVolume * BgmTransCurve.Evaluate(_ratio));
}

float SoundAgent::GetBgmPlayingTime(const std::string& _name) const {
  auto it = m_bgm_peek.find(Key(_name));
  return it != m_bgm_peek.end() && it->second ? static_cast<float>(it->second->time()) : 0.0f;
}

// The name is compared with the map keys as given, so it has to come without its extension. Music
// is searched first, and effects only when no track has that key.
void SoundAgent::SetMaxVolume(const std::string& _name, float _vol) {
  auto apply = [_vol](const Engine::Ref<AudioSource>& p) {
    if (!p) return;
    p->setVolume(_vol);
    // Stored as well as applied, because the next play resets the volume from MaxVolume.
    if (auto* m = p->gameObject()->GetComponent<SoundMono>()) m->MaxVolume = _vol;
  };
  if (auto it = m_bgm_peek.find(_name); it != m_bgm_peek.end()) {
    apply(it->second);
  } else if (auto e = m_effect_peek.find(_name); e != m_effect_peek.end()) {
    for (auto& p : e->second) apply(p);
  }
}

// ---- effects ----

void SoundAgent::PlayEffect(std::int32_t _id, const std::string& _path, const std::string& _name,
                            const std::string& _desc, PlayerCallback _callback) {
  const std::string key = Key(_name);
  // One id starts at most once per frame, which keeps simultaneous hits from stacking up. The
  // repeated call is dropped without its callback.
  if (auto f = effectPlayThisFrame.find(_id); f != effectPlayThisFrame.end() && f->second) return;
  auto pool = m_effect_peek.find(key);
  if (pool != m_effect_peek.end()) {
    for (auto& p : pool->second) {
      // An inactive player is free for reuse. Only when all are active does the pool grow, so
      // three overlapping plays leave three players behind.
      if (!p || p->gameObject()->activeSelf()) continue;
      p->setVolume(VolumeOf(p->gameObject()));
      effectPlayThisFrame[_id] = true;
      p->gameObject()->SetActive(true);
      p->Play();
      if (_callback) _callback(p.get());
      return;
    }
  } else {
    pool = m_effect_peek.emplace(key, std::vector<Engine::Ref<AudioSource>>{}).first;
  }
  GameObject* go = Instantiate(audioAssetPath + _path + key + ".prefab", m_EffectRoot.get());
  if (!go) {
    if (_callback) _callback(nullptr);
    return;
  }
  if (auto* m = go->GetComponent<SoundMono>()) {
    m->id = _id;
    m->audioName = _name;
    m->desc = _desc;
  }
  auto* p = go->GetComponent<AudioSource>();
  p->setVolume(VolumeOf(go));
  Route(p, "Master/Effect");
  p->Play();
  // Marked only after a successful start; a failed load does not use up the id for this frame.
  effectPlayThisFrame[_id] = true;
  pool->second.push_back(p);
  if (_callback) _callback(p);
}

// Takes the key without extension and returns a copy of the list, empty for an unknown key.
std::vector<AudioSource*> SoundAgent::EffectPool(const std::string& key) const {
  std::vector<AudioSource*> out;
  if (auto it = m_effect_peek.find(key); it != m_effect_peek.end())
    for (auto& p : it->second) out.push_back(p.get());
  return out;
}

void SoundAgent::StopEffectByName(const std::string& _name) {
  if (auto it = m_effect_peek.find(Key(_name)); it != m_effect_peek.end())
    for (auto& p : it->second)
      if (p) {
        // Stopping silences the player, and deactivating it is what marks it free for PlayEffect.
        p->Stop();
        Deactivate(p);
      }
}

void SoundAgent::StopAllEffect() {
  for (auto& [k, pool] : m_effect_peek)
    for (auto& p : pool)
      if (p) {
        p->Stop();
        Deactivate(p);
      }
}

// ---- voice ----

void SoundAgent::PlayVoice(const std::string& _path, const std::string& _name, std::int32_t _id,
                           const std::string& _des, PlayerCallback _callback) {
  const std::string key = Key(_name);
  // While a voice with this id is alive, a second request is ignored and its callback is not
  // called.
  if (auto it = m_voice_peek.find(_id); it != m_voice_peek.end() && it->second) return;
  GameObject* go = Instantiate(voiceAssetPath + _path + key + ".prefab", m_VoiceRoot.get());
  if (!go) {
    if (_callback) _callback(nullptr);
    return;
  }
  auto* p = go->GetComponent<AudioSource>();
  p->setVolume(VolumeOf(go));
  if (auto* v = go->GetComponent<SoundVoice>()) {
    v->audioName = _name;
    v->desc = _des;
    v->id = _id;
  }
  Route(p, "Master/Voice");
  // Entered before any clip is loaded, so a voice still being fetched already blocks its id and
  // can be stopped.
  m_voice_peek[_id] = p;
  if (p->clip()) {
    p->Play();
    if (_callback) _callback(p);
    return;
  }
  // An earlier StopVoice may have left the flag true, which would make the new load discard its
  // clip.
  m_voice_dispose[_id] = false;
  Engine::Async::Forget(LoadVoiceClip(_id, _path, _name, Engine::Ref<AudioSource>(p), std::move(_callback)),
                        "SoundAgent.PlayVoice " + _name);
}

// The strings and the callback are taken by value, because the coroutine outlives the call that
// started it. The player is a Ref because it may be destroyed during the wait.
Engine::Async::Task<void> SoundAgent::LoadVoiceClip(std::int32_t id, std::string path, std::string name,
                                                    Engine::Ref<AudioSource> player, PlayerCallback cb) {
  Engine::Ref<SoundAgent> self(this);
  std::shared_ptr<AudioClip> clip = co_await FetchVoiceClip(path, name);
  // If the agent has gone, no member may be touched any more; the callback is not called either.
  if (!self) co_return;
  // Read after the wait, so that a StopVoice made during the download counts.
  const bool stopped = m_voice_dispose[id];
  if (clip && !stopped && player) {
    try {
      player->setClip(clip);
      if (auto* v = player->gameObject()->GetComponent<SoundVoice>()) {
        v->Duration = static_cast<float>(clip->length());
        v->Pass = 0;
      }
      player->Play();
    } catch (const std::exception& e) {
      Engine::Debug::LogWarning("音频CLip:" + name + "播放异常:\n" + Engine::Debug::CurrentStackTrace() + e.what());
    }
  } else {
    // Reached when the load failed, the voice was stopped or the player vanished. Removing the
    // entry frees the id for another PlayVoice.
    StopVoice(id);
  }
  if (cb) cb(player.get());
}

// Chooses one source: the project's own file in the editor, otherwise the cached file if there is
// one, otherwise the remote root. Null stands for a failed request or undecodable bytes.
Engine::Async::Task<std::shared_ptr<AudioClip>> SoundAgent::FetchVoiceClip(std::string path, std::string name) {
  std::string url;
  std::string cacheFile;
  bool fromRemote = false;
  if (Engine::Application::isEditor()) {
    url = "file://" + Engine::Application::dataPath() + "/PackAssets/internal/sounds/voice/" + path + name;
  } else {
    cacheFile = voiceCachePath + path + name;
    std::error_code ec;
    fs::create_directories(voiceCachePath + path, ec);
    if (fs::is_regular_file(cacheFile, ec)) {
      url = "file://" + cacheFile;
    } else {
      url = remoteAudioRoot + "/voice/" + path + name;
      fromRemote = true;
    }
  }
  auto request = Engine::Net::HttpRequest::Get(url);
  try {
    request->Send();
  } catch (const std::exception& e) {
    Engine::Debug::LogWarning("voice clip " + url + ": " + e.what());
    co_return nullptr;
  }
  co_await request->Send();
  if (request->errorKind() != Engine::Net::ErrorKind::None) co_return nullptr;
  const std::string& body = request->text();
  std::shared_ptr<AudioClip> clip;
  try {
    // Decoded before the cache is written, so bytes that are not audio never become the cached
    // file that later plays would prefer to a download.
    clip = AudioClip::Decode(name, std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
  } catch (const std::exception& e) {
    Engine::Debug::LogWarning("voice clip " + url + ": " + e.what());
    co_return nullptr;
  }
  if (fromRemote) {
    try {
      // Only remote clips are stored. A failed write is logged and the clip still plays; the next
      // request simply downloads it again.
      Utils::WriteFileAtomically(cacheFile, body);
    } catch (const std::exception& e) {
      Engine::Debug::LogWarning("voice cache " + cacheFile + ": " + e.what());
    }
  }
  co_return clip;
}

void SoundAgent::StopVoice(std::int32_t _id) {
  if (auto it = m_voice_peek.find(_id); it != m_voice_peek.end()) {
    if (it->second) Engine::Scene::Destroy(it->second->gameObject());
    m_voice_peek.erase(it);
  }
  // Set even when the id is unknown, since a load under way sees the stop only through this flag.
  m_voice_dispose[_id] = true;
}

void SoundAgent::StopAllVoice() {
  for (auto& [id, p] : m_voice_peek)
    if (p) Engine::Scene::Destroy(p->gameObject());
  // Tells the loads still waiting to drop their clips, as StopVoice does for one id.
  for (auto& [id, stopped] : m_voice_dispose) stopped = true;
  m_voice_peek.clear();
}

// Counts voices that are still loading, because their players enter the map before the clip
// arrives.
bool SoundAgent::AnyVoicePlaying() const {
  for (auto& [id, p] : m_voice_peek)
    if (p) return true;
  return false;
}

bool SoundAgent::VoiceIsPlaying(std::int32_t _id) const {
  auto it = m_voice_peek.find(_id);
  return it != m_voice_peek.end() && it->second;
}

void SoundAgent::ResetAudioConfig(bool _deviceWasChanged) {
  // Other configuration changes are ignored; the audio system is reset only when the device itself
  // changed.
  if (!_deviceWasChanged) return;
  Engine::Debug::LogWarning("音频设备改变，重置音频配置");
  Engine::Audio::AudioSettings::Reset();
}

void SoundAgent::RegistApplicationQuitProc(std::function<void()> _act) {
  // The first registered function wins, and later ones are ignored while it is set.
  if (!m_on_app_quit_call) m_on_app_quit_call = std::move(_act);
}

void SoundAgent::Dispose() {
  StopAllVoice();
  StopAllEffect();
  StopAllBgm();
  for (auto* root : {m_EffectRoot.get(), m_MusicRoot.get(), m_VoiceRoot.get()})
    if (root)
      for (auto& child : std::vector<Engine::Ref<Engine::Transform>>(root->children()))
        if (child) Engine::Scene::Destroy(child->gameObject());
  m_voice_peek.clear();
  m_voice_dispose.clear();
  m_bgm_peek.clear();
  m_effect_peek.clear();
  ClearCurrentStream();
  m_audioPeek.clear();
  m_current_bgm_name.clear();
  m_bytePeek.clear();
  for (auto& [name, d] : m_download_handler)
    if (d.request) d.request->Abort();
  m_download_handler.clear();
  downloadedBytesPeek.clear();
  // Cleared before the object is destroyed, so a call to Instance from here on builds a fresh
  // agent instead of returning this one.
  if (m_instance.get() == this) m_instance = nullptr;
  Engine::Scene::Destroy(gameObject());
}

}  // namespace T7Framework::Audio
