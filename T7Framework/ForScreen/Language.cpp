/*
 * Serves texts by key from an SQLite table for the current language, and Format fills in
 * parameters and plural words. InitForLoading opens the launch table and Init the full one; both
 * choose the language, write a copy of the table to persistent storage, open it read-only and
 * check it. Get runs Init itself when no connection is open, then answers from a cache that is
 * emptied whenever a language is chosen. Connection and caches sit in one process-wide state
 * without a lock, so calls must not overlap between threads.
 */
#include "T7Framework/ForScreen/Language.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "Engine/Bundle/AssetBundle.h"
#include "Engine/Core/Application.h"
#include "Engine/Core/Ascii.h"
#include "Engine/Core/Log.h"
#include "Engine/Storage/Settings.h"
#include "T7Framework/Utils/FileIO.h"
#include "T7Framework/Utils/FileUtility.h"
#include "T7Framework/Utils/FileIO.h"
#include "T7Framework/Utils/Log.h"
#include "T7Framework/Utils/StringUtility.h"
#include "T7Framework/Config/GameConfig.h"
#include "T7Framework/ScriptContracts/ScriptHost.h"

namespace T7Framework::ForScreen {
namespace {

namespace fs = std::filesystem;
using T7Framework::Utils::Log;

// The arguments go to the facade as a const list, which picks its non-template overload.
template <class... A>
void Info(std::string_view format, A&&... a) {
  const Engine::FormatArgs args = Engine::Args(std::forward<A>(a)...);
  Log::I(format, args);
}
template <class... A>
void Warn(std::string_view format, A&&... a) {
  const Engine::FormatArgs args = Engine::Args(std::forward<A>(a)...);
  Log::W(format, args);
}
template <class... A>
void Error(std::string_view format, A&&... a) {
  const Engine::FormatArgs args = Engine::Args(std::forward<A>(a)...);
  Log::E(format, args);
}

// Lookups take a string_view key; transparent hashing keeps a cache hit free of allocations.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
// Searching by string_view needs both the hash and the comparison to be transparent, hence
// std::equal_to<> beside TextHash.
template <class V>
using TextMap = std::unordered_map<std::string, V, TextHash, std::equal_to<>>;

struct CachedText {
  std::string text;
  bool hasScriptMarker = false;  // "[[": goes through the scripts on every call
};

// The key as the caller spelled it, with its lower-case form and, as a shortcut past the
// second map, the cached text it led to while `generation` was current.
struct KeyCase {
  std::string lower;
  const CachedText* text = nullptr;
  // Starts at 0 while the state's counter starts at 1, so a new key never passes for one with a
  // valid text pointer.
  std::uint64_t generation = 0;
};

struct State {
  std::unique_ptr<SQLite::Database> connection;
  TextMap<CachedText> lookup;    // nodes stay put until cleared, so KeyCase may point in
  TextMap<KeyCase> toLowerLookup;  // lives for the process
  std::uint64_t generation = 1;  // bumped whenever lookup is emptied
  // Raw keys on screen are the only other sign of a missing table: say once where we looked.
  bool toldNoLaunchTable = false;
  bool toldNoTable = false;

  void ClearTexts() {
    lookup.clear();
    // Clearing destroys the nodes that KeyCase::text points to. The new number makes those
    // pointers stale without a walk through all keys.
    ++generation;
  }
};

State& S() {
  static State s;
  return s;
}

using Engine::Ascii::ToLower;
using Engine::Ascii::Trim;

// The returned reference survives later insertions, because an unordered_map does not move its
// nodes when it grows. A string is built only for a spelling seen for the first time.
KeyCase& LowerKey(std::string_view key) {
  auto& cache = S().toLowerLookup;
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(std::string(key), KeyCase{ToLower(key)}).first;
  return it->second;
}

// A table name cannot be bound as a statement parameter, so it is quoted as an SQL identifier with
// inner quotes doubled: a"b becomes "a""b".
std::string QuoteIdentifier(std::string_view name) {
  std::string q = "\"";
  for (char c : name) {
    if (c == '"') q += '"';
    q += c;
  }
  q += '"';
  return q;
}

// The name is appended as it is, so it must bring its own leading slash.
std::string PersistentFile(const char* name) { return Engine::Application::persistentDataPath() + name; }

// A packaged file that cannot be read counts as absent: the caller falls back to the next
// place or to its "cannot load" path.
std::optional<std::string> ReadIfReadable(const fs::path& path) {
  try {
    return Utils::ReadWholeFile(path);
  } catch (const fs::filesystem_error&) {
    return std::nullopt;
  }
}

std::optional<std::string> ReadPackagedResource(const std::string& resourcePath) {
  fs::path base = fs::path(Engine::Application::streamingAssetsPath()) / resourcePath;
  // The name with ".bytes" is tried first, then the bare name.
  if (auto bytes = ReadIfReadable(base.string() + ".bytes")) return bytes;
  return ReadIfReadable(base);
}

std::string ReadBundleAsset(const std::string& bundlePath, const std::string& assetName) {
  // When set, this reader replaces the bundle access altogether, and its exceptions reach the
  // caller of Init.
  if (Language::bundleAssetReader) return Language::bundleAssetReader(bundlePath, assetName);
  auto bundle = Engine::Bundle::AssetBundle::LoadFromFile(bundlePath);
  if (!bundle) throw std::runtime_error("cannot open the language bundle " + bundlePath);
  auto asset = bundle->LoadAsset<Engine::Bundle::TextAsset>(assetName);
  if (!asset) {
    bundle->Unload(true);
    throw std::runtime_error("the language bundle " + bundlePath + " has no asset " + assetName);
  }
  // The text is taken out before the bundle is unloaded together with its assets.
  std::string bytes = asset->text();
  bundle->Unload(true);
  return bytes;
}

// Language codes name files; one that could climb out of the languages folder names none.
bool IsPlainCode(std::string_view code) {
  if (code.empty()) return false;
  for (char c : code)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
  return true;
}

std::string LanguageFile(const std::string& root) {
  return (fs::path(root) / "languages" / ToLower(Language::useLanguage)).string();
}

bool IsFile(const std::string& path) {
  std::error_code ec;
  // The code is checked before the disk is touched, and the error_code overload turns a failed
  // query into false instead of an exception.
  return IsPlainCode(Language::useLanguage) && fs::is_regular_file(path, ec);
}

// Packaged data may sit inside the application package, where only the platform's file
// access can tell.
bool IsPackagedFile(const std::string& path) {
  return IsPlainCode(Language::useLanguage) && T7Framework::Utils::FileUtility::IsExistInStreamingAssets(path);
}

void OpenReadOnly(const std::string& path) {
  S().connection = std::make_unique<SQLite::Database>(path, SQLite::OPEN_READONLY);
}

// Step 1 of both Init and InitForLoading: settle useLanguage and useLanguageType.
void ChooseLanguage(bool keepPreviousWhenUnset) {
  // Closes the old connection first, so the copied file can be replaced and no cached text of the
  // former language survives.
  Language::UnInit();
  std::string stored = Engine::Settings::GetString(Language::LS_KEY_LANGUAGE_TYPE, "");
  // Init takes the stored value even when it is empty, which leads to the default below.
  // InitForLoading keeps a language already set when nothing is stored.
  if (!keepPreviousWhenUnset || !stored.empty()) Language::useLanguage = stored;
  if (Language::useLanguage.empty()) Language::useLanguage = EnumName(GameConfig::DefaultLanguage);
  if (auto type = ParseEnum<EnumLanguage>(Language::useLanguage)) {
    Language::useLanguageType = *type;
  } else {
    Warn("枚举与所要指定的语言类型string:[{0}]无法匹配", Language::useLanguage);
    // Only the type falls back here. The unknown code stays in useLanguage, so its table is still
    // looked for.
    Language::useLanguageType = GameConfig::DefaultLanguage;
  }
}

// The open file must hold a table for the current language; otherwise the default
// language's table is read from it.
void CheckTable() {
  auto& s = S();
  if (!s.connection) return;
  try {
    Language::useLanguage = Language::GetQueryTableName(Language::useLanguage);
    SQLite::Statement q(*s.connection, "SELECT count(*) FROM pragma_table_info(?)");
    q.bind(1, Language::useLanguage);
    if (q.executeStep() && q.getColumn(0).getInt64() > 0) return;
    Language::useLanguage = EnumName(GameConfig::DefaultLanguage);
    Language::useLanguageType = ParseEnum<EnumLanguage>(Language::useLanguage).value_or(GameConfig::DefaultLanguage);
  } catch (const std::exception& e) {
    Engine::Debug::LogError(std::string(e.what()) + "\n" + Engine::Debug::CurrentStackTrace());
    Language::UnInit();
  }
}

// The text of `lowerKey` in `table`, or none when the table has no such row. NULL reads
// as the empty text.
std::optional<std::string> ReadRow(const std::string& table, const std::string& lowerKey) {
  // The key is bound as a value, so quotes in it cannot change the statement. Preparing the
  // statement throws when the table is missing, which is different from a missing row.
  SQLite::Statement q(*S().connection, "SELECT Langugae FROM " + QuoteIdentifier(table) + " WHERE Id = ?");
  q.bind(1, lowerKey);
  if (!q.executeStep()) return std::nullopt;
  auto col = q.getColumn(0);
  return col.isNull() ? std::string() : col.getString();
}

std::string MissingKey(const std::string& lowerKey) {
  Warn("语言表不存在Key为[{0}]的配置", lowerKey);
  return lowerKey;
}

// Turns the two characters backslash and n into one line break, then steps past it. The text
// shrinks by one character per replacement.
void ReplaceEscapedNewlines(std::string& text) {
  std::size_t at = 0;
  while ((at = text.find("\\n", at)) != std::string::npos) {
    text.replace(at, 2, "\n");
    ++at;
  }
}

std::optional<std::int64_t> ParseInteger(std::string_view text) {
  text = Trim(text);
  // from_chars accepts a minus but no plus, so a plus is removed first. " +12 " gives 12, while
  // "12a", "3.5", an empty text and a value beyond 64 bits give none.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

// The plural word of a segment for the current language.
std::string PluralWord(const std::string& pluralKey, std::int64_t n) {
  switch (Language::useLanguageType) {
    case EnumLanguage::en:
    case EnumLanguage::de:
    case EnumLanguage::fr:
    case EnumLanguage::es:
    case EnumLanguage::pt:
    case EnumLanguage::it:
    case EnumLanguage::pl:
    case EnumLanguage::ro:
      // For key "apple", 1 and negative numbers read "apple", while 0 and 3 read "apple#two".
      return Language::Get(n == 1 || n < 0 ? pluralKey : pluralKey + "#two");
    case EnumLanguage::tr:
      // Unlike the group above, 0 takes the base key here, and so do 1 but not negative numbers.
      return Language::Get(n == 0 || n == 1 ? pluralKey : pluralKey + "#two");
    case EnumLanguage::ru:
      // Form 0 reads the base key, 1 "#two" and 2 "#many": 21 gives the base key, 3 gives "#two"
      // and 12 gives "#many".
      switch (RussianPluralForm(n)) {
        case 1:
          return Language::Get(pluralKey + "#two");
        case 2:
          return Language::Get(pluralKey + "#many");
        default:
          return Language::Get(pluralKey);
      }
    default:
      return {};
  }
}

// The parts are views into the argument, which must stay unchanged while they are used. Empty
// parts are kept: "0,apple," gives "0", "apple" and "", and an empty text gives one empty part.
std::vector<std::string_view> SplitCommas(std::string_view s) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    auto comma = s.find(',', start);
    parts.push_back(s.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) return parts;
    start = comma + 1;
  }
}

std::string ScriptPass(std::string text) {
  // Without a bound script object the markers stay in the text.
  if (Language::luaLanguage && text.find("[[") != std::string::npos) return Language::luaLanguage->Replace(text);
  return text;
}

}  // namespace

// The id is trimmed and lower-cased here. Get only lower-cases, so blanks around a key passed to
// it directly count as part of the key.
Language::Language(std::string_view id) : Id(ToLower(Trim(id))) {}

int RussianPluralForm(std::int64_t n) {
  std::int64_t r10 = n % 10;
  std::int64_t r100 = n % 100;
  if (n == 1 || (n > 20 && r10 == 1)) return 0;
  if ((n >= 2 && n <= 4) || (n > 21 && r10 >= 2 && r10 <= 4)) return 1;
  if (n == 5 || (n >= 25 && (r10 == 0 || r10 > 4)) || (r100 >= 11 && r100 <= 14)) return 2;
  return 0;
}

// Maps the dashed Chinese codes to the underscored names used for tables and enum values; other
// codes pass unchanged. GetLanguageTypeString goes the other way, from useLanguage.
std::string Language::GetQueryTableName(std::string_view code) {
  if (code == "zh-CN") return "zh_CN";
  if (code == "zh-TW") return "zh_TW";
  return std::string(code);
}

std::string Language::GetLanguageTypeString() {
  if (useLanguage == "zh_CN") return "zh-CN";
  if (useLanguage == "zh_TW") return "zh-TW";
  return useLanguage;
}

bool Language::IsOpen() { return S().connection != nullptr; }

void Language::UnInit() {
  auto& s = S();
  s.ClearTexts();
  s.connection.reset();
}

void Language::InitForLoading() {
  ChooseLanguage(true);
  auto bytes = ReadPackagedResource("Loading/language");
  if (!bytes) {
    Info("加载失败");
    if (!std::exchange(S().toldNoLaunchTable, true)) {
      const fs::path base = fs::path(Engine::Application::streamingAssetsPath()) / "Loading/language";
      Warn("the launch language table is missing (looked for {0}.bytes and {0}); the launch texts come from the full "
           "language table",
           base.string());
    }
    // The connection is still closed at this point, so the first Get runs the full Init.
    return;
  }
  std::string copy = PersistentFile("/pl_pl.a");
  // SQLite opens a file by its path, and packaged data may not be a plain file on disk, so the
  // bytes are written out first.
  Utils::WriteFileAtomically(copy, *bytes);
  OpenReadOnly(copy);
  CheckTable();
}

void Language::Init() {
  ChooseLanguage(false);
  std::string copy = PersistentFile("/lang.a");
  std::error_code ec;
  // The old copy is removed so that the file opened at the end is the one written by this call.
  // Removal errors are ignored.
  fs::remove(copy, ec);

  if (GameConfig::AssetLoadMode == EnumAssetLoadMode::AssetBundle) {
    // Both paths are worked out at each call because useLanguage may change to the default between
    // the first check and the final choice.
    auto persistentFile = [] { return LanguageFile(Engine::Application::persistentDataPath()); };
    auto packagedFile = [] { return LanguageFile(Engine::Application::streamingAssetsPath()); };
    std::string p = persistentFile();
    Info("start load language file at:{0}", p);
    if (!IsFile(p)) {
      Info("language file no exist:{0}", p);
      std::string q = packagedFile();
      Info("start load language file at:{0}", q);
      if (!IsPackagedFile(q)) {
        Info("language file no exist:{0}, use default language", q);
        useLanguage = EnumName(GameConfig::DefaultLanguage);
      }
    }
    // Checked again rather than reusing p: after a fallback, the default language may have its own
    // file in persistent storage, which goes before the packaged one.
    std::string path = IsFile(persistentFile()) ? persistentFile() : packagedFile();
    Info("final language path:{0}", path);
    // The file name is lower-cased but the asset name is not: for zh_CN the bundle is
    // languages/zh_cn and the asset language_zh_CN.bytes.
    Utils::WriteFileAtomically(copy, ReadBundleAsset(path, "language_" + useLanguage + ".bytes"));
  } else {
    // The code becomes part of a path below, so one that is not plain is replaced by the default
    // before the path is built.
    if (!IsPlainCode(useLanguage)) useLanguage = EnumName(GameConfig::DefaultLanguage);
    fs::path source = fs::path(Engine::Application::dataPath()) / "Assets/Designer/language" / useLanguage /
                      ("language_" + useLanguage + ".bytes");
    auto bytes = ReadIfReadable(source);
    if (!bytes) throw std::runtime_error("language table not found: " + source.string());
    Utils::WriteFileAtomically(copy, *bytes);
  }

  if (fs::exists(copy, ec)) OpenReadOnly(copy);
  CheckTable();
}

std::string Language::Get(std::string_view key) {
  if (key.empty()) return "language key is Empty";
  auto& s = S();
  std::string_view lowerKey;
  try {
    // This must come before the cache is consulted, since Init empties the texts and moves the
    // generation on.
    if (!s.connection) Init();
    KeyCase& kc = LowerKey(key);
    lowerKey = kc.lower;
    // A repeated spelling with a current generation needs no second map search. Otherwise the
    // lower-case form is looked up, so "Ok" and "OK" share one cached text.
    const CachedText* cached = kc.generation == s.generation ? kc.text : nullptr;
    if (!cached) {
      auto it = s.lookup.find(kc.lower);
      if (it == s.lookup.end()) {
        std::string text;
        // A missing row gives the lower-case key at once; only a row with an empty text falls back
        // to English. If the English text is empty too, the empty text is kept and cached.
        if (auto row = ReadRow(useLanguage, kc.lower); !row) {
          text = MissingKey(kc.lower);
        } else if (!row->empty()) {
          text = std::move(*row);
        } else {
          Info("内容为空，读取默认en");
          if (auto en = ReadRow("en", kc.lower))
            text = std::move(*en);
          else
            text = MissingKey(kc.lower);
        }
        ReplaceEscapedNewlines(text);
        bool marker = text.find("[[") != std::string::npos;
        // The key shown for a missing row is cached as well, so its warning is not repeated until
        // the texts are cleared.
        it = s.lookup.emplace(kc.lower, CachedText{std::move(text), marker}).first;
      }
      cached = &it->second;
      kc.text = cached;
      kc.generation = s.generation;
    }
    if (cached->hasScriptMarker && luaLanguage) {
      std::string text = cached->text;  // the script may reach back and empty the cache
      return luaLanguage->Replace(text);
    }
    return cached->text;
  } catch (const std::exception& e) {
    if (!std::exchange(s.toldNoTable, true))
      Warn("no language table could be read, texts show their keys: {0}", std::string(e.what()));
    // lowerKey is still empty when the failure came before the key was converted, for example
    // while opening the table.
    return lowerKey.empty() ? ToLower(key) : std::string(lowerKey);
  }
}

std::string Language::Format(std::string_view key, const Engine::FormatArgs& parameters) {
  // The other overload may replace a number by its shortened text, so a const list is copied first
  // to leave the caller's values alone.
  Engine::FormatArgs copy = parameters;
  return Format(key, copy);
}

std::string Language::Format(std::string_view key, Engine::FormatArgs& parameters) {
  // Errors in the text or its parameters end in the key as the caller spelled it, not in an
  // exception.
  try {
    std::string f = Get(key);
    auto b = f.find(ClassifierPrefix);
    while (b != std::string::npos && b > 0) {
      auto close = f.find(ClassifierSuffix, b);
      if (close == std::string::npos)
        throw std::runtime_error("plural segment without \"]|\"");
      std::size_t e = close + ClassifierSuffix.size();

      // Chinese texts take no plural word, so the segment is cut out instead of being replaced.
      if (useLanguageType == EnumLanguage::zh_CN || useLanguageType == EnumLanguage::zh_TW)
        return Engine::CompositeFormat(f.substr(0, b) + f.substr(e), parameters);

      std::string_view segment = std::string_view(f).substr(b + ClassifierPrefix.size(), close - b - ClassifierPrefix.size());
      auto items = SplitCommas(segment);
      // A segment holds a parameter index, a plural key and an optional third part. "0,apple"
      // picks the word for "apple" by the value of parameter 0.
      if (items.size() < 2) {
        Error("语言Key:{0} 在复数参数处理的时候出现异常, 参数不足", std::string(key));
        return std::string(key);
      }
      auto index = ParseInteger(items[0]);
      if (!index || *index < INT32_MIN || *index > INT32_MAX) {
        Error("语言Key:{0} 在复数参数处理的时候出现索引异常, 索引无法被处理为整型", std::string(key));
        return std::string(key);
      }
      if (*index < 0 || static_cast<std::size_t>(*index) >= parameters.size())
        throw Engine::FormatError("plural segment names parameter " + std::to_string(*index) + " of " +
                                  std::to_string(parameters.size()));
      // A reference, so the replacement below also changes what the final formatting prints for
      // this parameter.
      auto& param = parameters[static_cast<std::size_t>(*index)];
      std::string valueText = Engine::ToText(param);
      auto n = ParseInteger(valueText);
      if (!n) {
        Error("对应的索引的位置传入参数类型的无法转为数值类型：{0}=>{1}", *index, valueText);
        return std::string(key);
      }
      // The mere presence of a third part asks for the shortened number; its content is not read.
      // The plural form still follows n, which was parsed before.
      if (items.size() > 2) param = T7Framework::Utils::StringUtility::FormatNumberWithSuffix(*n);

      // The items are views into f, so the word must be fetched before f is reassigned.
      std::string word = PluralWord(std::string(items[1]), *n);
      f = f.substr(0, b) + word + f.substr(e);
      // The word itself is never expanded again, so a plural text that names its own key
      // cannot loop.
      b = f.find(ClassifierPrefix, b + word.size());
      if (b == std::string::npos) return Engine::CompositeFormat(f, parameters);
    }
    return ScriptPass(Engine::CompositeFormat(f, parameters));
  } catch (const std::exception&) {
    return std::string(key);
  }
}

void Language::SwitchLanguage(const std::string& code) {
  // A code whose table cannot be opened must not stay stored: every later boot would try to
  // download that table first and never get past the language dialog. Init falls back to
  // the default language's table when the requested one is missing; a switch does not.
  const bool hadStored = Engine::Settings::HasKey(LS_KEY_LANGUAGE_TYPE);
  const std::string previous = Engine::Settings::GetString(LS_KEY_LANGUAGE_TYPE, "");
  const std::string wanted = GetQueryTableName(code);
  Engine::Settings::SetString(LS_KEY_LANGUAGE_TYPE, wanted);
  std::string failure;
  try {
    Init();
    // Init reports a fallback only through useLanguage. Comparing with the table form lets "zh-CN"
    // match "zh_CN", and an empty code fails because Init puts the default in its place.
    if (useLanguage != wanted) failure = "no language table for \"" + code + "\"";
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (!failure.empty()) {
    if (hadStored)
      Engine::Settings::SetString(LS_KEY_LANGUAGE_TYPE, previous);
    else
      Engine::Settings::DeleteKey(LS_KEY_LANGUAGE_TYPE);
    try {
      // Init closed the former connection during the attempt, so the restored language has to be
      // opened again before the error is thrown.
      Init();
    } catch (const std::exception& e) {
      Error("cannot reopen the language table after a failed switch: {0}", std::string(e.what()));
    }
    throw std::runtime_error("Language.SwitchLanguage(\"" + code + "\"): " + failure + "; the language stays \"" +
                             useLanguage + "\"");
  }
  if (Engine::Application::isMobilePlatform() && GameConfig::BuildType == EnumBuildType::Release &&
      customerServiceLanguage)
    customerServiceLanguage(wanted);
  // Called last, so listeners that ask for texts already get the new language.
  if (onLanguageChange) onLanguageChange();
}

void Language::RegLuaLanguage() {
  auto* host = ScriptContracts::CurrentScriptHost();
  if (!host) throw std::logic_error("Language.RegLuaLanguage: the Lua environment has not been initialised");
  luaLanguage = host->BindLuaLanguage();
}

void Language::ResetState() {
  auto& s = S();
  s.connection.reset();
  // The generation moves on and is not set back to 1, so it does not repeat a number used before
  // the reset.
  s.ClearTexts();
  s.toLowerLookup.clear();
  s.toldNoLaunchTable = s.toldNoTable = false;
  useLanguage.clear();
  useLanguageType = EnumLanguage::NONE;
  onLanguageChange = nullptr;
  customerServiceLanguage = nullptr;
  luaLanguage.reset();
  bundleAssetReader = nullptr;
  // This list can be changed at run time, so a reset has to put the full set of codes back.
  ActiveLanguages = {"en", "zh-CN", "ru", "tr", "de", "fr", "es", "pt", "it", "pl", "ro"};
}

}  // namespace T7Framework::ForScreen
