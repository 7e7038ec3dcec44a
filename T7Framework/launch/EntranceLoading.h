#pragma once
// The launch window: full-screen from the first frame of the launch until the scripts
// close it. It shows the progress bar (with the downloaded-of-total text during a bundle
// download), rotating tips, the repair and customer-service buttons, and hosts the launch
// sequence (DoLoadingStep) with its state.
#include <cstdint>
#include <memory>
#include <string>

#include "Engine/Async/Routine.h"
#include "Engine/Async/Task.h"
#include "Engine/UI/Widgets.h"
#include "Engine/UI/Window.h"

namespace T7Framework {

class EntranceLoading : public Engine::UI::Window {
 public:
  static inline std::shared_ptr<EntranceLoading> instance;

  // Creates the window if there is none and shows it; with true the launch sequence starts
  // (not awaited).
  static void Open(bool _doLoadingStep);
  // Tears the running game's content down and runs the bundle stage of the launch again.
  static void OpenForHotfix();
  static void Close();

  EntranceLoading();

  // The launch routine may outlive the window (the scripts close it while it runs): the
  // children go with the content, so their pointers are cleared and every use checks them.
  void Dispose() override;

  // The bar to _value % over _duration seconds of frame time (at once for 0).
  void SetProgress(std::int32_t _value, float _duration);
  void ShowLangDiff();
  Engine::Routine RandomTips();
  void StopRandomTips();
  void BtnRepairOnClick();
  void BtnAiHelperOnClick();
  Engine::Async::Task<void> DoAssetRepair();
  Engine::Async::Task<void> DoShowAIHelper();

  // The launch sequence and its background fetch of the server directory.
  Engine::Async::Task<void> DoLoadingStep();
  Engine::Async::Task<void> PHPServerInfo();
  // The device id, asked once of the platform SDK; the launch does not wait for it.
  Engine::Async::Task<void> SDK_DeviceId();
  // The customer-service component and the attribution id, two attempts each; not waited for.
  Engine::Async::Task<void> SDK_AIHelper();
  Engine::Async::Task<void> SDK_Appsflyer();

  // Children of the "EntranceLoading" component.
  Engine::UI::ProgressBar* progressBar = nullptr;
  Engine::UI::Graph* sfx29011 = nullptr;
  Engine::UI::Graph* sfx29012 = nullptr;
  Engine::UI::Button* btnRepair = nullptr;
  Engine::UI::Button* btnAiHelper = nullptr;
  Engine::UI::TextField* progressTxt = nullptr;
  Engine::UI::TextField* tipsTxt = nullptr;
  Engine::UI::UIObject* n11 = nullptr;
  Engine::UI::Controller* langCtrl = nullptr;
  bool doRandomTips = false;
  bool btnAiHelperClickProtect = false;

  // Launch sequence state.
  float ONE_MB = 1048576.0f;
  bool isDoingHotfix = false;
  bool isAIHelperInit = false;
  std::string mStartStep;
  bool mQueryPHPServerInfoOk = false;
  bool mPHPServerInfoDone = false;
  // Whether this window has started a server-directory fetch (see the hotfix path).
  bool mPHPServerInfoStarted = false;

  // The running sequence (for observers and tests).
  const Engine::Async::Task<void>& loadingTask() const { return loading_; }
  // The text of the progress field while a download runs, else empty.
  std::string ProgressText() const;

 protected:
  void OnInit() override;
  void OnHide() override;

 private:
  // A scene-object template from the packaged resources shown in a graph holder.
  void PlaceEffect(Engine::UI::Graph* holder, const std::string& path);
  void StartLoading();
  std::shared_ptr<EntranceLoading> Self() { return std::static_pointer_cast<EntranceLoading>(shared_from_this()); }

  Engine::Async::Task<void> loading_;
  int repairHandler_ = 0;
  int aiHelperHandler_ = 0;
};

}  // namespace T7Framework
