// The launch window as the scripts see it: T7Framework.EntranceLoading. The scripts close
// it once their first screen is up, move its bar, and re-run the bundle update in game.
#include "Engine/Lua/Class.h"
#include "T7Framework/launch/EntranceLoading.h"

namespace T7Framework {
namespace {

void BindEntranceLoading(lua_State* L) {
  Engine::Lua::Class<EntranceLoading>(L, "T7Framework.EntranceLoading")
      .Static("Open", [](std::optional<bool> doLoadingStep) { EntranceLoading::Open(doLoadingStep.value_or(false)); })
      .Static("OpenForHotfix", &EntranceLoading::OpenForHotfix)
      .Static("Close", &EntranceLoading::Close)
      .StaticProperty("instance", [] { return EntranceLoading::instance; })
      .Method("SetProgress",
              [](EntranceLoading& w, std::int32_t value, std::optional<float> duration) {
                w.SetProgress(value, duration.value_or(0.0f));
              })
      .Method("ShowLangDiff", &EntranceLoading::ShowLangDiff)
      .Method("StopRandomTips", &EntranceLoading::StopRandomTips)
      .Property("isDoingHotfix", [](EntranceLoading& w) { return w.isDoingHotfix; })
      .Property("mQueryPHPServerInfoOk", [](EntranceLoading& w) { return w.mQueryPHPServerInfoOk; })
      .Property("mPHPServerInfoDone", [](EntranceLoading& w) { return w.mPHPServerInfoDone; });
}

const Engine::Lua::AutoBind g_bind("EntranceLoading", &BindEntranceLoading);

}  // namespace
}  // namespace T7Framework
