// GameConfig and the build enumerations as the scripts see them.
#include "Engine/Lua/Class.h"
#include "T7Framework/Config/GameConfig.h"

namespace T7Framework {
namespace {

// Lists reach the scripts as arrays (nil when unset) and come back as new shared lists.
std::optional<std::vector<std::string>> ToArray(const TextList& list) {
  if (!list) return std::nullopt;
  return *list;
}
TextList FromArray(std::optional<std::vector<std::string>> v) {
  if (!v) return nullptr;
  return std::make_shared<std::vector<std::string>>(std::move(*v));
}

template <class E, std::size_t... I>
void BindEnum(lua_State* L, std::string_view name, std::index_sequence<I...>) {
  Engine::Lua::Enum<E>(L, name, {{EnumNames<E>::names[I].data(), static_cast<E>(static_cast<int>(I))}...});
}
template <class E>
void BindEnum(lua_State* L) {
  BindEnum<E>(L, "T7Framework." + std::string(EnumNames<E>::typeName),
              std::make_index_sequence<EnumNames<E>::names.size()>{});
}

void BindGameConfig(lua_State* L) {
  BindEnum<EnumBuildType>(L);
  BindEnum<EnumAssetLoadMode>(L);
  BindEnum<EnumHotFixSource>(L);
  BindEnum<EnumRuntimeEnvironment>(L);
  BindEnum<EnumLanguage>(L);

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

const Engine::Lua::AutoBind g_bind("GameConfig", &BindGameConfig);

}  // namespace
}  // namespace T7Framework
