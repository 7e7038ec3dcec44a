#pragma once
// The launch's two-button confirm dialog, built from the component "CommonComfirm" of the
// launch UI package. One dialog exists for the process and is reused by every Open; each
// Open replaces the texts, the pages and both actions, even while the dialog is on screen,
// so what is shown always matches what the buttons do. A button first hides the dialog,
// then runs its action (none only closes).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Engine/UI/Widgets.h"
#include "Engine/UI/Window.h"

namespace T7Framework {

// The launch windows' package and the lookups they share. Art data that lacks a part the
// code needs is reported by name rather than left as a null to trip over later.
namespace LaunchUI {
inline constexpr const char* kPackagePath = "Loading/ui/EntranceLoading";
inline constexpr const char* kPackageName = "EntranceLoading";

// Adds the launch package (once per process; later calls find it).
void AddPackage();
// Builds component `item` of the launch package as the window's full-screen content.
Engine::UI::UIComponent* CreateContent(Engine::UI::Window& window, const std::string& item);
Engine::UI::Controller* RequireController(Engine::UI::UIComponent* parent, const std::string& name);
[[noreturn]] void MissingPart(const Engine::UI::UIComponent* parent, const std::string& path, const char* kind);

template <class T>
T* Child(Engine::UI::UIComponent* parent, const std::string& path, const char* kind) {
  auto* t = dynamic_cast<T*>(parent->GetChildByPath(path));
  if (!t) MissingPart(parent, path, kind);
  return t;
}
}  // namespace LaunchUI

class CommonComfirm : public Engine::UI::Window {
 public:
  using Action = std::function<void()>;

  static inline std::shared_ptr<CommonComfirm> instance;

  // Empty captions mean the language's "Common_Btn_Cancel" and "Common_Btn_Confirm".
  // Throws when the UI package is missing or lacks the dialog's parts, or for a page number
  // the dialog's controllers do not have.
  static void Open(const std::string& _title, const std::string& _content, std::int32_t _sizeCtrl,
                   std::int32_t _btnNum, Action _leftEvent, Action _rightEvent, const std::string& leftBtnText = {},
                   const std::string& rightBtnText = {});
  // Plays the hide animation when the dialog is on screen; nothing otherwise.
  static void Close();

  CommonComfirm();

  Engine::UI::Button* btnLeft = nullptr;
  Engine::UI::Button* btnRight = nullptr;
  Engine::UI::TextField* txtContent = nullptr;
  Engine::UI::Label* labelTitle = nullptr;
  Engine::UI::Controller* sizeCtrl = nullptr;
  Engine::UI::Controller* btnNumCtrl = nullptr;
  Engine::UI::Controller* maskClickCtrl = nullptr;

  Action leftEvent, rightEvent;
  std::string titleStr, contentStr;
  std::string leftBtnText, rightBtnText;
  std::int32_t sizeCtrlVal = 0, btnNumCtrlVal = 0;

 protected:
  void OnInit() override;
  void OnShown() override;
  void OnHide() override;

 private:
  void Refresh();
  void Press(const Action& action);
};

}  // namespace T7Framework
