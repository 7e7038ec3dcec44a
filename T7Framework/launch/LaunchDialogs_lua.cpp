// The launch dialogs as the scripts see them: T7Framework.CommonComfirm and
// T7Framework.RecommendedUpdate, statics only.
#include "Engine/Core/Log.h"
#include "Engine/Lua/Class.h"
#include "T7Framework/launch/ConfirmDialog.h"
#include "T7Framework/launch/UpdatePrompt.h"

namespace T7Framework {
namespace {

// A script action runs from a button press, where no script is there to catch its error:
// it goes to the engine log instead of unwinding through the UI.
template <class... A>
std::function<void(A...)> Reported(std::function<void(A...)> fn) {
  if (!fn) return {};
  return [fn = std::move(fn)](A... a) {
    try {
      fn(a...);
    } catch (const Engine::Lua::ScriptError& e) {
      Engine::Debug::LogException(e.what(), e.traceback());
    }
  };
}

void BindDialogs(lua_State* L) {
  using Engine::Lua::StaticClass;
  StaticClass(L, "T7Framework.CommonComfirm")
      .Static("Open",
              [](std::string title, std::string content, std::int32_t sizeCtrl, std::int32_t btnNum,
                 std::function<void()> left, std::function<void()> right, std::optional<std::string> leftText,
                 std::optional<std::string> rightText) {
                CommonComfirm::Open(title, content, sizeCtrl, btnNum, Reported(std::move(left)),
                                    Reported(std::move(right)), leftText.value_or(""), rightText.value_or(""));
              },
          "(title, content, sizePage, buttonPage, left, right, leftText?, rightText?) -- `left`/`right`: functions "
          "or nil; an error in one is logged, not raised")
      .Static("Close", &CommonComfirm::Close, "hides the dialog if it is on screen");
  StaticClass(L, "T7Framework.RecommendedUpdate")
      .Static("Open",
              [](bool canClose, std::function<void(bool)> onClose) {
                RecommendedUpdate::Open(canClose, Reported(std::move(onClose)));
              }, "(canClose, onClose) -- `onClose(false)` when the user picks \"later\"")
      .Static("Close", &RecommendedUpdate::Close, "hides and disposes of the prompt if it is open");
}

const Engine::Lua::AutoBind g_bind("LaunchDialogs", &BindDialogs);

}  // namespace
}  // namespace T7Framework
