// The settings store as Engine.Settings: the scripts keep their own keys here
// ("PHP.LastArea", "PHP.LastServerId").
#include "Engine/Lua/Class.h"
#include "Engine/Storage/Settings.h"

namespace Engine {
namespace {

// The getters are wrapped because a pointer to a C++ function does not carry its default
// arguments; the optional parameter supplies "", 0 or 0.0 instead. The setters take every
// argument, so they are bound directly.
void BindSettings(lua_State* L) {
  // The kind follows the setter called, not the look of the number: after SetInt with 3, GetFloat
  // on that key gives its default and HasKey is still true.
  Lua::StaticClass(L, "Engine.Settings")
      .Static("GetString", [](const std::string& k, std::optional<std::string> d) { return Settings::GetString(k, d.value_or("")); },
          "(key, default?) -- the stored text, or default (\"\") when the key has none")
      .Static("SetString", &Settings::SetString, "(key, value) -- stores the text (written at once)")
      .Static("GetInt", [](const std::string& k, std::optional<int> d) { return Settings::GetInt(k, d.value_or(0)); },
          "(key, default?) -- the stored integer, or default (0)")
      .Static("SetInt", &Settings::SetInt, "(key, value) -- stores the integer (written at once)")
      .Static("GetFloat", [](const std::string& k, std::optional<float> d) { return Settings::GetFloat(k, d.value_or(0.0f)); },
          "(key, default?) -- the stored number, or default (0)")
      .Static("SetFloat", &Settings::SetFloat, "(key, value) -- stores the number (written at once)")
      .Static("HasKey", &Settings::HasKey, "(key) -- whether a value is stored under the key")
      .Static("DeleteKey", &Settings::DeleteKey, "(key) -- removes the key's value")
      .Static("DeleteAll", &Settings::DeleteAll, "removes every key")
      .Static("Save", &Settings::Save, "does nothing more: every change is already written");
}

// Constructed during static initialisation, which hands BindSettings over by pointer; nothing here
// calls it directly.
const Lua::AutoBind g_bind("Engine.Settings", &BindSettings);

}  // namespace
}  // namespace Engine
