#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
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
#include "T7Framework/Utils/ManifestSignature.h"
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

// Everything at `root` as it stands: each entry's kind, mode and bytes (or link target),
// so that a comparison catches a file rewritten, added, removed, retyped or re-moded.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> out;
  auto record = [&](const fs::path& p, const std::string& rel) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) return;
    std::string mode = std::to_string(st.st_mode & 07777);
    if (S_ISLNK(st.st_mode))
      out[rel] = "link " + fs::read_symlink(p).string();
    else if (S_ISDIR(st.st_mode))
      out[rel] = "folder " + mode;
    else
      out[rel] = "file " + mode + " " + Slurp(p);
  };
  record(root, ".");
  std::error_code ec;
  if (fs::is_directory(fs::symlink_status(root, ec)))
    for (auto& e : fs::recursive_directory_iterator(root)) record(e.path(), e.path().lexically_relative(root).string());
  return out;
}

// Names a pack left beside `out` (its scratch folder, an old output set aside).
std::vector<std::string> LeftBeside(const fs::path& out) {
  std::vector<std::string> left;
  for (auto& e : fs::directory_iterator(out.parent_path()))
    if (e.path().filename().string().rfind("." + out.filename().string() + ".", 0) == 0)
      left.push_back(e.path().filename().string());
  return left;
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
  t7test::TempDir content, out, outside;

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
      // Values a table row may not hold, each named with its file, row and field.
      {"id of 2^64-1", [](PackTest& t) { t.Put("tables/SpriteIdToURL.json", R"({"Datas":[{"Id":18446744073709551615}]})"); },
       "SpriteIdToURL.json: row 0: \"Id\" must be a 32-bit integer, not 18446744073709551615"},
      {"id just above the range",
       [](PackTest& t) { t.Put("tables/SpriteIdToURL.json", R"({"Datas":[{"Id":1},{"Id":2147483648}]})"); },
       "row 1: \"Id\" must be a 32-bit integer, not 2147483648"},
      {"id just below the range",
       [](PackTest& t) { t.Put("tables/PreloadAtlasPackage.json", R"({"Datas":[{"Id":-2147483649}]})"); },
       "PreloadAtlasPackage.json: row 0: \"Id\" must be a 32-bit integer"},
      {"fractional id", [](PackTest& t) { t.Put("tables/SpriteIdToURL.json", R"({"Datas":[{"Id":1.5}]})"); },
       "row 0: \"Id\" must be a 32-bit integer, not 1.5"},
      {"id as text", [](PackTest& t) { t.Put("tables/SpriteIdToURL.json", R"({"Datas":[{"Id":"7"}]})"); },
       "row 0: \"Id\" must be a 32-bit integer, not \"7\""},
      {"text field a number", [](PackTest& t) { t.Put("tables/SpriteIdToURL.json", R"({"Datas":[{"Id":1,"Url":5}]})"); },
       "row 0: \"Url\" must be a string"},
      {"member given twice",
       [](PackTest& t) { t.Put("tables/SpriteIdToURL.json", R"({"Datas":[{"Id":1},{"Id":4294967296,"Id":2}]})"); },
       "SpriteIdToURL.json: Datas[1]: member \"Id\" appears twice"},
      {"table not JSON", [](PackTest& t) { t.Put("tables/SpriteIdToURL.json", R"({"Datas":[{"Id":1,}]})"); },
       "SpriteIdToURL.json: not valid JSON ([json.exception.parse_error.101] parse error at line 1"},
      {"prefab not JSON", [](PackTest& t) { t.Put("bundles/ui/main.prefab", "{\"root\":\n  Main}"); },
       "main.prefab: not valid JSON ([json.exception.parse_error.101] parse error at line 2"},
      {"material in capitals not JSON", [](PackTest& t) { t.Put("bundles/ui/Skin.MAT", "color: red"); },
       "Skin.MAT: not valid JSON"},
      {"prefab member given twice", [](PackTest& t) { t.Put("bundles/ui/a.sound", R"({"clips":[{"id":1,"id":2}]})"); },
       "a.sound: clips[0]: member \"id\" appears twice"},
      // Links in the content would publish whatever they point at.
      {"linked file",
       [](PackTest& t) {
         t.Put("bundles/a/x.txt", "x");
         fs::create_symlink(t.outside.Write("secret", "root:hash"), t.content / "bundles/a/shadow.txt");
       },
       "bundles/a/shadow.txt: is a symbolic link"},
      {"linked folder",
       [](PackTest& t) {
         t.outside.Write("etc/passwd", "root:x");
         fs::create_directories(t.content / "static");
         fs::create_symlink(t.outside / "etc", t.content / "static/etc");
       },
       "static/etc: is a symbolic link"},
      {"linked content part",
       [](PackTest& t) {
         t.outside.Write("audio/a.ogg", "OggS");
         fs::create_symlink(t.outside / "audio", t.content / "audios");
       },
       "audios: is a symbolic link"},
      {"linked dependency list",
       [](PackTest& t) {
         t.Put("bundles/a/x.txt", "x");
         fs::create_symlink(t.outside.Write("secret", "root:hash"), t.content / "bundles/a/.deps");
       },
       "bundles/a/.deps: is a symbolic link"},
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

// One run names every fault of the content, down to each faulty row, so a publisher fixes
// them all at once.
TEST_F(PackTest, EveryFaultOfARunIsNamed) {
  fs::remove_all(out.path());
  Put("tables/SpriteIdToURL.json", R"({"Datas":[{"Id":"1"},{"Id":2},{"Id":3,"Url":5}]})");
  Put("bundles/my ui/x.txt", "x");
  Put("bundles/my ui/y.txt", "y");
  Put("bundles/ui/main.prefab", "{");
  Put("cdn/notice/latest.json", "{}");
  MakeLanguageDb(content / "languages/xx.db", "xx", "k");
  try {
    Pack(content.path(), out.path());
    ADD_FAILURE() << "packed";
  } catch (const PackError& e) {
    const std::string what = e.what();
    EXPECT_EQ(what.rfind("6 faults, nothing was written:", 0), 0u) << what;
    for (const char* fault : {"SpriteIdToURL.json: row 0: \"Id\" must be a 32-bit integer",
                              "SpriteIdToURL.json: row 2: \"Url\" must be a string", "my ui: bundle folder names",
                              "main.prefab: not valid JSON", "latest.json: CDN sources are named", "xx.db: expected"})
      EXPECT_NE(what.find(fault), std::string::npos) << fault << " in " << what;
  }
  EXPECT_FALSE(fs::exists(out.path())) << "nothing written";
}

// Under a limit on the size of files this process writes, with the signal that would end it
// ignored, so that a write past the limit fails as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    handler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved_;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, handler_);
  }

 private:
  rlimit saved_{};
  sighandler_t handler_{};
};

TEST_F(PackTest, AFailedPackLeavesTheEarlierOutputAsItWas) {
  // A long path for OUT, so that one long content name fits below CONTENT but not below it.
  const std::string longFolder = std::string(250, 'p') + "/" + std::string(250, 'q') + "/" + std::string(250, 'r');
  fs::path deep = out / "d";
  while (deep.string().size() + 1 + longFolder.size() + 1 + 100 < 4096) deep /= std::string(50, 'o');
  // OUT/<longFolder>/<name> one longer than a path may be; the folder alone fits.
  const std::string longName(4096 - (deep.string().size() + 1 + longFolder.size() + 1) + 1, 'f');
  struct Case {
    const char* label;
    fs::path outDir;
    std::function<void(PackTest&)> change;
    std::function<std::string(const fs::path& outDir)> named;  // what the error must name
    rlim_t sizeLimit = RLIM_INFINITY;
  } cases[] = {
      {"a name too long below OUT", deep,
       [&](PackTest& t) { t.Put("static/" + longFolder + "/" + longName, "x"); },
       [&](const fs::path& o) { return (o / longFolder / longName).string() + ": cannot be written"; }},
      {"a full disk", out.path(), [](PackTest& t) { t.Put("static/big.bin", std::string(256 << 10, 'b')); },
       [](const fs::path& o) { return (o / "big.bin").string() + ": cannot be written"; }, 128 << 10},
      {"a content fault", out.path(), [](PackTest& t) { t.Put("bundles/ui/Main/desc/.deps", "nowhere"); },
       [](const fs::path&) { return std::string("no bundle named nowhere"); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(content.path());
    fs::remove_all(out.path());
    SampleContent();
    Pack(content.path(), c.outDir);
    const auto before = Snapshot(c.outDir);
    ASSERT_EQ(before.count("internal.json"), 1u);

    c.change(*this);
    try {
      FileSizeLimit limit(c.sizeLimit);
      Pack(content.path(), c.outDir);
      ADD_FAILURE() << "packed";
    } catch (const PackError& e) {
      EXPECT_NE(std::string(e.what()).find(c.named(c.outDir)), std::string::npos) << e.what();
    }
    EXPECT_EQ(Snapshot(c.outDir), before);
    EXPECT_EQ(LeftBeside(c.outDir), std::vector<std::string>{});
  }
}

TEST_F(PackTest, WhatStandsInOutIsReplacedNeverWrittenThrough) {
  SampleContent();
  t7test::TempDir fresh;
  Pack(content.path(), fresh.path());
  Pack(content.path(), out.path());

  // A folder where a bundle goes, and links where a bundle folder and the manifest go.
  fs::remove(out / "lua/core");
  fs::create_directories(out / "lua/core/in-the-way");
  outside.Write("victim.json", "keep me");
  outside.Write("ui/keep.txt", "keep me too");
  fs::remove(out / "internal.json");
  fs::create_symlink(outside / "victim.json", out / "internal.json");
  fs::remove_all(out / "ui");
  fs::create_directory_symlink(outside / "ui", out / "ui");
  const auto outsideBefore = Snapshot(outside.path());

  Pack(content.path(), out.path());
  EXPECT_EQ(Snapshot(out.path()), Snapshot(fresh.path()));
  EXPECT_EQ(Snapshot(outside.path()), outsideBefore);
  EXPECT_EQ(LeftBeside(out.path()), std::vector<std::string>{});
}

TEST_F(PackTest, OutputIsReadableByAllWhateverTheSourceModes) {
  SampleContent();
  fs::permissions(content / "static/checkspeed.txt", fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions(content / "audios/voice", fs::perms::owner_all);
  fs::permissions(content / "bundles/Lua/core/main.lua.txt", fs::perms::owner_all | fs::perms::group_all);
  fs::remove(out.path());  // made afresh, not an existing folder's mode kept
  const mode_t savedMask = ::umask(077);
  Pack(content.path(), out.path());
  ::umask(savedMask);

  std::size_t files = 0;
  for (auto& [rel, entry] : Snapshot(out.path())) {
    bool folder = entry.rfind("folder ", 0) == 0;
    files += !folder;
    EXPECT_EQ(entry.substr(0, entry.find(' ', folder ? 7 : 5)), folder ? "folder 493" : "file 420") << rel;
  }
  EXPECT_EQ(files, 15u);
}

TEST_F(PackTest, OutputsThatAreNoEarlierPackAreRefusedAndKept) {
  using Paths = std::pair<fs::path, fs::path>;  // CONTENT and OUT
  struct Case {
    const char* label;
    std::function<Paths(PackTest&)> make;
    const char* fault;
  } cases[] = {
      {"a file", [](PackTest& t) { return Paths{t.content.path(), t.outside.Write("out", "data")}; },
       "out: is not a folder"},
      {"a link to a folder",
       [](PackTest& t) {
         t.outside.Write("real/internal.json", "{}");
         fs::create_directory_symlink(t.outside / "real", t.outside / "out");
         return Paths{t.content.path(), t.outside / "out"};
       },
       "out: is a symbolic link"},
      {"a folder of other files",
       [](PackTest& t) { return Paths{t.content.path(), t.outside.Write("home/notes.txt", "mine").parent_path()}; },
       "home: holds files but no internal.json"},
      {"holding the content folder",
       [](PackTest& t) {
         t.outside.Write("pub/internal.json", "{}");
         fs::copy(t.content.path(), t.outside / "pub/src", fs::copy_options::recursive);
         return Paths{t.outside / "pub/src", t.outside / "pub"};
       },
       "may not lie inside each other"},
      {"inside the content folder", [](PackTest& t) { return Paths{t.content.path(), t.content / "static/out"}; },
       "may not lie inside each other"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(content.path());
    fs::remove_all(outside.path());
    fs::create_directories(outside.path());
    SampleContent();
    const auto [from, target] = c.make(*this);
    const auto before = Snapshot(target.parent_path()), contentBefore = Snapshot(content.path());
    try {
      Pack(from, target);
      ADD_FAILURE() << "packed";
    } catch (const PackError& e) {
      EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
    }
    EXPECT_EQ(Snapshot(target.parent_path()), before);
    EXPECT_EQ(Snapshot(content.path()), contentBefore);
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

// The signature covers the manifest's exact bytes, which stay what an unsigned pack
// writes; a key that is no key stops the pack before OUT changes.
TEST_F(PackTest, SigningWritesADetachedSignatureOfTheManifestBytes) {
  namespace Signature = T7Framework::Utils::ManifestSignature;
  SampleContent();
  Pack(content.path(), out.path());
  const std::string unsigned_ = Slurp(out / "internal.json");
  EXPECT_FALSE(fs::exists(out / "internal.json.sig"));

  const t7test::TempDir keys;
  std::ostringstream msg, err;
  ASSERT_EQ(RunKeygen((keys / "k").string(), msg, err), 0) << err.str();
  EXPECT_EQ(fs::status(keys / "k.key").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(RunKeygen((keys / "k").string(), msg, err), 1) << "a key was overwritten";
  EXPECT_NE(err.str().find("exists already"), std::string::npos) << err.str();

  ASSERT_EQ(RunPack(content.str(), out.str(), msg, err, (keys / "k.key").string()), 0) << err.str();
  EXPECT_NE(msg.str().find("internal.json signed"), std::string::npos) << msg.str();
  const std::string manifest = Slurp(out / "internal.json");
  EXPECT_EQ(manifest, unsigned_);
  const std::string publicKey = Slurp(keys / "k.pub");
  EXPECT_TRUE(Signature::Verify(publicKey, manifest, Slurp(out / "internal.json.sig")).ok());

  const auto before = Snapshot(out.path());
  keys.Write("bad.key", "-----BEGIN PRIVATE KEY-----\nnot a key\n-----END PRIVATE KEY-----\n");
  EXPECT_EQ(RunPack(content.str(), out.str(), msg, err, (keys / "bad.key").string()), 2);
  EXPECT_NE(err.str().find("bad.key"), std::string::npos) << err.str();
  EXPECT_EQ(Snapshot(out.path()), before);
}

}  // namespace

namespace {

// The published tree follows the newest client configuration of each platform: every
// root it names (both lists, any host) gets the bundles below the update path and the
// language files below the language path; a configuration that does not say where is a
// fault naming it, and nothing is written.
TEST_F(PackTest, PublishedTreeFollowsTheClientConfiguration) {
  SampleContent();
  Put("cdn/client_config/common/1.3.1007/android/1.json",
      R"({"config":{"gameUpdatePath":"9","resUpdateCDNUrlRootList":"http://x/old"}})");
  Put("cdn/client_config/common/1.3.1007/android/2.json",
      R"({"config":{"gameUpdatePath":"4","language_res":"5","resUpdateCDNUrlRootList":"http://@HTTP_HOST@/a||https://cdn.example/b/",)"
      R"("resUpdateRawUrlRootList":"http://@HTTP_HOST@/a"}})");
  PackOptions publish;
  publish.publish = true;
  Pack(content.path(), out.path(), publish);
  const auto tree = Tree(out.path());
  for (const char* root : {"a", "b"}) {
    const std::string r = root;
    EXPECT_TRUE(tree.count(r + "/4/android/internal.json")) << r;
    EXPECT_TRUE(tree.count(r + "/4/android/lua/core")) << r;
    EXPECT_TRUE(tree.count(r + "/5/android/languages/zh_cn")) << r;
    EXPECT_TRUE(tree.count(r + "/5/android/languages/version.txt")) << r;
    EXPECT_FALSE(tree.count(r + "/9/android/internal.json")) << "an older configuration's path";
  }
  EXPECT_TRUE(tree.count("cdn/area_map/7/latest.txt"));
  EXPECT_EQ(tree.at("cdn/checkspeed.txt"), "ok\n");
  EXPECT_FALSE(tree.count("internal.json")) << "nothing of a data directory at the top";
  // A second publish replaces the first.
  Pack(content.path(), out.path(), publish);

  struct Case {
    const char* config;
    const char* message;
  } cases[] = {
      {R"({"config":{"resUpdateCDNUrlRootList":"http://h/a"}})", "\"gameUpdatePath\" must name the update path"},
      {R"({"config":{"gameUpdatePath":"../up","resUpdateCDNUrlRootList":"http://h/a"}})", "\"gameUpdatePath\""},
      {R"({"config":{"gameUpdatePath":"1"}})", "names no resource root"},
      {R"({"config":{"gameUpdatePath":"1","resUpdateCDNUrlRootList":"http://h/../etc"}})", "cannot be a served folder"},
      {R"({"config":{"gameUpdatePath":"1","resUpdateCDNUrlRootList":"res1"}})", "is not a URL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config);
    Put("cdn/client_config/common/1.3.1007/android/2.json", c.config);
    t7test::TempDir fresh;
    const fs::path target = fresh / "tree";
    try {
      Pack(content.path(), target, publish);
      ADD_FAILURE() << "packed";
    } catch (const PackError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("client_config/common/1.3.1007/android/latest.txt"), std::string::npos)
          << e.what();
    }
    EXPECT_FALSE(fs::exists(target));
  }
}

}  // namespace
