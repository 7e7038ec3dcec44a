#pragma once
// Text lookup for everything the client shows.
//
// `Language` is a static service over one open language table (an SQLite file holding one
// table per language code, columns Id and Langugae). Before the hot update the small launch
// table packaged with the application is open (InitForLoading); afterwards the full table
// of the chosen language, which arrives inside an asset bundle (Init). Both are copied into
// the persistent data directory and opened read-only from there, because SQLite cannot open
// a database held in memory by the bundle.
//
// Lookups are cached by lower-case key until UnInit; a key the table lacks is logged once
// and then answers with itself. Format fills "{0}"-style placeholders and resolves plural
// segments "|mul[index,key(,suffix)]|" by the current language's plural rule. Texts that
// contain "[[" go through the scripts' LuaLanguage bridge on every call.
//
// `Language` is also the row record of the tables (Id, Langugae), as the scripts see it.
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/ProcessState.h"
#include "Engine/Core/FormatArg.h"
#include "T7Framework/ScriptContracts/ILuaLanguage.h"
#include "T7Framework/Config/Enums.h"

namespace T7Framework::ForScreen {

class Language {
 public:
  // ---- the row record ----
  Language() = default;
  // The key is stored lower-cased and trimmed, as lookups use it.
  explicit Language(std::string_view id);
  std::string Id;
  std::string Langugae;  // the column's own spelling

  // ---- the service ----
  static constexpr const char* LS_KEY_LANGUAGE_TYPE = "LS_KEY_LANGUAGE_TYPE";
  static constexpr std::string_view ClassifierPrefix = "|mul[";
  static constexpr std::string_view ClassifierSuffix = "]|";

  // Languages the client offers; scripts may replace the list.
  static inline std::vector<std::string> ActiveLanguages{"en", "zh-CN", "ru", "tr", "de", "fr",
                                                         "es", "pt", "it", "pl", "ro"};

  // Current language code; once a table is open, also the name of the table read.
  static inline std::string useLanguage;
  static inline EnumLanguage useLanguageType = EnumLanguage::NONE;

  using OnLanguageChange = std::function<void()>;
  // Raised after SwitchLanguage has opened the new table.
  static inline OnLanguageChange onLanguageChange;
  // Tells the customer-service component a switched language (stored code); set by the
  // launch, which owns the SDK bridge. Only called on a mobile release build.
  static inline std::function<void(const std::string&)> customerServiceLanguage;

  // The scripts' substitution object; none until RegLuaLanguage (or a test) sets it.
  static inline std::shared_ptr<ILuaLanguage> luaLanguage;

  // Opens the launch table packaged with the application.
  static void InitForLoading();
  // Opens the full table of the stored language. Throws when the language bundle that was
  // found cannot be read (the message names the bundle); no table is open then.
  static void Init();
  // Closes the table and empties the text cache.
  static void UnInit();

  // Never throws: a key without a text answers with the (lower-cased) key itself.
  static std::string Get(std::string_view key);
  // Placeholders from `parameters`; plural segments choose their word by the number in
  // the parameter they name, and a segment with a third item replaces that parameter in
  // `parameters` by its abbreviated form (1.5K). Any fault answers with `key`.
  static std::string Format(std::string_view key, Engine::FormatArgs& parameters);
  static std::string Format(std::string_view key, const Engine::FormatArgs& parameters);
  static std::string FormatWithArray(std::string_view key, Engine::FormatArgs& parameters) {
    return Format(key, parameters);
  }

  // Stores the language, opens its table and raises onLanguageChange.
  static void SwitchLanguage(const std::string& code);

  static std::int32_t GetLanguageTypeInt() { return static_cast<std::int32_t>(useLanguageType); }
  // The current code with Chinese codes hyphenated ("zh-CN").
  static std::string GetLanguageTypeString();
  // "zh-CN" -> "zh_CN", "zh-TW" -> "zh_TW"; every other code unchanged.
  static std::string GetQueryTableName(std::string_view code);

  // Binds the script table "LuaLanguage" through the installed script host and keeps it in
  // luaLanguage. Throws std::logic_error when no Lua environment runs.
  static void RegLuaLanguage();

  // ---- where the table bytes come from ----
  // The packaged launch table ("Loading/language") is the file of that path under the
  // packaged data directory, with the extension ".bytes" or without one.
  //
  // The bytes of a named asset inside the asset bundle file at `bundlePath`; throws when
  // the bundle or the asset cannot be read. Unset, the bundle is opened on its own, read
  // and let go at once (its table is copied out before SQLite opens it); tests set their
  // own to hand over table files without packing them.
  using BundleAssetReader = std::function<std::string(const std::string& bundlePath, const std::string& assetName)>;
  static inline BundleAssetReader bundleAssetReader;

  // True while a table is open.
  static bool IsOpen();

 private:
  // Back to what a fresh process has; run by Engine::ResetProcessState.
  static void ResetState();
  static const Engine::ProcessStateReset processReset_;
};

inline const Engine::ProcessStateReset Language::processReset_{
    "Language", Engine::ResetStage::Services, &Language::ResetState};

// The plural form a Russian count takes: 0 = the plain key, 1 = "#two", 2 = "#many".
int RussianPluralForm(std::int64_t n);

}  // namespace T7Framework::ForScreen
