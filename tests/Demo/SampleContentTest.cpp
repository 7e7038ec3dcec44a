// The sample game as it is built and published: every document and bundle the launch
// asks for is reachable through the shell's HTTP layer (from the local server and from
// nginx) and reads back as what was packed; the packaged copy holds what the launch needs
// before the update; and the sources' faults are named.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "Engine/Bundle/AssetBundle.h"
#include "Engine/Core/Application.h"
#include "Engine/Core/Resources.h"
#include "Engine/Net/Http.h"
#include "Engine/Storage/Settings.h"
#include "T7Framework/ForScreen/Language.h"
#include "T7Framework/Network/NetworkHelper.h"
#include "T7Framework/Network/PHP/PHP_AreaMap.h"
#include "T7Framework/Network/PHP/PHP_ClientConfig.h"
#include "T7Framework/Network/PHP/PHP_LoginServer.h"
#include "T7Framework/Network/PHP/PHP_NoticeVersion.h"
#include "T7Framework/Network/PHP/PHP_ServerList.h"
#include "T7Framework/Network/PHP/PHP_URL.h"
#include "T7Framework/Utils/FileUtility.h"
#include "T7Framework/Utils/MD5Helper.h"
#include "T7Framework/launch/Entrance.h"
#include "T7Framework/Config/GameConfig.h"
#include "apps/shell/DemoContent.h"
#include "tests/support/WebFixture.h"

namespace {

using namespace t7demo;
using namespace T7Framework::Network::PHP;
using Engine::Bundle::AssetBundle;
using Engine::Bundle::TextAsset;
using Json = nlohmann::json;

// One build of the sample for the whole program: each test only reads it.
class SampleBuild {
 public:
  // The function-local static is built on the first call and reused by later ones, so the cost of
  // a build is paid once per program. Tests get a const reference into it and must not write to
  // the folders it names, or later tests would see the change.
  static const BuiltSample& Get() {
    static SampleBuild build;
    return build.built_;
  }
  // Kept apart from the build in a static of its own, because the constructor below calls it while
  // the build does not exist yet.
  static const fs::path& Sample() {
    static const fs::path sample = FindSample();
    return sample;
  }

 private:
  // Members are initialised in declaration order, not in the order written here. `dir_` has to
  // stay declared before `built_`, since building needs the path of a folder that already exists.
  SampleBuild() : built_(BuildSample(Sample(), dir_.path() / "build")) {}
  t7test::TempDir dir_;
  BuiltSample built_;
};

// Indexes a manifest by `relativePath`, keeping the whole entry so that callers can pick `size`,
// `md5` or `crc`. Malformed JSON or a missing key throws and so fails the test; if a path came
// twice, the later entry would win.
std::map<std::string, Json> ManifestEntries(const std::string& text) {
  std::map<std::string, Json> out;
  const Json doc = Json::parse(text);
  for (auto& e : doc.at("bundleVersions")) out[e.at("relativePath").get<std::string>()] = e;
  return out;
}

// Texts of one table of a language database file.
std::map<std::string, std::string> TableRows(const fs::path& db, const std::string& table) {
  // Opened read-only, so a wrong path is an error and does not leave a new empty database behind.
  SQLite::Database d(db.string(), SQLite::OPEN_READONLY);
  // A table name cannot be a bound parameter in SQL, so it is put into the text as a quoted
  // identifier. The second column has to be spelled exactly as the database spells it.
  SQLite::Statement q(d, "SELECT Id, Langugae FROM \"" + table + "\"");
  std::map<std::string, std::string> rows;
  while (q.executeStep()) rows[q.getColumn(0).getString()] = q.getColumn(1).getString();
  return rows;
}

// Each test of this fixture runs against a freshly published tree on one of the two servers named
// at the instantiation below.
class PublishedSampleTest : public webtest::BackendTest {
 protected:
  void SetUp() override {
    // The base goes first: `www`, `Host()` and the skip state used below belong to it.
    BackendTest::SetUp();
    // A skip inside the base SetUp only returns from that function, so without this check the
    // publishing below would still run.
    if (IsSkipped()) return;
    // The address and port 4242 given here are the ones the login server query is expected to
    // return later.
    Publish(SampleBuild::Sample(), SampleBuild::Get(), www.path(), {Host(), "127.0.0.1", 4242});
    Engine::Application::setVersion("1.0.3");
    Configure({Host()}, "1000");
    T7Framework::GameConfig::RuntimeEnvironment = T7Framework::EnumRuntimeEnvironment::pc;
    // The notice is read for the language the launch has settled on.
    T7Framework::ForScreen::Language::useLanguage = "en";
  }

  // The body of a GET through the engine's HTTP layer; fails the test on a transport error.
  std::string Fetch(const std::string& url) {
    // ASSERT macros cannot be used in a function that returns a value, so a transport error is
    // recorded with EXPECT and the text is returned all the same. Callers then usually fail a
    // second time on their own comparison.
    auto request = Engine::Net::HttpRequest::Get(url);
    Await(request->Send());
    EXPECT_EQ(request->errorKind(), Engine::Net::ErrorKind::None) << url << ": " << request->error();
    return request->text();
  }
};

// The queries keep their results in static classes, and the getters read from there. A getter is
// therefore only meaningful after its query, and the ASSERTs stop the test where going on would
// only repeat the first failure.
TEST_P(PublishedSampleTest, EveryLaunchQueryIsAnsweredFromThePublishedDocuments) {
  ASSERT_TRUE(Await(PHP_URL::Pick()));
  ASSERT_TRUE(Await(PHP_ClientConfig::Query()));
  // latest.txt of a chain of two: the newest version is the one taken and remembered.
  EXPECT_EQ(Engine::Settings::GetString("1000ls_cdn_client_1.0.1003_config"), "2");
  EXPECT_EQ(PHP_ClientConfig::Get("gameUpdatePath"), kUpdatePath);
  EXPECT_EQ(PHP_ClientConfig::Get("language_res"), kUpdatePath);
  EXPECT_EQ(PHP_ClientConfig::Get("clientUpdateType"), "2");
  EXPECT_EQ(PHP_ClientConfig::Get("newClientVersion"), "1.0.3");
  EXPECT_EQ(PHP_ClientConfig::GetResCdnURL(), "http://" + Host() + "/res1");
  // Setting the flag makes the next call move on to another resource root: the address read just
  // before ended in res1, the one after it ends in res2.
  PHP_ClientConfig::DownloadUrlDirty = true;
  EXPECT_EQ(PHP_ClientConfig::GetResCdnURL(), "http://" + Host() + "/res2");
  EXPECT_EQ(PHP_ClientConfig::AssociationCount(), 1);
  EXPECT_TRUE(PHP_ClientConfig::MeetWebPayCountries("DE"));

  EXPECT_TRUE(Await(PHP_NoticeVersion::Query()));
  EXPECT_EQ(PHP_NoticeVersion::Content, "The winter festival arrives with this update.");

  ASSERT_TRUE(Await(PHP_AreaMap::Query()));
  EXPECT_EQ(PHP_AreaMap::AreaIds(), (std::vector<int>{1, 2}));
  EXPECT_EQ(PHP_AreaMap::DefaultArea, 1);
  // Each area is queried for its login server and then for its server list. The ASSERT on the
  // pointer guards the dereferences that follow it.
  for (int area : PHP_AreaMap::AreaIds()) {
    ASSERT_TRUE(Await(PHP_LoginServer::Query(area))) << area;
    auto ls = PHP_LoginServer::GetLoginServer(area);
    ASSERT_TRUE(ls);
    EXPECT_EQ(ls->loginServerIp, "127.0.0.1");
    EXPECT_EQ(ls->GetStandbyPort(0), 4242);
    ASSERT_TRUE(Await(PHP_ServerList::Query(area))) << area;
    EXPECT_EQ(PHP_ServerList::GetServerList(area)->size(), 2u);
  }
  // Reads the list that the last round of the loop fetched for area 2; without that query there
  // would be no server 201 to look up.
  EXPECT_TRUE(PHP_ServerList::GetServer(2, 201)->IsMaintenance());
}

// Walks the manifest of each root and downloads what it lists, so a bundle that is listed but not
// served, or served with other bytes, is reported under its own path.
TEST_P(PublishedSampleTest, BothResourceRootsServeEveryBundleAsPublished) {
  for (const char* root : {"res1", "res2"}) {
    const std::string location = "http://" + Host() + "/" + UpdateLocation(root);
    const std::string manifest = Await(T7Framework::Network::NetworkHelper::Get(location + "/internal.json"));
    // An empty answer stops the test here with the address, before the JSON parser would throw on
    // it.
    ASSERT_FALSE(manifest.empty()) << location;
    const auto entries = ManifestEntries(manifest);
    EXPECT_GE(entries.size(), 5u);
    for (auto& [path, entry] : entries) {
      const std::string body = Fetch(location + "/" + path);
      // Size, MD5 and CRC are all taken from the body as received. The cast to a signed type
      // matches the type read from the manifest and avoids a mixed-sign comparison.
      EXPECT_EQ(static_cast<std::int64_t>(body.size()), entry.at("size").get<std::int64_t>()) << path;
      EXPECT_EQ(T7Framework::Utils::MD5Helper::ToMD5(body), entry.at("md5").get<std::string>()) << path;
      EXPECT_EQ(T7Framework::Utils::FileUtility::CalculateCRC32(body), entry.at("crc").get<std::uint32_t>()) << path;
    }
  }

  // The language file of the update: a bundle holding the newer table.
  const std::string file = Fetch("http://" + Host() + "/" + UpdateLocation() + "/languages/en");
  // The published manifest does not list the language file (see the two sets in
  // TheUpdateReplacesChangedBundlesOnly), so the loop above never reaches it and it is checked
  // separately.
  auto bundle = AssetBundle::OpenFromMemory(Engine::Bundle::Bytes(file.begin(), file.end()), "languages/en");
  auto db = bundle->LoadAsset<TextAsset>("language_en.bytes");
  ASSERT_TRUE(db);
  t7test::TempDir tmp;
  // SQLite opens the database by path, so the bytes unpacked from the bundle are written to a
  // temporary file first.
  const auto path = tmp.Write("lang.db", std::string(db->bytes().begin(), db->bytes().end()));
  const auto rows = TableRows(path, "en");
  EXPECT_EQ(rows.at("demo_texts"), "texts of the hot update");
  EXPECT_EQ(rows.at("demo_event"), "The winter festival has begun!");
  EXPECT_EQ(rows.at("common_btn_confirm"), "OK") << "launch texts are part of the full table";
}

// Every TEST_P above runs once per value, and the value selects the server that the base fixture
// uses.
INSTANTIATE_TEST_SUITE_P(Servers, PublishedSampleTest, ::testing::Values("serve", "nginx"), webtest::BackendName);

class PackagedSampleTest : public t7test::EngineTest {};

TEST_F(PackagedSampleTest, GameDirectoryHoldsWhatTheLaunchReadsBeforeTheUpdate) {
  t7test::TempDir game;
  // The single address given here is expected in both `PHPUrls` and `APIUrls` of the selected
  // configuration.
  InstallGame(SampleBuild::Sample(), SampleBuild::Get(), game.path(), {"127.0.0.1:5555"});

  auto entrance = T7Framework::EntranceFile::Load((game / "entrance.json").string());
  ASSERT_TRUE(entrance.configs);
  // `at` checks the range. A negative `selectIndex` becomes a huge unsigned number in the cast and
  // so throws as well.
  const auto& config = entrance.configs->at(static_cast<std::size_t>(entrance.selectIndex));
  EXPECT_EQ(*config.PHPUrls, std::vector<std::string>{"127.0.0.1:5555"});
  EXPECT_EQ(*config.APIUrls, std::vector<std::string>{"127.0.0.1:5555"});
  EXPECT_EQ(config.AssetLoadMode, T7Framework::EnumAssetLoadMode::AssetBundle);
  EXPECT_EQ(entrance.applicationVersion, "1.0.3") << "the client configuration is published for this version";

  // The packaged manifest must describe the files beside it. `file_size` throws for a file that is
  // absent, so a missing bundle fails the test too.
  for (auto& [path, entry] : ManifestEntries(ReadText(game / "internal.json")))
    EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(game / path)), entry.at("size").get<std::int64_t>()) << path;
  EXPECT_EQ(ReadText(game / "languages" / "version.txt"), "1\n");
  EXPECT_TRUE(fs::exists(game / "languages" / "en"));
  EXPECT_TRUE(fs::exists(game / "Loading" / "ui" / "EntranceLoading.json"));

  // The launch table: every language, launch texts only.
  for (const char* code : {"en", "zh_CN", "ru"}) {
    // Two launch keys must be present, while `demo_welcome`, a game text, must not have slipped
    // into the launch table.
    const auto rows = TableRows(game / "Loading" / "language.bytes", code);
    EXPECT_TRUE(rows.count("common_txt_remoteproblem")) << code;
    EXPECT_TRUE(rows.count("tipslogin_10")) << code;
    EXPECT_FALSE(rows.count("demo_welcome")) << code;
  }

  // Effects are asked for by a path relative to the game folder, so the folder has to be set
  // before the first load.
  Engine::Application::SetDirectories(persistent.str(), game.str(), game.str());
  for (const char* effect : {"Loading/effect/9011", "Loading/effect/9012", "Loading/effect/9013"})
    EXPECT_NE(Engine::Resources::LoadPrefab(effect), nullptr) << effect;
}

TEST_F(PackagedSampleTest, TheUpdateReplacesChangedBundlesOnly) {
  const auto before = ManifestEntries(ReadText(SampleBuild::Get().packaged / "internal.json"));
  const auto after = ManifestEntries(ReadText(SampleBuild::Get().published / "internal.json"));
  std::set<std::string> fetched, kept;
  for (auto& [path, entry] : after) {
    // A bundle counts as kept only if its path was in the packaged manifest with the same CRC. A
    // new path and a changed CRC both land in `fetched`. Bundles that the update drops are not
    // seen, as only the newer manifest is walked.
    auto old = before.find(path);
    (old != before.end() && old->second.at("crc") == entry.at("crc") ? kept : fetched).insert(path);
  }
  // Whole sets are compared, so adding, renaming or changing a bundle in the sample means updating
  // these lists.
  EXPECT_EQ(fetched, (std::set<std::string>{"art/winter", "configs/bytes", "internal", "lua/core", "lua/events"}));
  EXPECT_EQ(kept, (std::set<std::string>{"art/common", "lua/game", "scriptable", "ui/common/desc", "ui/lobby/desc",
                                         "ui/lobby/res", "sounds/audio/ui", "sounds/bgm", "sounds/voice/en",
                                         "sounds/voice/ja"}));
}

TEST_F(PackagedSampleTest, CachedBuildIsRemadeOnlyWhenTheSourcesChange) {
  t7test::TempDir copy, work;
  // Works on a copy because a source file is overwritten further down, and the real sample is
  // shared with the other tests.
  CopyInto(SampleBuild::Sample(), copy.path());
  bool rebuilt = false;
  BuildSampleCached(copy.path(), work.path(), &rebuilt);
  EXPECT_TRUE(rebuilt);
  // `rebuilt` is still true from the first call, so the check after this passes only if the
  // function writes false itself when it uses the cache.
  BuildSampleCached(copy.path(), work.path(), &rebuilt);
  EXPECT_FALSE(rebuilt);
  // Changes one source file of v2. The same work folder must now be rebuilt, and the value "3" is
  // looked for in the resulting lua/core bundle to prove that the new source went in.
  copy.Write("content/v2/bundles/Lua/core/version.lua.txt", "return { content = \"3\", label = \"x\", extras = {} }\n");
  auto built = BuildSampleCached(copy.path(), work.path(), &rebuilt);
  EXPECT_TRUE(rebuilt);
  auto bundle = AssetBundle::Open((built.published / "lua" / "core").string());
  EXPECT_NE(bundle->LoadAsset<TextAsset>("version.lua.txt")->text().find("\"3\""), std::string::npos);
}

TEST(SampleSources, TextFaultsAreNamed) {
  struct Case {
    const char* texts;
    const char* named;
  };
  // Each row pairs a faulty document with a fragment of the message it must cause. A new rule of
  // the reader can be covered by adding a row.
  const Case cases[] = {
      {R"({"launch": {}})", "no \"languages\""},
      {R"({"languages": ["en", "xx"]})", "\"xx\", not a language code"},
      {R"({"languages": ["en"], "game": {"A": {"ru": "a"}}})", "\"ru\", which is not in \"languages\""},
      {R"({"languages": ["en"], "game": {"A": {"en": 1}}})", "the text must be a string"},
      {R"({"languages": ["en"], "game": {"Key": {"en": "a"}, "KEY": {"en": "b"}}})", "ignores case"},
      {R"({"languages": ["en"], "launch": {"A": {"en": "a"}}, "game": {"A": {"en": "b"}}})", "both a launch and a game text"},
      {R"({"languages": ["en"], "game": {"a b": {"en": "a"}}})", "holds blanks"},
      {"[1]", "not a JSON object"},
  };
  t7test::TempDir dir;
  for (const auto& c : cases) {
    // The same file is overwritten in each round, and its path must appear in the message beside
    // the fault.
    const auto file = dir.Write("texts.json", c.texts);
    try {
      ReadTexts(file);
      ADD_FAILURE() << "accepted: " << c.texts;
    } catch (const DemoError& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    }
  }

  // A later version overrides single texts and adds keys; the rest stays.
  const Texts v1 = ReadTexts(dir.Write("v1.json", R"({"languages": ["en", "ru"], "game": {"A": {"en": "a", "ru": "а"}}})"));
  // This document has no "languages", which the first case above shows to be refused when read
  // alone; with `v1` as the base it is accepted. Key A becomes a2 in en and keeps its ru text from
  // v1, and B is new.
  const Texts v2 = ReadTexts(dir.Write("v2.json", R"({"game": {"A": {"en": "a2"}, "B": {"en": "b"}}})"), &v1);
  EXPECT_EQ(v2.game.at("A"), (std::map<std::string, std::string>{{"en", "a2"}, {"ru", "а"}}));
  EXPECT_EQ(v2.game.at("B").at("en"), "b");
}

TEST(SampleSources, PlaceholdersAreFilledOrNamed) {
  const std::map<std::string, std::string> values{{"HOST", "127.0.0.1:80"}, {"BAD", "a\"b"}};
  // Only @HOST@ is replaced. The lone @ in the mail address, the single @ and the empty pair @@
  // are not placeholders and come out unchanged.
  EXPECT_EQ(Substitute("http://@HOST@/x mail@example.org @ @@", values, "f"), "http://127.0.0.1:80/x mail@example.org @ @@");
  // The first text names a key that is absent from `values`. The second names one that is present,
  // but whose value holds a double quote that would end the JSON string early.
  for (auto [text, named] : {std::pair{"@PORT@", "no value for the placeholder @PORT@"},
                             std::pair{"\"@BAD@\"", "cannot stand inside a JSON string"}}) {
    try {
      Substitute(text, values, "doc.json");
      ADD_FAILURE() << text;
    } catch (const DemoError& e) {
      EXPECT_NE(std::string(e.what()).find(named), std::string::npos) << e.what();
      // `rfind` with position 0 can match only at the start, so this demands that the message
      // begins with the document's name.
      EXPECT_EQ(std::string(e.what()).rfind("doc.json", 0), 0u) << e.what();
    }
  }
}

}  // namespace
