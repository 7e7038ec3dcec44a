/*
 * Shows the launch's loading window with its progress bar, tips, effects, and repair and help
 * buttons. Open shows the shared instance and can start DoLoadingStep; OpenForHotfix first tears
 * down sound, UI packages, language data and bundles, then starts that routine again. OnInit finds
 * the widgets and Dispose sets their pointers back to null, which is why methods that may run late
 * test them first. Close detaches the instance at once but disposes of the window only when it is
 * no longer showing. Longer work runs as coroutines that hold the window themselves, while click
 * handlers hold it weakly.
 */
#include "T7Framework/launch/EntranceLoading.h"

#include "Engine/Core/ProcessState.h"
#include "Engine/Async/Scheduler.h"
#include "Engine/Core/Application.h"
#include "Engine/Core/Resources.h"
#include "Engine/Core/Scene.h"
#include "Engine/Storage/Settings.h"
#include "Engine/UI/Package.h"
#include "T7Framework/Asset/AssetVersionManager.h"
#include "T7Framework/Asset/Assets.h"
#include "T7Framework/ForScreen/Language.h"
#include "T7Framework/ForScreen/T7ScreenUtility.h"
#include "T7Framework/launch/ConfirmDialog.h"
#include "T7Framework/Config/GameConfig.h"
#include "T7Framework/Config/SDKTool.h"
#include "ZQSDK_Package/ZQSDK_ComponentLibs.h"
#include "audio/SoundAgent.h"

namespace T7Framework {

using ForScreen::Language;

EntranceLoading::EntranceLoading() {
  name = "EntranceLoading";
  LaunchUI::AddPackage();
}

void EntranceLoading::Open(bool _doLoadingStep) {
  if (!instance) instance = std::make_shared<EntranceLoading>();
  instance->Show();
  if (_doLoadingStep) instance->StartLoading();
}

void EntranceLoading::StartLoading() {
  // The task is stored before it is handed to Forget, which gets it together with a label naming
  // the routine.
  loading_ = DoLoadingStep();
  Engine::Async::Forget(loading_, "EntranceLoading.DoLoadingStep");
}

void EntranceLoading::OpenForHotfix() {
  // Existing() is tested for null, so a sound agent is disposed of only if there is one.
  if (auto* agent = Audio::SoundAgent::Existing()) agent->Dispose();
  Engine::UI::Package::RemoveAllPackages();
  Language::UnInit();
  ForScreen::T7ScreenUtility::UnInit();
  Asset::Assets::Instance().UnloadAllBundles(true);
  if (!instance) instance = std::make_shared<EntranceLoading>();
  // Set before StartLoading, so the start step is in place when the routine is created.
  instance->mStartStep = "hotfix";
  instance->Show();
  instance->StartLoading();
}

namespace {
// A closed window plays its hide animation before it goes; a later Open makes a new one.
Engine::Async::Task<void> DisposeWhenHidden(std::shared_ptr<EntranceLoading> w) {
  // Kept in a variable: as a temporary of the co_await, GCC 12 frees its captures twice.
  Engine::Async::WaitUntil hidden{[w] { return !w->isShowing(); }};
  try {
    // w is a parameter of the coroutine, so the window lives through the wait although the shared
    // instance no longer refers to it.
    co_await hidden;
  } catch (const Engine::Async::Cancelled&) {
    // The process state is being reset: the window goes now.
  }
  w->Dispose();
}
}  // namespace

void EntranceLoading::Close() {
  if (!instance) return;
  // The local reference keeps the window alive while the shared one is cleared. Clearing it first
  // means that an Open during the hide animation builds a new window and does not revive this one.
  auto w = instance;
  instance.reset();
  if (!w->isShowing()) {
    w->Dispose();
    return;
  }
  w->Hide();
  // Hide may finish at once, with no animation to wait for; then the window is disposed of here
  // and no routine is started.
  if (!w->isShowing()) {
    w->Dispose();
    return;
  }
  Engine::Async::Forget(DisposeWhenHidden(std::move(w)), "EntranceLoading.Close");
}

void EntranceLoading::Dispose() {
  // The buttons are null if OnInit never got as far as finding them, or if Dispose has already
  // run, so a second call skips this step.
  if (btnRepair) btnRepair->onClick.Remove(repairHandler_);
  if (btnAiHelper) btnAiHelper->onClick.Remove(aiHelperHandler_);
  doRandomTips = false;
  progressBar = nullptr;
  sfx29011 = sfx29012 = nullptr;
  btnRepair = btnAiHelper = nullptr;
  progressTxt = tipsTxt = nullptr;
  n11 = nullptr;
  langCtrl = nullptr;
  // Comes last, since the lines above still use the buttons to take their handlers off.
  Window::Dispose();
}

void EntranceLoading::OnInit() {
  auto* content = LaunchUI::CreateContent(*this, "EntranceLoading");
  progressBar = LaunchUI::Child<Engine::UI::ProgressBar>(content, "processBar", "progress bar");
  sfx29011 = LaunchUI::Child<Engine::UI::Graph>(content, "sfx29011", "graph holder");
  sfx29012 = LaunchUI::Child<Engine::UI::Graph>(content, "sfx29012", "graph holder");
  btnRepair = LaunchUI::Child<Engine::UI::Button>(content, "btnRepair", "button");
  btnAiHelper = LaunchUI::Child<Engine::UI::Button>(content, "btnAiHelper", "button");
  progressTxt = LaunchUI::Child<Engine::UI::TextField>(content, "progressTxt", "text field");
  tipsTxt = LaunchUI::Child<Engine::UI::TextField>(content, "tipsTxt", "text field");
  n11 = LaunchUI::Child<Engine::UI::UIObject>(content, "n11", "object");
  langCtrl = LaunchUI::RequireController(content, "langCtrl");

  PlaceEffect(sfx29012, "Loading/effect/9012");
  // The handlers hold the window weakly: a disposed window is not kept alive by its own
  // buttons.
  std::weak_ptr<EntranceLoading> weak = Self();
  // The returned handle is kept because OnHide and Dispose remove exactly this handler by it.
  repairHandler_ = btnRepair->onClick.Add([weak] {
    if (auto w = weak.lock()) w->BtnRepairOnClick();
  });
  aiHelperHandler_ = btnAiHelper->onClick.Add([weak] {
    if (auto w = weak.lock()) w->BtnAiHelperOnClick();
  });
  // The package's captions stay until ShowLangDiff puts the player's language on them (on
  // phones, once the device language is known); blanking them would leave two empty boxes.
  n11->SetVisible(false);
  progressTxt->SetVisible(false);
}

void EntranceLoading::OnHide() {
  if (btnRepair) btnRepair->onClick.Remove(repairHandler_);
  if (btnAiHelper) btnAiHelper->onClick.Remove(aiHelperHandler_);
  StopRandomTips();
  // A repair question still on screen would otherwise outlive the window it belongs to.
  CommonComfirm::Close();
}

void EntranceLoading::PlaceEffect(Engine::UI::Graph* holder, const std::string& path) {
  Engine::GameObject* tmpl = Engine::Resources::LoadPrefab(path);
  if (!tmpl || !holder) return;  // art that is missing leaves the holder empty
  Engine::GameObject* go = Engine::Scene::Instantiate(tmpl);
  go->SetActive(true);
  holder->SetNativeObject(std::make_shared<Engine::UI::SceneObjectWrapper>(go));
}

void EntranceLoading::SetProgress(std::int32_t _value, float _duration) {
  if (!progressBar) return;
  // A duration of 0 sets the value directly; any other duration hands the change to a tween.
  if (_duration != 0)
    progressBar->TweenValue(_value, _duration);
  else
    progressBar->SetValue(_value);
}

std::string EntranceLoading::ProgressText() const {
  // Hidden text counts as no text, so the package's placeholder caption is not returned before the
  // field is made visible.
  return progressTxt && progressTxt->visible() ? progressTxt->text() : std::string();
}

void EntranceLoading::ShowLangDiff() {
  // Does nothing before OnInit or after Dispose, when these pointers are null.
  if (!btnRepair || !btnAiHelper || !langCtrl || !n11) return;
  btnRepair->SetTitle(Language::Get("Set_Btn_Refinement"));
  btnAiHelper->SetTitle(Language::Get("Set_Btn_CustomService"));
  bool russian = Language::useLanguageType == EnumLanguage::ru;
  // Picks the effect by language, and the controller page on the next line follows the same
  // choice: Russian takes 9013 and page 1, every other language 9011 and page 0.
  PlaceEffect(sfx29011, russian ? "Loading/effect/9013" : "Loading/effect/9011");
  langCtrl->SetSelectedIndex(russian ? 1 : 0);
  n11->SetVisible(true);
}

Engine::Routine EntranceLoading::RandomTips() {
  // The routine holds the window so that its fields outlive a Close during a wait.
  auto self = Self();
  self->doRandomTips = true;
  if (self->tipsTxt) self->tipsTxt->SetVisible(true);
  int i = 1;
  // The flag is looked at only after each wait, so the routine may live up to three seconds after
  // StopRandomTips, which hides the text at once.
  while (self->doRandomTips) {
    if (self->tipsTxt) self->tipsTxt->SetText(Language::Get(Engine::CompositeFormat("TipsLogIn_{0:D2}", Engine::Args(i))));
    co_yield Engine::WaitForSeconds{3.0};
    // Cycles through 1 to 10: 9 % 10 + 1 is 10, and 10 % 10 + 1 is 1 again. With two-digit
    // formatting the keys run from TipsLogIn_01 to TipsLogIn_10.
    i = i % 10 + 1;
  }
}

void EntranceLoading::StopRandomTips() {
  doRandomTips = false;
  if (tipsTxt) tipsTxt->SetVisible(false);
}

void EntranceLoading::BtnRepairOnClick() {
  if (isDoingHotfix) return;
  std::weak_ptr<EntranceLoading> weak = Self();
  // Page 1 shows both buttons; the left one has no action and so only closes the dialog. The
  // shared dialog keeps its actions after closing, so a strong reference here would keep this
  // window alive.
  CommonComfirm::Open(Language::Get("Btn_Repair"), Language::Get("Common_Repair"), 1, 1, nullptr, [weak] {
    if (auto w = weak.lock()) Engine::Async::Forget(w->DoAssetRepair(), "EntranceLoading.DoAssetRepair");
  });
}

Engine::Async::Task<void> EntranceLoading::DoAssetRepair() {
  auto self = Self();
  co_await Asset::AssetVersionManager::Instance().AssetRepair();
  // Page 0 with no left action leaves only the right button, so the one choice offered after a
  // repair is to quit.
  CommonComfirm::Open(Language::Get("Common_Title_Tips"), Language::Get("Common_Txt_FixOK"), 1, 0, nullptr,
                      [] { Engine::Application::Quit(0); });
}

void EntranceLoading::BtnAiHelperOnClick() {
  Engine::Async::Forget(DoShowAIHelper(), "EntranceLoading.DoShowAIHelper");
}

Engine::Async::Task<void> EntranceLoading::DoShowAIHelper() {
  // Goes on only on a mobile platform, in a release build, with the helper initialised and no
  // earlier press still being handled.
  if (!Engine::Application::isMobilePlatform() || GameConfig::BuildType != EnumBuildType::Release || !isAIHelperInit ||
      btnAiHelperClickProtect)
    co_return;
  auto self = Self();
  btnAiHelperClickProtect = true;
  ZQSDK_Package::ZQSDK_AIHelp_2SDK_aihelp_setUserInfo info;
  // Sends "-1" as the server when no last server has been stored.
  info.server_id = std::to_string(Engine::Settings::GetInt("PHP.LastServerId", -1));
  info.user_name = info.user_id = SDKTool::DEVICE_ID;
  // The flag is shared with both callbacks, so it stays valid however late they arrive. Success
  // and failure both set it, so a refused user info does not stop the help screen from opening.
  auto answered = std::make_shared<bool>(false);
  const Engine::Async::WaitUntil untilAnswered{[answered] { return *answered; }};
  ZQSDK_Package::ZQSDK_AIHelpLib::aihelp_setUserInfo(
      info, [answered](const std::string&) { *answered = true; },
      [answered](std::int32_t, const std::string&) { *answered = true; });
  co_await untilAnswered;
  ZQSDK_Package::ZQSDK_AIHelp_2SDK_aihelp_showRPA screen;
  screen.entranceId = "E001";
  ZQSDK_Package::ZQSDK_AIHelpLib::aihelp_showRPA(screen, nullptr, nullptr);
  // Ends the click protection set above; until then a further press returns at the first check.
  btnAiHelperClickProtect = false;
}

namespace {
// Registers a callback that drops the shared window in the launch stage of a reset; a routine
// still holding the window keeps it until that routine ends.
const Engine::ProcessStateReset g_reset{"EntranceLoading", Engine::ResetStage::Launch,
                                        [] { EntranceLoading::instance.reset(); }};
}  // namespace

}  // namespace T7Framework
