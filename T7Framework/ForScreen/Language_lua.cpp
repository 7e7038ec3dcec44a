// The language service as the scripts see it: T7Framework.ForScreen.Language, its statics
// and its row record.
#include <lua.hpp>

#include "Engine/Lua/Class.h"
#include "T7Framework/ForScreen/Language.h"

namespace T7Framework::ForScreen {
namespace {

// The script's handler, kept so that reading the property gives back what was set.
Engine::Lua::Function g_onLanguageChange;

// Get and GetQueryTableName are wrapped in lambdas that take an owned std::string, so the
// characters behind the string_view they pass on stay valid for the whole call. Format and
// FormatWithArray are wrapped to turn script arguments into a FormatArgs list first.
void BindLanguage(lua_State* L) {
  using Engine::FormatArgs;
  Engine::Lua::Class<Language>(L, "T7Framework.ForScreen.Language")
      .Constructor<>("an empty row record")
      .Constructor<std::string>("(id) -- a row record; the id is stored lower-cased and trimmed")
      .Property("Id", &Language::Id, "the row's key")
      .Property("Langugae", &Language::Langugae, "the row's text (the column's own spelling)")
      .Constant("LS_KEY_LANGUAGE_TYPE", Language::LS_KEY_LANGUAGE_TYPE, "\"LS_KEY_LANGUAGE_TYPE\"")
      .StaticProperty("ActiveLanguages", &Language::ActiveLanguages, "a table copy of the offered language codes")
      .StaticProperty(
          "onLanguageChange", [] { return g_onLanguageChange; },
          [](Engine::Lua::Function fn) {
            // Kept apart from the native callback, because a std::function cannot be turned back
            // into the script function that the getter has to return. A callback assigned from C++
            // therefore does not show up in this property.
            g_onLanguageChange = fn;
            // An invalid function, as left by assigning nil, clears the native callback instead of
            // wrapping a handler that could not run.
            if (fn.Valid())
              Language::onLanguageChange = [fn] {
                if (fn.Valid()) fn.Call();  // a handler of a disposed environment is gone
              };
            else
              Language::onLanguageChange = nullptr;
          }, "a function called after `SwitchLanguage` (nil: none)")
      .Static("InitForLoading", &Language::InitForLoading, "opens the launch table packaged with the application")
      .Static("Init", &Language::Init,
          "opens the full table of the stored language; an error naming the bundle when it cannot be read")
      .Static("UnInit", &Language::UnInit, "closes the table and empties the text cache")
      .Static("Get", [](std::string key) { return Language::Get(key); },
          "(key) -- the text; the lower-cased key when there is none")
      // Format(key, a, b, ...) as the parameter list; FormatWithArray(key, {a, b, ...}).
      .Static("Format",
              [](lua_State* s, std::string key) {
                // A local, non-const list selects the Format overload that may overwrite a
                // parameter with its abbreviated form; the change ends with this call.
                FormatArgs args;
                // Stack index 1 holds the key, so parameters start at 2: Format("k", 5, "x") makes
                // args[0] = 5 for {0} and args[1] = "x" for {1}.
                for (int i = 2; i <= lua_gettop(s); ++i) args.push_back(Engine::Lua::Get<Engine::FormatArg>(s, i));
                return Language::Format(key, args);
              }, "(key, a, b, ...) -- placeholders and plural segments from the arguments; the key on any fault")
      .Static("FormatWithArray",
              [](std::string key, std::optional<FormatArgs> args) {
                // A missing table counts as an empty list. Abbreviated numbers are written into
                // this copy.
                FormatArgs a = args.value_or(FormatArgs{});
                return Language::FormatWithArray(key, a);
              }, "(key, {a, b, ...}) -- the same with a table of parameters")
      .Static("SwitchLanguage", &Language::SwitchLanguage,
          "(code) -- stores the code, opens its table, calls `onLanguageChange`; when the table cannot be opened: "
          "an error, and the stored language stays as it was")
      .Static("GetLanguageTypeInt", &Language::GetLanguageTypeInt, "the current language as a number")
      .Static("GetLanguageTypeString", &Language::GetLanguageTypeString,
          "the current language code, Chinese codes hyphenated (\"zh-CN\")")
      .Static("RegLuaLanguage", &Language::RegLuaLanguage,
          "binds the global table `LuaLanguage` (its `Replace(self, text)` fills \"[[\" markers)")
      .Static("GetQueryTableName", [](std::string code) { return Language::GetQueryTableName(code); },
          "(code) -- \"zh-CN\" → \"zh_CN\", \"zh-TW\" → \"zh_TW\"");
}

// BindLanguage is private to this file, so this object, built during static initialisation, is the
// one way the script layer gets to it.
const Engine::Lua::AutoBind g_bind("Language", &BindLanguage);

}  // namespace
}  // namespace T7Framework::ForScreen
