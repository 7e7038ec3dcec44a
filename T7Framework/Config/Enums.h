#pragma once
// The build configuration's enumerations. Their value names are used as text in settings
// keys, file names, table names and paths, so they are spelled exactly as stored.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace T7Framework {

enum class EnumBuildType : int { Release = 0, Debug = 1, Develop = 2 };
enum class EnumAssetLoadMode : int { LocalResources = 0, AssetBundle = 1 };
enum class EnumHotFixSource : int { Local = 0, Remote = 1 };
enum class EnumRuntimeEnvironment : int { pc = 0, android = 1, ios = 2 };
enum class EnumLanguage : int {
  NONE = 0, en = 1, zh_CN = 2, zh_TW = 3, ko = 4, ja = 5, ru = 6, ar = 7, tr = 8, de = 9,
  fr = 10, es = 11, pt = 12, it = 13, vi = 14, id = 15, pl = 16, th = 17, el = 18, fa = 19,
  hi = 20, hu = 21, ms = 22, my = 23, nl = 24, ro = 25, sv = 26, ta = 27, te = 28, tl = 29,
};

// Name tables, indexed by value (every enumeration here is dense from 0).
template <class E>
struct EnumNames;
template <>
struct EnumNames<EnumBuildType> {
  static constexpr std::string_view typeName = "EnumBuildType";
  static constexpr std::array<std::string_view, 3> names{"Release", "Debug", "Develop"};
};
template <>
struct EnumNames<EnumAssetLoadMode> {
  static constexpr std::string_view typeName = "EnumAssetLoadMode";
  static constexpr std::array<std::string_view, 2> names{"LocalResources", "AssetBundle"};
};
template <>
struct EnumNames<EnumHotFixSource> {
  static constexpr std::string_view typeName = "EnumHotFixSource";
  static constexpr std::array<std::string_view, 2> names{"Local", "Remote"};
};
template <>
struct EnumNames<EnumRuntimeEnvironment> {
  static constexpr std::string_view typeName = "EnumRuntimeEnvironment";
  static constexpr std::array<std::string_view, 3> names{"pc", "android", "ios"};
};
template <>
struct EnumNames<EnumLanguage> {
  static constexpr std::string_view typeName = "EnumLanguage";
  static constexpr std::array<std::string_view, 30> names{
      "NONE", "en", "zh_CN", "zh_TW", "ko", "ja", "ru", "ar", "tr", "de", "fr", "es", "pt", "it", "vi",
      "id",   "pl", "th",    "el",    "fa", "hi", "hu", "ms", "my", "nl", "ro", "sv", "ta", "te", "tl"};
};

// The value's name; a value outside the table gives its decimal text, as the stores that
// receive these names would show it.
template <class E>
std::string EnumName(E value) {
  auto i = static_cast<std::size_t>(static_cast<int>(value));
  if (i < EnumNames<E>::names.size()) return std::string(EnumNames<E>::names[i]);
  return std::to_string(static_cast<int>(value));
}

template <class E>
std::optional<E> ParseEnum(std::string_view name) {
  const auto& n = EnumNames<E>::names;
  for (std::size_t i = 0; i < n.size(); ++i)
    if (n[i] == name) return static_cast<E>(static_cast<int>(i));
  return std::nullopt;
}

template <class E>
bool IsDefined(int value) {
  return value >= 0 && static_cast<std::size_t>(value) < EnumNames<E>::names.size();
}

}  // namespace T7Framework
