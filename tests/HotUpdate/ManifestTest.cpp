// The manifest formats, the path rule and the small text rules of the hot update, without
// a network.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>

#include "T7Framework/Asset/AssetHotfixManager.h"
#include "T7Framework/Asset/BundleVersion.h"
#include "T7Framework/Asset/DownloadTask.h"
#include "tests/support/TempDir.h"

namespace {

using namespace T7Framework::Asset;

// Checks how manifest text is parsed and written, which entry paths are accepted, how temporary
// file names are built, and two text helpers, all on strings in memory. Most refusal cases build a
// small document with Entry and Doc and hand it to Message, which turns the parser's result into
// text: the words of the ManifestError, or "<parsed>" on success. Message catches no other
// exception type, so a different one fails the test. The tests share no changing state, so their
// order does not matter.
std::string Message(const std::string& json) {
  try {
    ParseBundleVersionFile(json, "pub/internal.json");
  } catch (const ManifestError& e) {
    return e.what();
  }
  return "<parsed>";
}

// Upper and lower case digits are mixed, so each accepted document that uses this value also shows
// that both cases are valid.
const char* kMd5 = "0123456789abcdef0123456789ABCDEF";

// The entry is pasted in as raw JSON, which lets a caller pass a bare 3 or two entries joined by a
// comma.
std::string Doc(const std::string& entry) { return std::string("{\"bundleVersions\":[") + entry + "]}"; }
// Size, crc and md5 are raw JSON fragments, so a test can pass -1, 1.5 or a number as md5; an md5
// string must bring its own quotes. The path is quoted here but not escaped, so it must not hold a
// quote or backslash.
std::string Entry(const std::string& path, const std::string& size = "1", const std::string& crc = "2",
                  const std::string& md5 = std::string("\"") + kMd5 + "\"") {
  return "{\"relativePath\":\"" + path + "\",\"variant\":\"\",\"size\":" + size + ",\"crc\":" + crc + ",\"md5\":" + md5 + "}";
}

TEST(Manifest, WritesWhatThePublisherWritesAndReadsItBack) {
  BundleVersionFile file;
  file.bundleVersions.push_back({"lua/core", "", 1234, 4294967295u, "00112233445566778899aabbccddeeff"});
  // The quote, backslash and newline force escaping, and the zero size and crc must still be
  // written out.
  file.bundleVersions.push_back({"ui/\"odd\"\\name\n", "hd", 0, 0, "ffeeddccbbaa99887766554433221100"});
  const std::string text = SerializeBundleVersionFile(file);

  // The same document as the publisher's JSON library writes it.
  nlohmann::ordered_json doc;
  doc["bundleVersions"] = nlohmann::ordered_json::array();
  for (auto& bv : file.bundleVersions)
    doc["bundleVersions"].push_back(
        {{"relativePath", bv.relativePath}, {"variant", bv.variant}, {"size", bv.size}, {"crc", bv.crc}, {"md5", bv.md5}});
  // An ordered_json keeps insertion order and dump() adds no whitespace, so this comparison fixes
  // the member order and escaping byte for byte.
  EXPECT_EQ(text, doc.dump());

  EXPECT_EQ(ParseBundleVersionFile(text, "x").bundleVersions, file.bundleVersions);
  // Members in any order, unknown ones ignored, variant optional.
  auto other = ParseBundleVersionFile(
      std::string("{\"extra\":[1,{}],\"bundleVersions\":[{\"md5\":\"") + kMd5 +
          "\",\"crc\":7,\"note\":null,\"size\":3,\"relativePath\":\"a/b\"}]}  \n",
      "x");
  ASSERT_EQ(other.bundleVersions.size(), 1u);
  EXPECT_EQ(other.bundleVersions[0].relativePath, "a/b");
  EXPECT_EQ(other.bundleVersions[0].crc, 7u);
  EXPECT_EQ(other.bundleVersions[0].variant, "");
  // An empty array is a valid manifest, unlike a missing "bundleVersions".
  EXPECT_EQ(ParseBundleVersionFile("{\"bundleVersions\":[]}", "x").bundleVersions.size(), 0u);
}

TEST(Manifest, NamesTheDocumentEntryAndMemberAtFault) {
  struct Case {
    std::string json;
    std::string message;
  };
  // Boundary values sit just outside the range: 4294967296 is one more than a 32-bit crc can hold.
  // The bad second entry is reported as bundleVersions[1], so indexes count from zero.
  const Case cases[] = {
      {"", "pub/internal.json: not JSON"},
      {"[1]", "not a JSON object"},
      {"{\"bundleVersions\":[]} x", "pub/internal.json: not a JSON object"},
      {"{\"bundleVersions\":[]} {}", "unexpected text after the JSON object"},
      {"{}", "the member \"bundleVersions\" is missing"},
      {"{\"bundleVersions\":{}}", "\"bundleVersions\" is not an array"},
      {Doc("3"), "bundleVersions[0] is not an object"},
      {Doc(Entry("a") + "," + Entry("b", "-1")), "bundleVersions[1].size is not a non-negative integer"},
      {Doc(Entry("a", "1.5")), "bundleVersions[0].size is not a non-negative integer"},
      {Doc(Entry("a", "1", "4294967296")), "bundleVersions[0].crc is not an unsigned 32-bit integer"},
      {Doc(Entry("a", "1", "-2")), "bundleVersions[0].crc is not an unsigned 32-bit integer"},
      {Doc(Entry("a", "1", "2", "\"abc\"")), "bundleVersions[0].md5 is not 32 hexadecimal digits"},
      {Doc(Entry("a", "1", "2", "5")), "bundleVersions[0].md5 is not a string"},
      {Doc("{\"relativePath\":\"a\",\"size\":1,\"crc\":2}"), "bundleVersions[0].md5 is missing"},
      {Doc("{\"size\":1,\"crc\":2,\"md5\":\"" + std::string(kMd5) + "\"}"), "bundleVersions[0].relativePath is missing"},
  };
  // A substring match lets a case state only the part it cares about. A document accepted by
  // mistake fails too, because "<parsed>" contains none of the expected texts.
  for (const auto& c : cases) EXPECT_NE(Message(c.json).find(c.message), std::string::npos) << c.json << "\n" << Message(c.json);
}

TEST(Manifest, RefusesPathsThatWouldLeaveTheirDirectory) {
  // "a/.." is refused although it never climbs above its starting directory, so staying inside is
  // not enough.
  for (const char* bad : {"", "/etc/passwd", "..", "../x", "a/../../x", "a/..", "a/b/../../.."})
    EXPECT_NE(Message(Doc(Entry(bad))).find("the relative path \"" + std::string(bad) + "\" is refused"), std::string::npos)
        << bad;
  // The explicit length keeps the embedded null; a plain literal would end at "a", which is
  // accepted.
  EXPECT_FALSE(IsSafeRelativePath(std::string_view("a\0b", 3)));
  // Dots are refused only as a whole ".." component, so "a/..b" and "..." pass.
  for (const char* good : {"a", "a/b.bundle", "a/..b", "...", "./a", "a//b"}) EXPECT_TRUE(IsSafeRelativePath(good)) << good;
}

// An entry may not land on what the shell keeps beside the bundles, nor be named like any
// download's temporary file: a published "settings.db" once replaced the settings store.
TEST(Manifest, RefusesEntriesNamedLikeTheShellsOwnFiles) {
  for (const char* own : {"settings.db", "Settings.DB", "settings.db-wal", "internal.json", "lang.a", "pl_pl.a",
                          "debugLog", "languages/zh_cn", "audios/version.json", "AudioStream/a.idx", "debug/core/x.lua.txt",
                          "x/a.tmp", "x/A.TMP", "x/a.bundle.tmp", "x/a.bundle.tmp.validator", "x/a.bundle.TMP.Validator",
                          "x/a.tmp/b"})
    EXPECT_NE(Message(Doc(Entry(own))).find("the entry \"" + std::string(own) + "\" is refused"), std::string::npos)
        << own;
  // Near misses must stay listable: "lua/settings.db" is not at the top level, "debugger/x" only
  // begins like a reserved folder, and "x/a.tmpl" only begins like a temporary suffix.
  for (const char* fine : {"ui/languages.bundle", "x/a.tmpl", "x/a.tmp.b", "x/a.validator", "debugger/x", "audios2/x",
                           "lua/settings.db", "internal"})
    EXPECT_EQ(Message(Doc(Entry(fine))), "<parsed>") << fine;
}

TEST(Manifest, AudioManifest) {
  auto list = ParseRemoteResVersionList(R"({"list":[{"relativePath":"voice/a.ogg","crc":5},{"relativePath":"b","crc":0}]})", "v");
  ASSERT_EQ(list.list.size(), 2u);
  EXPECT_EQ(list.list[0].relativePath, "voice/a.ogg");
  EXPECT_EQ(list.list[0].crc, 5u);
  // Audio entries obey the same rule against leaving the directory.
  EXPECT_THROW(ParseRemoteResVersionList(R"({"list":[{"relativePath":"../a","crc":5}]})", "v"), ManifestError);
  EXPECT_THROW(ParseRemoteResVersionList(R"({"list":[{"relativePath":"a"}]})", "v"), ManifestError);
  EXPECT_THROW(ParseRemoteResVersionList("", "v"), ManifestError);
}

// No entry a manifest may list shares its temporary file or resume note with another
// entry, or is (or lies below) another entry's temporary file or note: "a/b.bundle" and
// "a/b.manifest" once shared "a/b.tmp", and an entry "a/b.tmp" was destroyed by the
// download of "a/b.bundle".
TEST(DownloadInfoTest, TemporaryNamesNeverMeetAnotherEntry) {
  // The suffix is added to the full name instead of replacing the extension, which keeps
  // "a/b.bundle" and "a/b.manifest" apart.
  EXPECT_EQ(DownloadInfo("u", "a/b.bundle").TempPath(), "a/b.bundle.tmp");
  EXPECT_EQ(DownloadInfo("u", "languages/zh_cn_tmp").TempPath(), "languages/zh_cn_tmp.tmp");
  const std::pair<const char*, const char*> pairs[] = {
      {"x/a.bundle", "x/a.manifest"}, {"x/a.bundle", "x/a.tmp"},          {"x/a", "x/a.tmp"},
      {"x/a.bundle", "x/a.bundle.tmp"}, {"x/a.bundle", "x/a.bundle.tmp.validator"},
      {"x/a.bundle", "x/a.bundle.tmp/y"}, {"x/a", "x/a.validator"},        {"x/a.tar.gz", "x/a.tar.bz2"},
      {"x/a", "x/a.tmp.validator"},    {"x/a.b", "x/a.b.validator"},      {"x/a", "x/A"},
  };
  // Asks the real parser, so a name it refuses need not be kept apart from anything.
  auto listable = [](const std::string& p) { return Message(Doc(Entry(p))) == "<parsed>"; };
  auto note = [](const std::string& p) { return DownloadInfo("u", p).TempPath() + ".validator"; };
  // `name` is `file`, or a folder of it.
  auto reaches = [](const std::string& name, const std::string& file) {
    // The slash test matters: "x/a.tmp" is a prefix of "x/a.tmpl" but not a folder above it.
    return name == file || (file.size() > name.size() && file.starts_with(name) && file[name.size()] == '/');
  };
  for (auto [a, b] : pairs) {
    // Both orders are tried because reaches() looks one way only, and a refused x skips the checks
    // for that order.
    for (auto [x, y] : {std::pair<std::string, std::string>{a, b}, {b, a}}) {
      if (!listable(x)) continue;
      const std::string tx = DownloadInfo("u", x).TempPath();
      EXPECT_TRUE(tx != x && note(x) != x) << x;
      if (!listable(y)) continue;
      EXPECT_NE(tx, DownloadInfo("u", y).TempPath()) << x << " / " << y;
      EXPECT_NE(note(x), note(y)) << x << " / " << y;
      EXPECT_NE(tx, note(y)) << x << " / " << y;
      EXPECT_FALSE(reaches(tx, y) || reaches(note(x), y)) << x << " / " << y;
    }
  }
  // The pairs that once met are still both listable: they are kept apart, not refused.
  EXPECT_TRUE(listable("x/a.bundle") && listable("x/a.manifest") && listable("x/a.tmpl"));

  DownloadInfo info("http://a", "x/y.bin");
  // An empty local path is ignored, so the path given to the constructor stays.
  info.SetLocalPath("").SetRemoteUrl("http://b");
  EXPECT_EQ(info.LocalPath, "x/y.bin");
  info.SetLocalPath("z/w.bin");
  EXPECT_EQ(info.RemoteUrl, "http://b");
  EXPECT_EQ(info.LocalPath, "z/w.bin");
  EXPECT_EQ(info.TempPath(), "x/y.bin.tmp");  // fixed at construction
  // An empty path gives an empty name, not a bare ".tmp".
  EXPECT_EQ(DownloadInfo("u", "").TempPath(), "");
}

TEST(HotfixText, SpeedAndLanguageFileNames) {
  // The MB unit starts above 1048576, which itself still prints as 1024 KB/S. The last value is
  // 3145731, about 3.000003 MB, and prints without decimals.
  const std::pair<double, const char*> speeds[] = {
      {2097152, "2 MB/S"}, {1536, "1.5 KB/S"}, {1048576, "1024 KB/S"}, {0, "0 KB/S"}, {1048577 * 3.0, "3 MB/S"},
  };
  for (auto [bps, text] : speeds) EXPECT_EQ(AssetHotfixManager::FormatSpeed(bps), text) << bps;

  // Everything is lowercased, but the hyphen becomes an underscore only in the zh names; "pt-BR"
  // keeps its own.
  const std::pair<const char*, const char*> names[] = {
      {"zh-CN", "zh_cn"}, {"zh-TW", "zh_tw"}, {"EN", "en"}, {"zh_CN", "zh_cn"}, {"pt-BR", "pt-br"},
  };
  for (auto [type, file] : names) EXPECT_EQ(AssetHotfixManager::LanguageFileName(type), file) << type;
  EXPECT_THROW(AssetHotfixManager::LanguageFilePath(".."), ManifestError);
}

}  // namespace
