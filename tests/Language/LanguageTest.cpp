/*
 * Exercises the language service against real SQLite files: choosing a table, caching, fallbacks,
 * switching and the scripts' substitution. A test places downloaded, packaged or launch tables,
 * optionally stores a language code, and then looks up texts. Get opens the full table by itself
 * when none is open, copying the bundle's bytes to a working file; Init does this explicitly, and
 * InitForLoading uses the small launch table instead. Bundle reads are recorded in reads and
 * messages in logs, so tests can tell where a text came from as well as what it was.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "T7Framework/ScriptContracts/ScriptHost.h"
#include "tests/support/LanguageFixture.h"

using namespace T7Framework;
using T7Framework::ForScreen::Language;
using t7test::Tables;

namespace {

using LanguageTest = t7test::LanguageTest;

TEST_F(LanguageTest, LookupsAreCachedByLowerCaseKey) {
  // The stored text holds a backslash followed by n, not a line break. The lookup turns the pair
  // into a real one, as the last check of this test shows.
  Downloaded("en", {{"en", {{"common_btn_confirm", "OK"}, {"two_lines", "first\\nsecond"}}}});
  EXPECT_EQ(Language::Get("Common_Btn_Confirm"), "OK");
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0].second, "language_en.bytes");

  // Change the working copy underneath: a cached key must not reach the database again.
  {
    // The scope closes this second connection before the next lookup.
    SQLite::Database db((persistent / "lang.a").string(), SQLite::OPEN_READWRITE);
    db.exec("UPDATE en SET Langugae = 'changed'");
  }
  EXPECT_EQ(Language::Get("common_btn_confirm"), "OK");
  EXPECT_EQ(Language::Get("COMMON_BTN_CONFIRM"), "OK");
  EXPECT_EQ(Language::Get("two_lines"), "changed");  // first read of this key

  // UnInit also drops the cached texts. The next lookup makes a fresh working copy from the
  // bundle, so the "changed" written above is gone.
  Language::UnInit();
  EXPECT_FALSE(Language::IsOpen());
  EXPECT_EQ(Language::Get("Common_Btn_Confirm"), "OK");  // reopened from the bundle
  EXPECT_EQ(Language::Get("two_lines"), "first\nsecond");
}

TEST_F(LanguageTest, MissingAndEmptyTexts) {
  Store("de");
  // An empty text and a NULL one both count as missing in German and are looked up in the English
  // table of the same file.
  Downloaded("de", {{"de", {{"only_en", ""}, {"null_text", std::nullopt}, {"nowhere", ""}}},
                    {"en", {{"only_en", "English"}, {"null_text", "Null fallback"}}}});
  EXPECT_EQ(Language::Get("Only_EN"), "English");
  EXPECT_EQ(Language::Get("null_text"), "Null fallback");
  EXPECT_TRUE(Logged(Engine::LogType::Log, "内容为空，读取默认en"));

  // Missing in both: the key answers for itself and the warning comes once.
  EXPECT_EQ(Language::Get("Nowhere"), "nowhere");
  EXPECT_EQ(Language::Get("No_Such_Key"), "no_such_key");
  EXPECT_EQ(Language::Get("no_such_key"), "no_such_key");
  // The second lookup of the same key must not warn again, so the count is exactly one.
  EXPECT_EQ(CountLogs(Engine::LogType::Warning, "语言表不存在Key为[no_such_key]的配置"), 1);
  EXPECT_EQ(CountLogs(Engine::LogType::Warning, "语言表不存在Key为[nowhere]的配置"), 1);

  EXPECT_EQ(Language::Get(""), "language key is Empty");
}

TEST_F(LanguageTest, KeysAreDataNotSql) {
  // Written in lower case because lookups lower the key before comparing. The upper-case form
  // below therefore matches this row.
  const std::string evil = "x'; drop table en; --";
  Downloaded("en", {{"en", {{"ok", "fine"}, {evil, "matched as text"}}}});
  EXPECT_EQ(Language::Get("X'; DROP TABLE en; --"), "matched as text");
  EXPECT_EQ(Language::Get("y\"; DELETE FROM en; --"), "y\"; delete from en; --");
  EXPECT_EQ(Language::Get("ok"), "fine");

  SQLite::Database db((persistent / "lang.a").string(), SQLite::OPEN_READONLY);
  // Both rows are still there, so neither the DROP nor the DELETE inside the keys was run.
  EXPECT_EQ(db.execAndGet("SELECT count(*) FROM en").getInt(), 2);
}

// The launch table takes the stored code as its table name unchecked: a quote in it must
// name a table, never end the name inside the query.
TEST_F(LanguageTest, TableNamesWithQuotesAreNamesNotSql) {
  // Placed unescaped between double quotes, this would end the name after en, select nothing from
  // that table and return the text 'injected' from the UNION. Treated as a name, it finds either
  // the table called exactly that or none at all.
  const std::string injected = "en\" WHERE 0 UNION SELECT 'injected' --";
  struct Case {
    std::string code;
    Tables tables;
    const char* text;
  } cases[] = {
      {"e\"n", {{"e\"n", {{"tips", "quoted"}}}, {"en", {{"tips", "english"}}}}, "quoted"},
      {"\"", {{"\"", {{"tips", "just a quote"}}}, {"en", {{"tips", "english"}}}}, "just a quote"},
      {injected, {{injected, {{"tips", "named so"}}}, {"en", {{"tips", "english"}}}}, "named so"},
      {injected, {{"en", {{"tips", "english"}}}}, "english"},  // no such table: the default's
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    Store(c.code);
    // The launch file is rewritten for each case, and InitForLoading must then open the new one.
    t7test::WriteLanguageTable(streaming / "Loading" / "language.bytes", c.tables);
    Language::InitForLoading();
    ASSERT_TRUE(Language::IsOpen());
    EXPECT_EQ(Language::Get("tips"), c.text);
    EXPECT_FALSE(Logged(Engine::LogType::Error, "syntax error"));
  }
}

// The file size limit binds root too, unlike permissions, so it stands in for a full disk.
TEST_F(LanguageTest, WorkingCopyOnAFullDiskFailsClearlyAndLosesNothing) {
  // The big row makes the table larger than the 64 KiB limit set below, so writing the working
  // copy has to fail partway.
  Downloaded("en", {{"en", {{"big", std::string(256 * 1024, 'x')}, {"small", "v"}}}});
  const auto table = t7test::ReadBytes(persistent / "languages" / "en");
  EXPECT_EQ(Language::Get("small"), "v");

  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  // Exceeding the limit raises SIGXFSZ, which by default ends the process. With the signal
  // ignored, the write returns an error instead.
  auto handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit is lowered. The hard limit stays, so the old value can be restored
  // afterwards without privileges.
  small.rlim_cur = 64 * 1024;
  ::setrlimit(RLIMIT_FSIZE, &small);
  std::string error;
  try {
    Language::Init();
  } catch (const std::exception& e) {
    error = e.what();
  }
  // Init throws on the failed copy, whereas Get absorbs the same failure and answers with the key
  // in lower case. Limit and signal handler are restored before any check runs.
  const std::string answer = Language::Get("Other_Key");  // tries again, and fails the same way
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, handler);

  EXPECT_NE(error.find("write failed"), std::string::npos) << error;
  EXPECT_NE(error.find("lang.a"), std::string::npos) << error;
  EXPECT_EQ(answer, "other_key");
  EXPECT_FALSE(Language::IsOpen());
  // No partly written temporary file may be left behind, and the downloaded table itself must be
  // unchanged byte for byte.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(persistent.path()))
    EXPECT_EQ(entry.path().filename().string().find(".writing"), std::string::npos) << entry.path();
  EXPECT_EQ(t7test::ReadBytes(persistent / "languages" / "en"), table);

  // With room again, the table opens as before.
  EXPECT_EQ(Language::Get("small"), "v");
  EXPECT_TRUE(Language::IsOpen());
}

TEST_F(LanguageTest, StoredLanguageWithHyphenOpensUnderscoreTable) {
  Store("zh-CN");
  // The file name keeps the hyphen in lower case, zh-cn, while the table inside is zh_CN.
  Downloaded("zh-cn", {{"zh_CN", {{"hello", "你好"}}}, {"en", {{"hello", "Hello"}}}});
  EXPECT_EQ(Language::Get("hello"), "你好");
  EXPECT_EQ(Language::useLanguage, "zh_CN");
  // The hyphenated code does not match an enum name, so the type stays en even though the Chinese
  // table is in use. The type string still reports the stored code.
  EXPECT_EQ(Language::useLanguageType, EnumLanguage::en);
  EXPECT_EQ(Language::GetLanguageTypeString(), "zh-CN");
  EXPECT_EQ(Language::GetLanguageTypeInt(), static_cast<int>(EnumLanguage::en));
  EXPECT_TRUE(Logged(Engine::LogType::Warning, "枚举与所要指定的语言类型string:[zh-CN]无法匹配"));
}

TEST_F(LanguageTest, FileWithoutTheLanguagesTableReadsTheDefault) {
  Store("ru");
  Downloaded("ru", {{"en", {{"hello", "Hello"}}}});
  EXPECT_EQ(Language::Get("hello"), "Hello");
  // Here the file exists but lacks the ru table, so both the language in use and its type move to
  // the default. When the whole file is missing, the type stays as stored.
  EXPECT_EQ(Language::useLanguage, "en");
  EXPECT_EQ(Language::useLanguageType, EnumLanguage::en);
}

TEST_F(LanguageTest, BundleLocationsAndFallbacks) {
  Shipped("fr", {{"fr", {{"k", "packaged"}}}});
  Store("fr");
  EXPECT_EQ(Language::Get("k"), "packaged");

  // A downloaded bundle takes precedence over the packaged one. Init is needed for the change to
  // be seen, since a table is already open.
  Downloaded("fr", {{"fr", {{"k", "downloaded"}}}});
  Language::Init();
  EXPECT_EQ(Language::Get("k"), "downloaded");
  EXPECT_EQ(reads.back().first, (persistent / "languages" / "fr").string());

  // Neither copy of Italian exists: the default language's file is read instead.
  Shipped("en", {{"en", {{"k", "english"}}}});
  Store("it");
  Language::Init();
  EXPECT_EQ(Language::Get("k"), "english");
  EXPECT_EQ(reads.back(), std::make_pair((streaming / "languages" / "en").string(), std::string("language_en.bytes")));
  EXPECT_TRUE(Logged(Engine::LogType::Log, "languages/it, use default language"));
  EXPECT_EQ(Language::useLanguageType, EnumLanguage::it);  // the type stays as parsed
}

TEST_F(LanguageTest, LanguageCodeCannotLeaveTheLanguagesFolder) {
  // Joined to the languages folder unchecked, "../secret" would reach exactly this file. It is a
  // valid table, so "outside" would come back if the code were followed.
  t7test::WriteLanguageTable(persistent / "secret", {{"en", {{"k", "outside"}}}});
  Downloaded("en", {{"en", {{"k", "inside"}}}});
  Store("../secret");
  EXPECT_EQ(Language::Get("k"), "inside");
  for (auto& r : reads) EXPECT_EQ(r.first.find(".."), std::string::npos) << r.first;
}

TEST_F(LanguageTest, UnreadableBundleLeavesNoTableAndAnswersKeys) {
  Downloaded("en", {{"en", {{"k", "v"}}}});
  Language::bundleAssetReader = nullptr;
  // An explicit Init reports the missing reader by throwing, while Get afterwards still answers
  // with the key.
  EXPECT_THROW(Language::Init(), std::runtime_error);
  EXPECT_FALSE(Language::IsOpen());
  EXPECT_EQ(Language::Get("Some_Key"), "some_key");

  // A corrupt database is reported and closed.
  t7test::TempDir junk;
  auto bad = junk.Write("bad", "this is not a database");
  Language::bundleAssetReader = [&](const std::string&, const std::string&) { return t7test::ReadBytes(bad); };
  // Unlike a missing reader, bytes that are not a database do not make Init throw. The error is
  // logged and no table stays open.
  Language::Init();
  EXPECT_FALSE(Language::IsOpen());
  EXPECT_TRUE(Logged(Engine::LogType::Error, "not a database"));
}

TEST_F(LanguageTest, LaunchTableFromPackagedResource) {
  Store("tr");
  t7test::WriteLanguageTable(streaming / "Loading" / "language.bytes",
                             {{"tr", {{"tips", "ipucu"}}}, {"en", {{"tips", "tip"}}}});
  Language::InitForLoading();
  EXPECT_TRUE(Language::IsOpen());
  // The launch table has a working copy of its own, separate from the lang.a used for the full
  // table.
  EXPECT_TRUE(std::filesystem::exists(persistent / "pl_pl.a"));
  EXPECT_EQ(Language::Get("tips"), "ipucu");
  // The launch table comes from the packaged files directly, so the bundle reader is never called.
  EXPECT_TRUE(reads.empty());
}

TEST_F(LanguageTest, MissingLaunchTableFallsBackToFullTable) {
  Downloaded("en", {{"en", {{"tips", "from the full table"}}}});
  Language::InitForLoading();
  EXPECT_TRUE(Logged(Engine::LogType::Log, "加载失败"));
  // InitForLoading only logs the failure and leaves nothing open. The lookup that follows opens
  // the full table on its own.
  EXPECT_FALSE(Language::IsOpen());
  EXPECT_EQ(Language::Get("tips"), "from the full table");
}

// With neither table the dialogs show raw keys; the log says once what was missing and where.
TEST_F(LanguageTest, MissingTablesAreNamedOnceWithWhereTheyWereLookedFor) {
  Language::InitForLoading();
  // Called twice on purpose: the warning must appear once however often loading is tried. The two
  // lookups below check the same for the full table.
  Language::InitForLoading();
  EXPECT_EQ(CountLogs(Engine::LogType::Warning, "the launch language table is missing (looked for " +
                                                    (streaming / "Loading/language").string() + ".bytes"),
            1);
  EXPECT_EQ(Language::Get("Txt_Retry"), "txt_retry");
  EXPECT_EQ(Language::Get("Txt_Other"), "txt_other");
  EXPECT_EQ(CountLogs(Engine::LogType::Warning, "no language table could be read, texts show their keys: "), 1);
}

TEST_F(LanguageTest, InitForLoadingKeepsThePreviousLanguageWhenNoneIsStored) {
  t7test::WriteLanguageTable(streaming / "Loading" / "language.bytes", {{"de", {{"k", "de"}}}, {"en", {{"k", "en"}}}});
  // No code is stored, so the language left in useLanguage decides. Once it is cleared, the
  // default en is used.
  Language::useLanguage = "de";
  Language::InitForLoading();
  EXPECT_EQ(Language::Get("k"), "de");
  Language::useLanguage.clear();
  Language::InitForLoading();
  EXPECT_EQ(Language::Get("k"), "en");
}

TEST_F(LanguageTest, WithoutBundlesTheDesignerCopyIsRead) {
  GameConfig::AssetLoadMode = EnumAssetLoadMode::LocalResources;
  // In this mode the table is read straight from the Designer folder, without going through the
  // bundle reader.
  t7test::WriteLanguageTable(streaming / "Assets/Designer/language/en/language_en.bytes", {{"en", {{"k", "designer"}}}});
  EXPECT_EQ(Language::Get("k"), "designer");
  EXPECT_TRUE(reads.empty());
}

TEST_F(LanguageTest, SwitchLanguageStoresReopensAndNotifies) {
  Downloaded("en", {{"en", {{"k", "english"}}}});
  Downloaded("zh_cn", {{"zh_CN", {{"k", "中文"}}}});
  int changes = 0;
  Language::onLanguageChange = [&] { ++changes; };
  EXPECT_EQ(Language::Get("k"), "english");
  Language::SwitchLanguage("zh-CN");
  // The code is stored with an underscore although it was passed with a hyphen, so it matches the
  // enum name. GetLanguageTypeString turns it back into the hyphenated form.
  EXPECT_EQ(Engine::Settings::GetString(Language::LS_KEY_LANGUAGE_TYPE), "zh_CN");
  EXPECT_EQ(Language::useLanguageType, EnumLanguage::zh_CN);
  EXPECT_EQ(Language::GetLanguageTypeString(), "zh-CN");
  EXPECT_EQ(Language::Get("k"), "中文");
  EXPECT_EQ(changes, 1);
}

// A switch whose table cannot be opened keeps the language that was stored: storing the
// new code would send every later boot after a table that does not exist.
TEST_F(LanguageTest, SwitchToALanguageWithoutATableKeepsTheStoredOne) {
  Store("en");
  Downloaded("en", {{"en", {{"k", "english"}}}});
  int changes = 0;
  Language::onLanguageChange = [&] { ++changes; };
  EXPECT_EQ(Language::Get("k"), "english");
  // The switch has to fail before it stores the code or calls the callback, which is why the
  // setting, the text and the change count below are all as before.
  EXPECT_ANY_THROW(Language::SwitchLanguage("de"));
  EXPECT_EQ(Engine::Settings::GetString(Language::LS_KEY_LANGUAGE_TYPE), "en");
  EXPECT_EQ(Language::Get("k"), "english");
  EXPECT_EQ(changes, 0);
}

TEST_F(LanguageTest, QueryTableNames) {
  EXPECT_EQ(Language::GetQueryTableName("zh-CN"), "zh_CN");
  EXPECT_EQ(Language::GetQueryTableName("zh-TW"), "zh_TW");
  EXPECT_EQ(Language::GetQueryTableName("zh_CN"), "zh_CN");
  EXPECT_EQ(Language::GetQueryTableName("pt"), "pt");
  // The constructor trims surrounding whitespace, line breaks included, and lowers the case.
  EXPECT_EQ(Language(" Some_Key \n").Id, "some_key");
}

// ---- the scripts' substitution ----

struct CountingReplace : ForScreen::ILuaLanguage {
  int calls = 0;
  // Each pass adds one pair of angle brackets, so the result shows how often a text was
  // substituted.
  std::string Replace(const std::string& text) override {
    ++calls;
    return "<" + text + ">";
  }
};

TEST_F(LanguageTest, MarkedTextsGoThroughTheScriptsEveryTime) {
  Downloaded("en", {{"en", {{"plain", "plain"}, {"marked", "[[name]] {0}"}}}});
  auto lua = std::make_shared<CountingReplace>();
  EXPECT_EQ(Language::Get("marked"), "[[name]] {0}");  // nothing registered yet

  struct Host : T7Framework::ScriptContracts::IScriptHost {
    std::shared_ptr<CountingReplace> lua;
    // Registration asks the installed host for the substitution object, and here it gets the
    // counting one.
    std::shared_ptr<T7Framework::ForScreen::ILuaLanguage> BindLuaLanguage() override { return lua; }
  } host;
  host.lua = lua;
  T7Framework::ScriptContracts::InstallScriptHost(&host);
  Language::RegLuaLanguage();
  // The host is a local object and must not stay installed. The substitution keeps working,
  // because Language holds the object it was given rather than asking the host again.
  T7Framework::ScriptContracts::InstallScriptHost(nullptr);
  EXPECT_EQ(Language::Get("marked"), "<[[name]] {0}>");
  EXPECT_EQ(Language::Get("marked"), "<[[name]] {0}>");
  EXPECT_EQ(Language::Get("plain"), "plain");
  // Two lookups of the marked text make two calls, so the substituted result is not cached. The
  // text without [[ markers never reaches the scripts.
  EXPECT_EQ(lua->calls, 2);
  // Format substitutes after filling the placeholders (and Get already did once before).
  EXPECT_EQ(Language::Format("marked", Engine::Args(7)), "<<[[name]] 7>>");
}

TEST_F(LanguageTest, RegLuaLanguageNeedsALuaHost) {
  // Without an installed host there is nothing to bind, and registering throws instead of quietly
  // doing nothing.
  EXPECT_THROW(Language::RegLuaLanguage(), std::logic_error);
}

}  // namespace
