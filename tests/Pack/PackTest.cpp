#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Engine/Core/ProcessState.h"
#include "Engine/Bundle/AssetBundle.h"
#include "Engine/Core/Application.h"
#include "T7Framework/Asset/PreloadAtlasPackageConfig.h"
#include "T7Framework/Utils/FileUtility.h"
#include "T7Framework/Utils/MD5Helper.h"
#include "tests/support/AssetsFixture.h"
#include "tools/pack/Pack.h"
#include "tools/pack/PackCommand.h"

namespace {

namespace fs = std::filesystem;
using namespace Tools::Pack;
using Engine::Bundle::AssetBundle;
using Engine::Bundle::TextAsset;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) out[e.path().lexically_relative(root).generic_string()] = Slurp(e.path());
  return out;
}

void MakeLanguageDb(const fs::path& path, const std::string& table, const std::string& key) {
  fs::create_directories(path.parent_path());
  SQLite::Database db(path.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  db.exec("CREATE TABLE \"" + table + "\" (Id TEXT PRIMARY KEY, Langugae TEXT)");
  SQLite::Statement ins(db, "INSERT INTO \"" + table + "\" VALUES (?, 'text')");
  ins.bind(1, key);
  ins.exec();
}

class PackTest : public t7test::AssetsTest {
 public:  // the fault table's lambdas build content through these
  t7test::TempDir content, out;

  void Put(const std::string& rel, const std::string& text) { content.Write(rel, text); }

  // A small game: scripts, a UI bundle with a dependency, both tables, a language, a voice
  // clip, a CDN directory with two versions and a static file.
  void SampleContent() {
    Put("bundles/Lua/core/main.lua.txt", "print('main')\n");
    Put("bundles/Lua/core/util.lua.txt", "return {}\n");
    Put("bundles/ui/Main/desc/main.prefab", R"({"root":"Main"})");
    Put("bundles/ui/Main/desc/.deps", "ui/common/desc  # shared widgets\n\n");
    Put("bundles/ui/common/desc/button.prefab", R"({"root":"Button"})");
    Put("tables/PreloadAtlasPackage.json", R"({"Datas":[{"Id":30,"PackageName":"c"},{"Id":10,"PackageName":"a"},{"Id":20}]})");
    Put("tables/SpriteIdToURL.json", R"({"Datas":[{"Id":7,"Url":"ui://main/icon"}]})");
    Put("languages/version.txt", "5");
    MakeLanguageDb(content / "languages/zh_CN.db", "zh_CN", "common_btn_ok");
    Put("audios/voice/hello.ogg", "OggS-not-really");
    Put("audios/bgm.wav", "RIFF-not-really");
    Put("cdn/area_map/7/12.json", R"({"config":"{\"default\":2,\"B\":2}"})");
    Put("cdn/area_map/7/3.json", R"({"config":"{\"default\":1,\"A\":1}"})");
    Put("static/checkspeed.txt", "ok");
  }
};

TEST_F(PackTest, SameContentGivesTheSameBytes) {
  SampleContent();
  t7test::TempDir again;
  Pack(content.path(), out.path());
  auto first = Tree(out.path());
  Pack(content.path(), again.path());
  EXPECT_EQ(Tree(again.path()), first);
  Pack(content.path(), out.path());  // over its own earlier output
  EXPECT_EQ(Tree(out.path()), first);
  EXPECT_EQ(first.size(), 15u);
}

TEST_F(PackTest, BundleManifestRecordsSizeCrcAndMd5OfEachFile) {
  SampleContent();
  auto summary = Pack(content.path(), out.path());
  EXPECT_EQ(summary.written.back(), "internal.json") << "the manifest is written after the bundles it lists";

  std::string text = Slurp(out / "internal.json");
  EXPECT_EQ(text.find_first_of(" \n"), std::string::npos) << "no indentation";
  EXPECT_EQ(text.rfind(R"({"bundleVersions":[{"relativePath":"configs/bytes","variant":"","size":)", 0), 0u) << text;
  auto doc = nlohmann::json::parse(text);
  std::vector<std::string> paths;
  for (auto& e : doc["bundleVersions"]) {
    std::string rel = e["relativePath"];
    paths.push_back(rel);
    std::string bytes = Slurp(out / rel);
    EXPECT_EQ(e["size"].get<std::int64_t>(), static_cast<std::int64_t>(bytes.size())) << rel;
    EXPECT_EQ(e["crc"].get<std::uint32_t>(), T7Framework::Utils::FileUtility::CalculateCRC32(std::string_view(bytes))) << rel;
    EXPECT_EQ(e["md5"], T7Framework::Utils::MD5Helper::FileMD5((out / rel).string())) << rel;
    EXPECT_EQ(e["variant"], "");
  }
  EXPECT_EQ(paths, (std::vector<std::string>{"configs/bytes", "internal", "lua/core", "ui/common/desc", "ui/main/desc"}));
}

TEST_F(PackTest, LoaderReadsThePackedOutput) {
  SampleContent();
  Pack(content.path(), out.path());
  Engine::Application::SetDirectories(persistent.str(), out.str(), out.str());
  assets().Init();
  ASSERT_TRUE(assets().bundleManifest());

  auto prefab = assets().Get<Engine::Bundle::JsonAsset>("ui/main/desc/main.prefab");
  ASSERT_TRUE(prefab);
  EXPECT_EQ(prefab->data()["root"], "Main");
  EXPECT_TRUE(assets().Find("ui/common/desc")) << "its dependency opened first";
  EXPECT_EQ(assets().Get<TextAsset>("Lua/core/main.lua.txt")->text(), "print('main')\n");

  Engine::ResetProcessState({"PreloadAtlasPackageConfig"});
  T7Framework::Asset::PreloadAtlasPackageConfig::Init();
  ASSERT_EQ(T7Framework::Asset::PreloadAtlasPackageConfig::Count(), 3);
  T7Framework::Asset::PreloadAtlasPackage row;
  ASSERT_TRUE(T7Framework::Asset::PreloadAtlasPackageConfig::TryGetByIndex(0, row));
  EXPECT_EQ(row.Id(), 10) << "rows sorted by Id";
  ASSERT_TRUE(T7Framework::Asset::PreloadAtlasPackageConfig::TryGetByKey(20, row));
  EXPECT_EQ(row.PackageName(), std::nullopt);
  Engine::ResetProcessState({"PreloadAtlasPackageConfig"});
}

TEST_F(PackTest, LanguageAudioAndCdnDocuments) {
  SampleContent();
  Pack(content.path(), out.path());

  auto lang = AssetBundle::Open((out / "languages/zh_cn").string());
  auto db = lang->LoadAsset<TextAsset>("language_zh_CN.bytes");
  ASSERT_TRUE(db);
  EXPECT_EQ(db->text(), Slurp(content / "languages/zh_CN.db"));
  EXPECT_EQ(Slurp(out / "languages/version.txt"), "5");

  std::string wav = "RIFF-not-really", ogg = "OggS-not-really";
  using T7Framework::Utils::FileUtility;
  EXPECT_EQ(Slurp(out / "audios/version.json"),
            R"({"list":[{"relativePath":"bgm.wav","crc":)" + std::to_string(FileUtility::CalculateCRC32(std::string_view(wav))) +
                R"(},{"relativePath":"voice/hello.ogg","crc":)" +
                std::to_string(FileUtility::CalculateCRC32(std::string_view(ogg))) + "}]}");
  EXPECT_EQ(Slurp(out / "audios/voice/hello.ogg"), ogg);

  EXPECT_EQ(Slurp(out / "cdn/area_map/7/3.txt"), R"({"version":3,"next_version":12,"config":"{\"default\":1,\"A\":1}"})");
  EXPECT_EQ(Slurp(out / "cdn/area_map/7/12.txt"), R"({"version":12,"config":"{\"default\":2,\"B\":2}"})");
  EXPECT_EQ(Slurp(out / "cdn/area_map/7/latest.txt"), Slurp(out / "cdn/area_map/7/12.txt"));
  EXPECT_EQ(Slurp(out / "checkspeed.txt"), "ok");
}

TEST_F(PackTest, ContentFaultsAreNamedAndNothingIsWritten) {
  struct Case {
    const char* label;
    std::function<void(PackTest&)> make;
    const char* fault;
  } cases[] = {
      {"unknown dependency", [](PackTest& t) { t.Put("bundles/a/x.txt", "x"), t.Put("bundles/a/.deps", "b"); },
       "no bundle named b"},
      {"self dependency", [](PackTest& t) { t.Put("bundles/a/x.txt", "x"), t.Put("bundles/a/.deps", "A"); },
       "depends on itself"},
      {"dependency list without assets", [](PackTest& t) { t.Put("bundles/a/.deps", "b"); }, "holds no assets"},
      {"reserved name", [](PackTest& t) { t.Put("bundles/internal/x.txt", "x"); }, "reserved"},
      {"reserved folder", [](PackTest& t) { t.Put("bundles/cdn/x/y.txt", "x"); }, "reserved"},
      {"name with a blank", [](PackTest& t) { t.Put("bundles/my ui/x.txt", "x"); }, "may hold only"},
      {"case clash", [](PackTest& t) { t.Put("bundles/UI/x.txt", "x"), t.Put("bundles/ui/y.txt", "y"); },
       "both make the bundle ui"},
      {"loose file", [](PackTest& t) { t.Put("bundles/x.txt", "x"); }, "belong to no bundle"},
      {"bundle inside a bundle's path", [](PackTest& t) { t.Put("bundles/lua/x.txt", "x"), t.Put("bundles/lua/core/y.txt", "y"); },
       "needs a folder where lua is a file"},
      {"repeated table id", [](PackTest& t) { t.Put("tables/SpriteIdToURL.json", R"({"Datas":[{"Id":1},{"Id":1}]})"); },
       "Id 1 repeats"},
      {"wrong table field", [](PackTest& t) { t.Put("tables/SpriteIdToURL.json", R"({"Datas":[{"Id":1,"PackageName":"x"}]})"); },
       "unknown member \"PackageName\""},
      {"id out of range", [](PackTest& t) { t.Put("tables/PreloadAtlasPackage.json", R"({"Datas":[{"Id":4294967296}]})"); },
       "32-bit integer"},
      {"unknown table", [](PackTest& t) { t.Put("tables/Other.json", "{}"); }, "not a table source"},
      {"table also in the folder",
       [](PackTest& t) {
         t.Put("tables/SpriteIdToURL.json", R"({"Datas":[]})");
         t.Put("bundles/configs/bytes/SpriteIdToURL.bytes", "x");
       },
       "also generated from tables/"},
      {"unknown language", [](PackTest& t) { MakeLanguageDb(t.content / "languages/xx.db", "xx", "k"); }, "language code"},
      {"table named otherwise", [](PackTest& t) { MakeLanguageDb(t.content / "languages/en.db", "english", "k"); },
       "needs a table \"en\""},
      {"upper-case key", [](PackTest& t) { MakeLanguageDb(t.content / "languages/en.db", "en", "Common_Ok"); },
       "key \"Common_Ok\" is not lower case"},
      {"not a database", [](PackTest& t) { t.Put("languages/en.db", "plain text, no database"); }, "not a readable SQLite"},
      {"cdn source name", [](PackTest& t) { t.Put("cdn/notice/latest.json", "{}"); }, "<version>.json"},
      {"cdn version fields", [](PackTest& t) { t.Put("cdn/notice/1.json", R"({"version":1})"); }, "written by the pack"},
      {"cdn source not an object", [](PackTest& t) { t.Put("cdn/notice/1.json", "[]"); }, "must be a JSON object"},
      {"static over generated", [](PackTest& t) { t.Put("bundles/a/x.txt", "x"), t.Put("static/internal.json", "{}"); },
       "written twice"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(content.path());
    fs::create_directories(content.path());
    fs::remove_all(out.path());
    c.make(*this);
    try {
      Pack(content.path(), out.path());
      ADD_FAILURE() << "packed";
    } catch (const PackError& e) {
      EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(out.path())) << "nothing written";
  }
}

TEST_F(PackTest, CommandReportsFaultsWithAnExitCode) {
  Put("bundles/a/x.txt", "x");
  std::ostringstream msg, err;
  EXPECT_EQ(RunPack(content.str(), out.str(), msg, err), 0);
  EXPECT_NE(msg.str().find("packed 2 bundles"), std::string::npos) << msg.str();

  Put("bundles/a/.deps", "nothing");
  EXPECT_EQ(RunPack(content.str(), out.str(), msg, err), 2);
  EXPECT_NE(err.str().find("no bundle named nothing"), std::string::npos) << err.str();
}

}  // namespace
