/*
 * Plays a clip through one shared player and reports its end from a timer. Init has to find the
 * player before Play can show anything; Play then hands the caller a temporary texture, starts the
 * clip and sets the timer, whose callback goes through Stop before it tells the caller. The
 * texture, timer id and playing flag describe the current clip, and both Play and Stop clear the
 * previous one's.
 */
#include "effects/VideoPlayUtility.h"

#include <nlohmann/json.hpp>

#include "Engine/Core/Application.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/ProcessState.h"
#include "Engine/Core/Resources.h"
#include "Engine/UI/Timers.h"

namespace effects {

using namespace Engine;

namespace {
// The asset "videos/VideoPlayer.prefab": packaged resources name prefabs without the
// extension (the file is videos/VideoPlayer.prefab.json).
constexpr const char* kPlayerPrefab = "videos/VideoPlayer";

// Packaged prefabs hold objects, not components: the player's prefab says it carries one
// with a "VideoPlayer" member, and its copy gets it.
GameObject* PlayerFromPrefab() {
  GameObject* prefab = Resources::LoadPrefab(kPlayerPrefab);
  if (!prefab) return nullptr;
  GameObject* go = Scene::Instantiate(prefab);
  if (go && !go->GetComponent<VideoPlayer>()) {
    auto text = Resources::LoadText(std::string(kPlayerPrefab) + ".prefab.json");
    // Parsing without exceptions gives a discarded value on bad JSON, which fails the is_object
    // test like a missing file does.
    auto doc = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    if (doc.is_object() && doc.contains("VideoPlayer")) go->AddComponent<VideoPlayer>();
  }
  if (go) {
    // One player serves the process, whatever scene is loaded.
    Scene::DontDestroyOnLoad(go);
    go->SetActive(true);
  }
  return go;
}
std::function<GameObject*()> g_source = PlayerFromPrefab;
const ProcessStateReset g_reset{"VideoPlayUtility", ResetStage::Services, [] {
                                  VideoPlayUtility::Instance().ResetForTests();
                                  g_source = PlayerFromPrefab;
                                }};
}  // namespace

std::function<GameObject*()>& VideoPlayUtility::playerSource() { return g_source; }

// Does nothing once a player is held; after a failure mPlayer stays empty, so a later call tries
// again.
void VideoPlayUtility::Init() {
  if (mPlayer) return;
  GameObject* go = playerSource() ? playerSource()() : nullptr;
  mPlayer = go ? go->GetComponent<VideoPlayer>() : nullptr;
  if (!mPlayer) Debug::LogError("video player init fail");
}

void VideoPlayUtility::CancelTimer() {
  if (lastVideoEndCallBack) UI::Timers::inst().Remove(lastVideoEndCallBack);
  lastVideoEndCallBack = 0;
}

void VideoPlayUtility::Play(const std::string& _name, std::function<void(std::shared_ptr<RenderTexture>)> _onSetRendererTexture,
                            std::function<void()> _onComplete) {
  mPlaying = false;
  // Without a player the caller gets a null texture and _onComplete is never called.
  if (!mPlayer) {
    if (_onSetRendererTexture) _onSetRendererTexture(nullptr);
    return;
  }
  CancelTimer();
  // A clip still showing gives its texture back before the next one takes one.
  mPlayer->Stop();
  if (mRt) RenderTexture::ReleaseTemporary(mRt);
  mRt = nullptr;
  std::string error;
  auto clip = VideoClip::Open(Application::streamingAssetsPath() + "/videos/" + _name, error);
  if (!clip) Debug::LogError(error);
  mPlayer->clip = clip;
  mRt = RenderTexture::GetTemporary(1080, 1920);
  mPlayer->targetTexture = mRt;
  if (_onSetRendererTexture) _onSetRendererTexture(mRt);
  if (clip && mPlayer->Prepare()) mPlayer->Play();
  mPlaying = true;
  // A clip that fails to open gets a timer of length 0, so completion is still reported through
  // the timer rather than from inside Play.
  const double length = clip ? clip->length() : 0;
  lastVideoEndCallBack = UI::Timers::inst().Add(length, 1, [this, done = std::move(_onComplete)] {
    // The id is cleared first, so the Stop below does not try to remove the timer that is now
    // firing.
    lastVideoEndCallBack = 0;
    if (!mPlaying) return;
    Debug::Log("video play complete");
    // Stop comes before done, so done may call Play for the next clip without having it stopped
    // here.
    Stop();
    if (done) done();
  });
}

// Ending a clip this way drops its completion callback. The player is stopped before its target
// texture goes back to the pool.
void VideoPlayUtility::Stop() {
  if (!mPlayer) return;
  CancelTimer();
  mPlaying = false;
  mPlayer->Stop();
  if (mRt) RenderTexture::ReleaseTemporary(mRt);
  mRt = nullptr;
  mPlayer->targetTexture = nullptr;
}

void VideoPlayUtility::ResetForTests() {
  mPlayer = nullptr;
  mRt = nullptr;
  lastVideoEndCallBack = 0;
  mPlaying = false;
}

}  // namespace effects
