#pragma once
// One full-screen video at a time into a 1080x1920 temporary render texture that the
// scripts show in the UI, and a call when the clip has ended. The end is judged by a UI
// timer of the clip's length started at Play, not by the player's own end.
#include <functional>
#include <memory>
#include <string>

#include "Engine/Render/RenderTexture.h"
#include "Engine/Video/VideoPlayer.h"
#include "T7Framework/Utils/Singleton.h"

namespace effects {

class VideoPlayUtility : public T7Framework::Utils::Singleton<VideoPlayUtility> {
 public:
  Engine::Ref<Engine::VideoPlayer> mPlayer;
  std::shared_ptr<Engine::RenderTexture> mRt;
  int lastVideoEndCallBack = 0;  // the UI timer's id, 0 for none
  bool mPlaying = false;

  // Where the player comes from: the prefab "videos/VideoPlayer.prefab" by default.
  static std::function<Engine::GameObject*()>& playerSource();

  void Init();
  void Play(const std::string& _name, std::function<void(std::shared_ptr<Engine::RenderTexture>)> _onSetRendererTexture,
            std::function<void()> _onComplete);
  void Stop();
  void ResetForTests();

 private:
  void CancelTimer();
};

}  // namespace effects
