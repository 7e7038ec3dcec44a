/*
 * Builds and drives the shared confirm dialog, and holds the helpers that launch windows use to
 * load their package and look up its parts. Open stores the texts, pages and actions in the single
 * instance and shows it; Refresh then copies these fields to the widgets, called from OnShown or
 * directly when the window was already up. The widget pointers are filled in OnInit, so Refresh
 * must not run before it. A button press goes through Press, and OnHide takes the handlers off
 * again.
 */
#include "T7Framework/launch/ConfirmDialog.h"

#include "Engine/Core/ProcessState.h"
#include <stdexcept>

#include "Engine/UI/Package.h"
#include "T7Framework/ForScreen/Language.h"

namespace T7Framework {

using ForScreen::Language;

namespace LaunchUI {

void AddPackage() { Engine::UI::Package::AddPackage(kPackagePath); }

Engine::UI::UIComponent* CreateContent(Engine::UI::Window& window, const std::string& item) {
  auto obj = Engine::UI::Package::CreateObject(kPackageName, item);
  auto content = std::dynamic_pointer_cast<Engine::UI::UIComponent>(obj);
  // The cast yields null both when no object was created and when the item is not a component, so
  // one check covers both cases.
  if (!content)
    throw std::runtime_error(std::string("UI package ") + kPackageName + " has no component \"" + item + "\"");
  window.SetContentPane(content);
  window.MakeFullScreen();
  return content.get();
}

void MissingPart(const Engine::UI::UIComponent* parent, const std::string& path, const char* kind) {
  // The error names the package item the component was built from, or the object's own name if it
  // has no source item.
  std::string owner = parent->sourceItem() ? parent->sourceItem()->itemName : parent->name;
  throw std::runtime_error("UI component \"" + owner + "\" of package " + kPackageName + " has no " + kind + " \"" +
                           path + "\"");
}

Engine::UI::Controller* RequireController(Engine::UI::UIComponent* parent, const std::string& name) {
  auto* c = parent->GetController(name);
  if (!c) MissingPart(parent, name, "controller");
  return c;
}

}  // namespace LaunchUI

CommonComfirm::CommonComfirm() {
  name = "CommonComfirm";
  LaunchUI::AddPackage();
}

void CommonComfirm::Open(const std::string& _title, const std::string& _content, std::int32_t _sizeCtrl,
                         std::int32_t _btnNum, Action _leftEvent, Action _rightEvent, const std::string& leftBtnText,
                         const std::string& rightBtnText) {
  if (!instance) instance = std::make_shared<CommonComfirm>();
  auto& d = *instance;
  d.titleStr = _title;
  d.contentStr = _content;
  d.sizeCtrlVal = _sizeCtrl;
  d.btnNumCtrlVal = _btnNum;
  d.leftEvent = std::move(_leftEvent);
  d.rightEvent = std::move(_rightEvent);
  d.leftBtnText = leftBtnText;
  d.rightBtnText = rightBtnText;
  // On screen already (or fading out): the window hears no new show, so the new texts and
  // actions go up here.
  bool wasShowing = d.isShowing();
  // wasShowing has to be read before this call, because afterwards it could no longer tell a new
  // show from a repeated one.
  d.Show();
  if (wasShowing) d.Refresh();
}

void CommonComfirm::Close() {
  if (instance && instance->isShowing()) instance->Hide();
}

void CommonComfirm::OnInit() {
  auto* content = LaunchUI::CreateContent(*this, "CommonComfirm");
  btnLeft = LaunchUI::Child<Engine::UI::Button>(content, "btnConfirm1", "button");
  btnRight = LaunchUI::Child<Engine::UI::Button>(content, "btnConfirm2", "button");
  txtContent = LaunchUI::Child<Engine::UI::TextField>(content, "txtContent", "text field");
  labelTitle = LaunchUI::Child<Engine::UI::Label>(content, "txtTitle", "label");
  sizeCtrl = LaunchUI::RequireController(content, "sizeCtrl");
  btnNumCtrl = LaunchUI::RequireController(content, "btnNum");
  maskClickCtrl = LaunchUI::RequireController(content, "maskClick");
  maskClickCtrl->SetSelectedIndex(1);
}

void CommonComfirm::OnShown() { Refresh(); }

// Runs again for each Open, so the old click handlers go first; otherwise one press would run
// several of them. A left action forces page 1 of "btnNum" if that page exists; with no left
// action the caller's number is used as given.
void CommonComfirm::Refresh() {
  btnLeft->onClick.Clear();
  btnRight->onClick.Clear();
  txtContent->SetText(contentStr);
  labelTitle->SetTitle(titleStr);
  sizeCtrl->SetSelectedIndex(sizeCtrlVal);
  // Page 1 of "btnNum" shows both buttons, page 0 only the right one. A caller that gives
  // a left action needs its button: without it the choice could never be declined.
  btnNumCtrl->SetSelectedIndex(leftEvent && btnNumCtrl->pageCount() > 1 ? 1 : btnNumCtrlVal);
  btnLeft->SetTitle(leftBtnText.empty() ? Language::Get("Common_Btn_Cancel") : leftBtnText);
  btnRight->SetTitle(rightBtnText.empty() ? Language::Get("Common_Btn_Confirm") : rightBtnText);
  // The handler reads the member when pressed, so it runs the action stored by the latest Open.
  btnLeft->onClick.Add([this] { Press(leftEvent); });
  btnRight->onClick.Add([this] { Press(rightEvent); });
}

void CommonComfirm::OnHide() {
  btnLeft->onClick.Clear();
  btnRight->onClick.Clear();
}

void CommonComfirm::Press(const Action& action) {
  // The action may open the dialog again, which replaces it: run a copy.
  Action run = action;
  // Hiding comes before the action, so a dialog that the action opens is not hidden by this press.
  if (isShowing()) Hide();
  if (run) run();
}

namespace {
// Registers a callback that drops the shared dialog, after which the next Open builds a new one.
const Engine::ProcessStateReset g_reset{"CommonComfirm", Engine::ResetStage::Launch,
                                        [] { CommonComfirm::instance.reset(); }};
}  // namespace

}  // namespace T7Framework
