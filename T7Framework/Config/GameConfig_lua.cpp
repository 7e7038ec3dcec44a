// GameConfig and the build enumerations as the scripts see them.
#include <array>
#include <string>
#include <vector>

#include "Engine/Lua/Class.h"
#include "T7Framework/Config/GameConfig.h"

namespace T7Framework {
namespace {

// Lists reach the scripts as arrays (nil when unset) and come back as new shared lists.
std::optional<std::vector<std::string>> ToArray(const TextList& list) {
  // Unset and empty stay distinct: a null list gives nil, an empty one gives an empty array.
  if (!list) return std::nullopt;
  // A copy goes out, so a script that edits the array it received must assign it back to change
  // GameConfig.
  return *list;
}
// The setter replaces the pointer and leaves the old list alone, since the configuration it came
// from may still share it. Assigning nil unsets the list.
TextList FromArray(std::optional<std::vector<std::string>> v) {
  if (!v) return nullptr;
  return std::make_shared<std::vector<std::string>>(std::move(*v));
}

// One page entry per value, in value order.
template <class E>
void BindEnum(lua_State* L, const std::array<const char*, EnumNames<E>::names.size()>& meanings) {
  // Position ties the parts together: index i supplies the name, the value and the meaning, so the
  // texts must follow the enumeration's order. For EnumBuildType, i = 2 gives "Develop", value 2
  // and the third text. Too many texts do not compile, but too few leave null pointers at the end.
  std::vector<Engine::Lua::EnumValue<E>> values;
  // data() drops the length, which is fine only because each name views a whole string literal and
  // so ends in a zero.
  for (std::size_t i = 0; i < meanings.size(); ++i)
    values.emplace_back(EnumNames<E>::names[i].data(), static_cast<E>(static_cast<int>(i)), meanings[i]);
  Engine::Lua::Enum<E>(L, "T7Framework." + std::string(EnumNames<E>::typeName), values);
}

// Registers the enumerations, then GameConfig itself. Plain fields are bound by address, so
// scripts and C++ work on the same variables; the shared lists need a getter and setter pair to
// convert them.
void BindGameConfig(lua_State* L) {
  BindEnum<EnumBuildType>(L, {"a store build: on a phone the launch starts the SDK and traces are sent",
                              "a debug build: the launch skips the SDK, no traces are sent",
                              "a development build, as Debug"});
  BindEnum<EnumAssetLoadMode>(L, {"assets from the packaged resources; no bundle or language downloads",
                                  "assets from bundles, updated from the update host"});
  BindEnum<EnumHotFixSource>(L, {"kept for the scripts; the shell does not read it",
                                 "kept for the scripts; the shell does not read it"});
  BindEnum<EnumRuntimeEnvironment>(L, {"desktop", "Android phone", "iOS phone"});
  {
    // The value names are the language codes settings keys and file names are spelled with.
    const auto& names = EnumNames<EnumLanguage>::names;
    // Owns the characters that `meanings` points to, so it has to live until BindEnum returns.
    std::vector<std::string> texts;
    // Index 0 is NONE, which is no language code and gets its own text; index 2 gives the text
    // with "zh_CN" in it.
    for (std::size_t i = 0; i < names.size(); ++i)
      texts.push_back(i == 0 ? "no language chosen yet"
                             : "the language coded \"" + std::string(names[i]) + "\" in settings and file names");
    std::array<const char*, EnumNames<EnumLanguage>::names.size()> meanings{};
    // Pointers are taken in a second pass, after the last push_back: a growing vector moves its
    // strings, which could leave earlier c_str pointers dangling.
    for (std::size_t i = 0; i < names.size(); ++i) meanings[i] = texts[i].c_str();
    BindEnum<EnumLanguage>(L, meanings);
  }

  // Scripts see only the fields listed here, so a new GameConfig field stays hidden from them
  // until it is added.
  Engine::Lua::StaticClass(L, "T7Framework.GameConfig")
      .StaticProperty("DefaultLanguage", &GameConfig::DefaultLanguage,
          "the language before the player picks one, from entrance.json")
      .StaticProperty("DefaultVoiceLanguage", &GameConfig::DefaultVoiceLanguage,
          "the voice language before the player picks one, from entrance.json")
      .StaticProperty("ChannelId", &GameConfig::ChannelId,
          "the distribution channel, from entrance.json; part of the client configuration's CDN path")
      .StaticProperty("GameId", &GameConfig::GameId, "from entrance.json")
      .StaticProperty("Version", &GameConfig::Version, "the configured version text, from entrance.json")
      .StaticProperty("BuildType", &GameConfig::BuildType,
          "from entrance.json; step traces go to the SDK only in release builds on phones")
      .StaticProperty("RuntimeEnvironment", &GameConfig::RuntimeEnvironment, "from entrance.json")
      .StaticProperty("AssetLoadMode", &GameConfig::AssetLoadMode, "bundles or loose local files, from entrance.json")
      .StaticProperty(
          "PHPUrls", [] { return ToArray(GameConfig::PHPUrls); },
          [](std::optional<std::vector<std::string>> v) { GameConfig::PHPUrls = FromArray(std::move(v)); },
          "the web-service front ends (host[:port], no scheme) the directory documents come from; from entrance.json")
      .StaticProperty(
          "Ports", [] { return ToArray(GameConfig::Ports); },
          [](std::optional<std::vector<std::string>> v) { GameConfig::Ports = FromArray(std::move(v)); },
          "set by scripts only")
      .StaticProperty(
          "APIUrls", [] { return ToArray(GameConfig::APIUrls); },
          [](std::optional<std::vector<std::string>> v) { GameConfig::APIUrls = FromArray(std::move(v)); },
          "the API hosts (the first is the API base), from entrance.json");
}

// Registers the binder during static initialisation. BindGameConfig is local to this file and has
// no other caller, so the bindings depend on this object.
const Engine::Lua::AutoBind g_bind("GameConfig", &BindGameConfig);

}  // namespace
}  // namespace T7Framework
