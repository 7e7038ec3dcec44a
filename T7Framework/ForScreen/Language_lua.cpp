// The language service as the scripts see it: T7Framework.ForScreen.Language, its statics
// and its row record.
#include <lua.hpp>

#include "Engine/Lua/Class.h"
#include "T7Framework/ForScreen/Language.h"

namespace T7Framework::ForScreen {
namespace {

// The script's handler, kept so that reading the property gives back what was set.
Engine::Lua::Function g_onLanguageChange;

void BindLanguage(lua_State* L) {
  using Engine::FormatArgs;
  Engine::Lua::Class<Language>(L, "T7Framework.ForScreen.Language")
      .Constructor<>()
      .Constructor<std::string>()
      .Property("Id", &Language::Id)
      .Property("Langugae", &Language::Langugae)
      .Constant("LS_KEY_LANGUAGE_TYPE", Language::LS_KEY_LANGUAGE_TYPE)
      .StaticProperty("ActiveLanguages", &Language::ActiveLanguages)
      .StaticProperty(
          "onLanguageChange", [] { return g_onLanguageChange; },
          [](Engine::Lua::Function fn) {
            g_onLanguageChange = fn;
            if (fn.Valid())
              Language::onLanguageChange = [fn] {
                if (fn.Valid()) fn.Call();  // a handler of a disposed environment is gone
              };
            else
              Language::onLanguageChange = nullptr;
          })
      .Static("InitForLoading", &Language::InitForLoading)
      .Static("Init", &Language::Init)
      .Static("UnInit", &Language::UnInit)
      .Static("Get", [](std::string key) { return Language::Get(key); })
      // Format(key, a, b, ...) as the parameter list; FormatWithArray(key, {a, b, ...}).
      .Static("Format",
              [](lua_State* s, std::string key) {
                FormatArgs args;
                for (int i = 2; i <= lua_gettop(s); ++i) args.push_back(Engine::Lua::Get<Engine::FormatArg>(s, i));
                return Language::Format(key, args);
              })
      .Static("FormatWithArray",
              [](std::string key, std::optional<FormatArgs> args) {
                FormatArgs a = args.value_or(FormatArgs{});
                return Language::FormatWithArray(key, a);
              })
      .Static("SwitchLanguage", &Language::SwitchLanguage)
      .Static("GetLanguageTypeInt", &Language::GetLanguageTypeInt)
      .Static("GetLanguageTypeString", &Language::GetLanguageTypeString)
      .Static("RegLuaLanguage", &Language::RegLuaLanguage)
      .Static("GetQueryTableName", [](std::string code) { return Language::GetQueryTableName(code); });
}

const Engine::Lua::AutoBind g_bind("Language", &BindLanguage);

}  // namespace
}  // namespace T7Framework::ForScreen
