#include "effects/VideoPlayUtility.h"

#include "Engine/Core/Application.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/ProcessState.h"
#include "Engine/Core/Resources.h"
#include "Engine/UI/Timers.h"

namespace effects {

using namespace Engine;

namespace {
GameObject* PlayerFromPrefab() {
  GameObject* prefab = Resources::LoadPrefab("videos/VideoPlayer.prefab");
  return prefab ? Scene::Instantiate(prefab) : nullptr;
}
std::function<GameObject*()> g_source = PlayerFromPrefab;
const ProcessStateReset g_reset{"VideoPlayUtility", ResetStage::Services, [] {
                                  VideoPlayUtility::Instance().ResetForTests();
                                  g_source = PlayerFromPrefab;
                                }};
}  // namespace

std::function<GameObject*()>& VideoPlayUtility::playerSource() { return g_source; }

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
  const double length = clip ? clip->length() : 0;
  lastVideoEndCallBack = UI::Timers::inst().Add(length, 1, [this, done = std::move(_onComplete)] {
    lastVideoEndCallBack = 0;
    if (!mPlaying) return;
    Debug::Log("video play complete");
    Stop();
    if (done) done();
  });
}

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
