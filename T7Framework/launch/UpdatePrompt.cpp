/*
 * Runs a single update prompt held in a static pointer. Open creates it if none is held, stores
 * the mode and the callback, and shows it; OnInit builds the widgets and OnShown fills in the
 * notice text. The later button reports through the callback and closes the prompt, while the
 * store button opens the link and leaves the prompt up.
 */
#include "T7Framework/launch/UpdatePrompt.h"

#include "Engine/Core/ProcessState.h"
#include "Engine/Core/Application.h"
#include "T7Framework/ForScreen/Language.h"
#include "T7Framework/Network/PHP/PHP_ClientConfig.h"
#include "T7Framework/Network/PHP/PHP_NoticeVersion.h"
#include "T7Framework/launch/ConfirmDialog.h"

namespace T7Framework {

using ForScreen::Language;
using Network::PHP::PHP_ClientConfig;
using Network::PHP::PHP_NoticeVersion;

RecommendedUpdate::RecommendedUpdate() {
  name = "RecommendedUpdate";
  LaunchUI::AddPackage();
}

void RecommendedUpdate::Open(bool _canClose, CloseHandler _onClose) {
  if (!instance) instance = std::make_shared<RecommendedUpdate>();
  // Set ahead of Show because OnInit reads canClose to choose between the two layouts.
  instance->canClose = _canClose;
  instance->onClose = std::move(_onClose);
  instance->Show();
}

void RecommendedUpdate::Close() {
  // Moving the pointer out leaves instance null before the window is taken down, so a nested Close
  // returns at the null check. The local pointer keeps the window alive until Dispose has
  // returned.
  auto prompt = std::move(instance);
  if (!prompt) return;
  prompt->HideImmediately();
  prompt->Dispose();
}

void RecommendedUpdate::OnInit() {
  auto* content = LaunchUI::CreateContent(*this, "RecommendedUpdate");
  btnLater = LaunchUI::Child<Engine::UI::Label>(content, "btnLater", "label");
  btnGoto = LaunchUI::Child<Engine::UI::Label>(content, "btnGoto", "label");
  txtCloseTip = LaunchUI::Child<Engine::UI::TextField>(content, "txtCloseTip", "text field");
  ctrlType = LaunchUI::RequireController(content, "ctrType");
  labTitle = LaunchUI::Child<Engine::UI::RichTextField>(content, "titleText", "rich text field");
  txtContent = LaunchUI::Child<Engine::UI::TextField>(content, "content.txtContent", "text field");
  txtTips = LaunchUI::Child<Engine::UI::RichTextField>(content, "txtTips", "rich text field");

  // Page 1 of the controller goes with a prompt that can be put off, page 0 with a forced one,
  // which gets neither the later handler nor the closing tip.
  if (canClose) {
    laterHandler_ = btnLater->onClick.Add([this] { OnLater(); });
    ctrlType->SetSelectedIndex(1);
    txtCloseTip->SetText(Language::Get("Txt_Tips_J"));
  } else {
    ctrlType->SetSelectedIndex(0);
  }
  btnLater->SetTitle(Language::Get("Notice_Title_Btn4"));
  txtTips->SetText(Language::Get("Notice_Title_Updatereward"));
  btnGoto->SetTitle(Language::Get("Notice_Title_Btn3"));
  labTitle->SetText(Language::Get("Notice_Title_tipsUpdate"));
}

void RecommendedUpdate::OnShown() {
  gotoHandler_ = btnGoto->onClick.Add([this] { OnGoto(); });
  txtContent->SetText(PHP_NoticeVersion::Content);
}

void RecommendedUpdate::OnHide() {
  btnLater->onClick.Remove(laterHandler_);
  btnGoto->onClick.Remove(gotoHandler_);
}

void RecommendedUpdate::OnGoto() { Engine::Application::OpenURL(PHP_ClientConfig::Get("newClientUpdateUrl")); }

void RecommendedUpdate::OnLater() {
  if (!canClose) return;
  // Close drops the prompt; keep it until this handler has finished with its members.
  auto self = instance;
  // The callback runs before Close, while instance still holds the prompt.
  if (onClose) onClose(false);
  Close();
}

namespace {
// Drops the held prompt at the launch reset, so the next Open builds a new one.
const Engine::ProcessStateReset g_reset{"RecommendedUpdate", Engine::ResetStage::Launch,
                                        [] { RecommendedUpdate::instance.reset(); }};
}  // namespace

}  // namespace T7Framework
