// T7Framework.Asset.AssetHotfixManager as the scripts see it. Callbacks are Lua functions;
// UpdateLanguage returns a script task.
#include "Engine/Lua/Class.h"
#include "Engine/Lua/Tasks.h"
#include "T7Framework/Asset/AssetHotfixManager.h"

namespace T7Framework::Asset {
namespace {

void BindAssetHotfixManager(lua_State* L) {
  using H = AssetHotfixManager;
  Engine::Lua::Class<H>(L, "T7Framework.Asset.AssetHotfixManager")
      .StaticProperty("Instance", [] { return &H::Instance(); })
      .Constant("ONE_MB", H::ONE_MB)
      .Constant("CHECK_SPEED_TIME_INTERVAL", static_cast<double>(H::CHECK_SPEED_TIME_INTERVAL))
      .Property("CDNUrl", &H::CDNUrl)
      .Property("TotalSize", &H::TotalSize)
      .Property("DownloadedSize", &H::DownloadedSize)
      .Property("DownloadSpeed", [](H& h) { return h.DownloadSpeed(); })
      .Property("IsRunning", [](H& h) { return h.IsRunning(); })
      .Method("Add", &H::Add)
      .Method("AddRange", &H::AddRange)
      .Method("CalculateTotalSize", &H::CalculateTotalSize)
      .Method("Start", &H::Start)
      .Method("Reset", &H::Reset)
      .Method("IsNeedUpdateLanguage",
              [](H& h, std::optional<std::string> langType) { return h.IsNeedUpdateLanguage(langType.value_or("")); })
      .Method("UpdateLanguage", &H::UpdateLanguage);
}

const Engine::Lua::AutoBind g_bind("AssetHotfixManager", &BindAssetHotfixManager);

}  // namespace
}  // namespace T7Framework::Asset
