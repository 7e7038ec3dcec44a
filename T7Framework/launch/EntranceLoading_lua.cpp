// The launch window as the scripts see it: T7Framework.EntranceLoading. The scripts close
// it once their first screen is up, move its bar, and re-run the bundle update in game.
#include "Engine/Lua/Class.h"
#include "T7Framework/launch/EntranceLoading.h"

namespace T7Framework {
namespace {

// Exposes the launch window to Lua as T7Framework.EntranceLoading: static calls to open and close
// it, methods on the window object, and flags given only a getter. Scripts start from `instance`,
// which is looked up on every access, so a check for nil is needed after Close. The flags are
// likewise read from the window at the moment of access, so a script polls them to follow the
// download or the server directory fetch. Open without an argument shows the window and leaves the
// launch sequence alone.
void BindEntranceLoading(lua_State* L) {
  Engine::Lua::Class<EntranceLoading>(L, "T7Framework.EntranceLoading")
      .Static("Open", [](std::optional<bool> doLoadingStep) { EntranceLoading::Open(doLoadingStep.value_or(false)); },
          "(doLoadingStep?) -- shows the launch window; with true the launch sequence starts")
      .Static("OpenForHotfix", &EntranceLoading::OpenForHotfix,
          "tears down bundles, UI packages and language tables and runs the bundle stage again")
      .Static("Close", &EntranceLoading::Close,
          "hides the launch window, playing its hide animation when it is on screen, and disposes it once hidden; "
          "`instance` is nil at once")
      .StaticProperty("instance", [] { return EntranceLoading::instance; }, "the window, or nil")
      .Method("SetProgress",
              [](EntranceLoading& w, std::int32_t value, std::optional<float> duration) {
                // A missing duration counts as 0: SetProgress(50) jumps to 50 %.
                w.SetProgress(value, duration.value_or(0.0f));
              }, "(value, duration?) -- bar to value % over duration seconds (at once for 0)")
      .Method("ShowLangDiff", &EntranceLoading::ShowLangDiff, "the language-dependent look")
      .Method("StopRandomTips", &EntranceLoading::StopRandomTips, "stops changing the tips and hides the tip text")
      .Property("isDoingHotfix", [](EntranceLoading& w) { return w.isDoingHotfix; }, "a bundle download runs")
      .Property("mQueryPHPServerInfoOk", [](EntranceLoading& w) { return w.mQueryPHPServerInfoOk; }, "it succeeded")
      .Property("mPHPServerInfoDone", [](EntranceLoading& w) { return w.mPHPServerInfoDone; },
          "the server directory fetch has finished");
}

// Constructed during static initialisation, which hands the bind function to the binding layer.
const Engine::Lua::AutoBind g_bind("EntranceLoading", &BindEntranceLoading);

}  // namespace
}  // namespace T7Framework
