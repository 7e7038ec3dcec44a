// The settings store as Engine.Settings: the scripts keep their own keys here
// ("PHP.LastArea", "PHP.LastServerId").
#include "Engine/Lua/Class.h"
#include "Engine/Storage/Settings.h"

namespace Engine {
namespace {

void BindSettings(lua_State* L) {
  Lua::StaticClass(L, "Engine.Settings")
      .Static("GetString", [](const std::string& k, std::optional<std::string> d) { return Settings::GetString(k, d.value_or("")); })
      .Static("SetString", &Settings::SetString)
      .Static("GetInt", [](const std::string& k, std::optional<int> d) { return Settings::GetInt(k, d.value_or(0)); })
      .Static("SetInt", &Settings::SetInt)
      .Static("GetFloat", [](const std::string& k, std::optional<float> d) { return Settings::GetFloat(k, d.value_or(0.0f)); })
      .Static("SetFloat", &Settings::SetFloat)
      .Static("HasKey", &Settings::HasKey)
      .Static("DeleteKey", &Settings::DeleteKey)
      .Static("DeleteAll", &Settings::DeleteAll)
      .Static("Save", &Settings::Save);
}

const Lua::AutoBind g_bind("Engine.Settings", &BindSettings);

}  // namespace
}  // namespace Engine
