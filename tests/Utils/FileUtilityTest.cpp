/*
 * Runs the file helpers against real temporary folders: checksums, path trimming, tree copy, move
 * and delete, text decoding and atomic replacement. Most tests build a small tree, call one helper
 * and compare what is left on disk. Tree flattens a folder into a set of path and content pairs,
 * so a lost, altered or left-over file fails the same comparison. Write failures are provoked by
 * lowering the process-wide file size limit, which has to be restored before anything else writes.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include "T7Framework/Utils/FileIO.h"
#include "T7Framework/Utils/FileUtility.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using T7Framework::Utils::FileUtility;
using T7Framework::Utils::ReadWholeFile;
using T7Framework::Utils::WriteFileAtomically;

namespace {

// Reads in binary mode so that no byte is translated. A file that cannot be opened reads as an
// empty string, so a comparison with "" does not prove that the file exists.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file below root as "relative/path=content".
std::set<std::string> Tree(const fs::path& root) {
  // A set makes the result independent of the order in which the file system lists entries. Empty
  // folders leave no trace in it, so tests that care about them check separately.
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) out.insert(fs::relative(e.path(), root).generic_string() + "=" + Slurp(e.path()));
  return out;
}

TEST(FileUtilityCrc, KnownVectors) {
  // Fixed expected values catch a mistake shared by both implementations, which comparing one with
  // the other cannot reveal.
  EXPECT_EQ(FileUtility::CalculateCRC32(std::string_view("abc")), 0xC4213FE5u);
  EXPECT_EQ(FileUtility::CalculateCRC32(std::string_view()), 0u);
  std::vector<std::uint8_t> abc{'a', 'b', 'c'};
  EXPECT_EQ(FileUtility::CalculateCRC32Bitwise(abc), 0xC4213FE5u);
  EXPECT_EQ(FileUtility::CalculateCRC32Bitwise({}), 0u);
}

TEST(FileUtilityCrc, TableDrivenMatchesBitwiseOnRandomBuffers) {
  // The fixed seed gives the same bytes on every run, so a failing offset and length can be
  // reproduced. 4099 bytes cover the furthest slice, offset 3 plus length 4095.
  std::mt19937 rng(7);
  std::vector<std::uint8_t> buf(4099);
  for (auto& b : buf) b = static_cast<std::uint8_t>(rng());
  // Odd lengths and offsets exercise the 16-byte blocks, the tail and unaligned loads.
  for (std::size_t offset : {0u, 1u, 3u}) {
    for (std::size_t len : {1u, 7u, 15u, 16u, 17u, 31u, 33u, 255u, 1001u, 4095u}) {
      std::span<const std::uint8_t> s(buf.data() + offset, len);
      ASSERT_EQ(FileUtility::CalculateCRC32(s), FileUtility::CalculateCRC32Bitwise(s)) << offset << "+" << len;
    }
  }
}

// The root text is removed wherever it occurs, then one leading slash is dropped. With root "x",
// "/x/a/x/b" first becomes "//a//b" and then "/a//b".
TEST(FileUtility, GetFileRelativePath) {
  EXPECT_EQ(FileUtility::GetFileRelativePath("/a/b", "/a/b/c/d.txt"), "c/d.txt");
  EXPECT_EQ(FileUtility::GetFileRelativePath("/a/b/", "/a/b/c/d.txt"), "c/d.txt");
  // Every occurrence goes, not only the leading one.
  EXPECT_EQ(FileUtility::GetFileRelativePath("x", "/x/a/x/b"), "/a//b");
  // A root that does not occur in the path, or is empty, leaves only the leading slash to remove.
  EXPECT_EQ(FileUtility::GetFileRelativePath("/other", "/a/b.txt"), "a/b.txt");
  EXPECT_EQ(FileUtility::GetFileRelativePath("", "/a/b.txt"), "a/b.txt");
}

TEST(FileUtility, CreateDirectoryMakesTheParentOfAFile) {
  t7test::TempDir dir;
  // The argument is taken as a file path: folders are made down to its parent, and the last
  // component is not created.
  FileUtility::CreateDirectory((dir / "x/y/file.txt").string());
  EXPECT_TRUE(fs::is_directory(dir / "x/y"));
  EXPECT_FALSE(fs::exists(dir / "x/y/file.txt"));
  // CreateDirectory lets an empty path pass, while MakeSureDir reports it as an error.
  FileUtility::CreateDirectory("");
  EXPECT_THROW(FileUtility::MakeSureDir(""), fs::filesystem_error);
  dir.Write("plain", "x");
  // "plain" is a regular file, so no folder can be made beneath it, and the failure must reach the
  // caller.
  EXPECT_THROW(FileUtility::MakeSureDir((dir / "plain/sub/f").string()), fs::filesystem_error);
}

TEST(FileUtility, CopyFolderToAppliesFiltersAndOverwrites) {
  t7test::TempDir src, dest;
  src.Write("a.txt", "A");
  src.Write("a.txt.meta", "meta");
  src.Write("sub/b.txt", "B");
  src.Write("sub/b.meta", "meta");
  src.Write("skip/c.txt", "C");
  src.Write("sub/deeper/d.txt", "D");
  dest.Write("a.txt", "old A");
  dest.Write("sub/b.txt", "old B");
  dest.Write("kept.txt", "K");

  // The first predicate sees file entries and the second bare folder names; true means leave out.
  // A skipped folder takes its whole content with it.
  FileUtility::CopyFolderTo(
      src.str(), dest.str(), [](const fs::directory_entry& e) { return e.path().extension() == ".meta"; },
      [](const std::string& name) { return name == "skip"; });

  // The copy merges into the destination: files of the same name are replaced, and kept.txt,
  // unknown to the source, survives.
  EXPECT_EQ(Tree(dest.path()),
            (std::set<std::string>{"a.txt=A", "sub/b.txt=B", "sub/deeper/d.txt=D", "kept.txt=K"}));
  EXPECT_EQ(Tree(src.path()).size(), 6u);  // the source is untouched
}

TEST(FileUtility, MoveFolderToMovesFilesAndLeavesSourceDirectories) {
  t7test::TempDir src, dest;
  src.Write("a.bin", "A");
  src.Write("x/y/z.bin", "Z");
  src.Write("x/keep.meta", "M");
  dest.Write("x/y/z.bin", "old");

  // Both paths end in a slash here, which must not upset how the relative paths are formed. Files
  // matched by the filter stay behind in the source.
  FileUtility::MoveFolderTo((src / "").string(), (dest / "").string(),
                            [](const fs::directory_entry& e) { return e.path().extension() == ".meta"; });

  EXPECT_EQ(Tree(dest.path()), (std::set<std::string>{"a.bin=A", "x/y/z.bin=Z"}));
  EXPECT_EQ(Tree(src.path()), (std::set<std::string>{"x/keep.meta=M"}));
  // The emptied folder has to be checked directly, because Tree lists files only.
  EXPECT_TRUE(fs::is_directory(src / "x/y"));
}

TEST(FileUtility, TreeOperationsRefuseTheSameDirectoryAndReportMissingSource) {
  t7test::TempDir dir;
  dir.Write("f.txt", "keep me");
  EXPECT_THROW(FileUtility::CopyFolderTo(dir.str(), dir.str()), fs::filesystem_error);
  // The added "." spells the same folder differently, so comparing the two strings would not
  // notice that they are equal.
  EXPECT_THROW(FileUtility::MoveFolderTo(dir.str(), (dir / ".").string()), fs::filesystem_error);
  // Copying a file onto itself could empty it, so the refusal has to come before any file is
  // touched.
  EXPECT_EQ(Slurp(dir / "f.txt"), "keep me");
  try {
    FileUtility::CopyFolderTo((dir / "missing").string(), (dir / "out").string());
    FAIL() << "no error for a missing source";
  } catch (const fs::filesystem_error& e) {
    EXPECT_NE(std::string(e.what()).find("missing"), std::string::npos) << e.what();
  }
}

TEST(FileUtility, CopyIntoOwnSubdirectoryEnds) {
  t7test::TempDir dir;
  dir.Write("f.txt", "F");
  dir.Write("s/g.txt", "G");
  // The destination lies inside the tree being copied. A walk that picked up its own output would
  // keep finding s/copy/s/copy and deeper, so the source listing must not grow with the copy.
  FileUtility::CopyFolderTo(dir.str(), (dir / "s/copy").string());
  EXPECT_EQ(Slurp(dir / "s/copy/f.txt"), "F");
  EXPECT_EQ(Slurp(dir / "s/copy/s/g.txt"), "G");
}

TEST(FileUtility, DeleteDirectoryRemovesEveryLevelButNotLinkTargets) {
  t7test::TempDir dir, outside;
  outside.Write("precious.txt", "P");
  dir.Write("root/1.txt", "1");
  dir.Write("root/l1/2.txt", "2");
  dir.Write("root/l1/l2/3.txt", "3");
  fs::create_directories(dir / "root/l1/l2/empty");
  // The link itself must be removed without being followed; otherwise the delete would empty a
  // folder outside the tree.
  fs::create_directory_symlink(outside.path(), dir / "root/l1/link");

  FileUtility::DeleteDirectory((dir / "root").string());
  EXPECT_FALSE(fs::exists(dir / "root"));
  EXPECT_EQ(Slurp(outside / "precious.txt"), "P");

  FileUtility::DeleteDirectory((dir / "root").string());  // already gone: nothing
  // Cleaning a folder that does not exist is accepted as well and must not throw.
  FileUtility::CleanDirectory((dir / "root").string());
}

TEST(FileUtility, CleanDirectoryKeepsTheDirectory) {
  t7test::TempDir dir;
  dir.Write("d/a", "a");
  dir.Write("d/e/b", "b");
  FileUtility::CleanDirectory((dir / "d").string());
  EXPECT_TRUE(fs::is_directory(dir / "d"));
  EXPECT_TRUE(fs::is_empty(dir / "d"));
}

TEST(FileUtility, DirectoryForeachVisitsFilesBeforeSubdirectories) {
  t7test::TempDir dir;
  dir.Write("b/inner.txt", "");
  dir.Write("z.txt", "");
  dir.Write("a.txt", "");
  dir.Write("b/c/deep.txt", "");
  std::vector<std::string> seen;
  FileUtility::DirectoryForeach(dir.str(), [&](const fs::directory_entry& e) {
    seen.push_back(fs::relative(e.path(), dir.path()).generic_string());
  });
  // Within each folder the files come first, sorted by name, and its subfolders follow. A plain
  // sort by path would put b/inner.txt before z.txt. Folders themselves are not passed to the
  // callback.
  EXPECT_EQ(seen, (std::vector<std::string>{"a.txt", "z.txt", "b/inner.txt", "b/c/deep.txt"}));
  seen.clear();
  // An empty or missing root is no error: the callback is simply not called.
  FileUtility::DirectoryForeach("", [&](const fs::directory_entry&) { seen.push_back("x"); });
  FileUtility::DirectoryForeach((dir / "missing").string(), [&](const fs::directory_entry&) { seen.push_back("x"); });
  EXPECT_TRUE(seen.empty());
}

TEST(FileUtility, GetTxtDetectsByteOrderMarks) {
  using namespace std::string_literals;
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
  };
  const std::string hi = "h\xC3\xA9\xF0\x9F\x98\x80";  // "hé😀"
  // The UTF-32 little-endian mark FF FE 00 00 begins with the UTF-16 one, so the longer mark has
  // to be recognised first. U+1F600 is the pair D83D DE00 in UTF-16, stored as 3D D8 00 DE in
  // little-endian order. Undecodable input becomes U+FFFD, with one replacement for the cut-off
  // sequence E4 BD. The s suffix keeps the embedded zero bytes, and the split literals stop a hex
  // escape from swallowing the next letter.
  for (const Case& c : {
           Case{"plain", hi, hi},
           Case{"utf8 bom", "\xEF\xBB\xBF" + hi, hi},
           Case{"utf16le", "\xFF\xFE" "h\0\xE9\0\x3D\xD8\x00\xDE"s, hi},
           Case{"utf16be", "\xFE\xFF" "\0h\0\xE9\xD8\x3D\xDE\x00"s, hi},
           Case{"utf32le", "\xFF\xFE\0\0" "h\0\0\0\xE9\0\0\0\x00\xF6\x01\0"s, hi},
           Case{"utf32be", "\0\0\xFE\xFF" "\0\0\0h\0\0\0\xE9\0\x01\xF6\x00"s, hi},
           Case{"bad utf8", "a\xFF" "b\xE4\xBD", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
           Case{"lone surrogate", "\xFF\xFE" "\x00\xD8" "a\0"s, "\xEF\xBF\xBD" "a"},
           Case{"empty", "", ""},
       }) {
    t7test::TempDir dir;
    auto path = dir.Write("f.txt", c.bytes);
    EXPECT_EQ(FileUtility::GetTxt(path.string()), c.text) << c.name;
    // GetByte returns the decoded UTF-8 too, not the raw file: the mark is gone and UTF-16 has
    // been converted.
    auto bytes = FileUtility::GetByte(path.string());
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.text) << c.name;
  }
}

TEST(FileUtility, MissingFiles) {
  t7test::TempDir dir;
  std::string missing = (dir / "nope.txt").string();
  // GetTxt answers a missing file with empty text, so its callers cannot tell it from an empty
  // file. GetByte below throws and names the path.
  EXPECT_EQ(FileUtility::GetTxt(missing), "");
  EXPECT_EQ(FileUtility::GetTxt(dir.str()), "");  // a directory is no file
  try {
    FileUtility::GetByte(missing);
    FAIL() << "no error for a missing file";
  } catch (const fs::filesystem_error& e) {
    EXPECT_NE(std::string(e.what()).find("nope.txt"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(FileUtility::IsFileExist(missing));
  EXPECT_FALSE(FileUtility::IsFileExist(dir.str()));
  EXPECT_TRUE(FileUtility::IsDirectoryExist(dir.str()));
  EXPECT_FALSE(FileUtility::IsDirectoryExist(missing));
}

TEST(FileUtility, SaveByteCreatesReplacesAndLeavesNoScratch) {
  t7test::TempDir dir;
  std::string file = (dir / "new/dir/data.bin").string();
  std::vector<std::uint8_t> bytes{0, 1, 2, 255};
  FileUtility::SaveByte(file, bytes);
  // The explicit length is needed because the content starts with a zero byte, which would
  // otherwise end the string at once.
  EXPECT_EQ(Slurp(file), std::string("\0\1\2\xFF", 4));
  EXPECT_TRUE(FileUtility::IsFileExist(file));
  // The second write is longer than the first, so the old bytes must be fully replaced and the
  // length must follow the new content.
  FileUtility::SaveByte(file, std::string_view("short"));
  EXPECT_EQ(Slurp(file), "short");
  // Exactly one entry means that the scratch file used for the write is gone.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "new/dir"), fs::directory_iterator()), 1);
}

TEST(FileUtility, SaveByteOverADirectoryFailsAndLeavesNoScratch) {
  t7test::TempDir dir;
  dir.Write("target/inside.txt", "x");
  // A folder that already holds something cannot be replaced by a file. The error must leave its
  // content alone and no scratch file beside it.
  EXPECT_THROW(FileUtility::SaveByte((dir / "target").string(), std::string_view("new")), fs::filesystem_error);
  EXPECT_EQ(Slurp(dir / "target/inside.txt"), "x");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// A write cut off by the file size limit (which binds root too, unlike permissions) and,
// for other users, a directory that cannot take the scratch file.
TEST(FileUtility, SaveByteFailureKeepsOldContent) {
  t7test::TempDir dir;
  auto file = dir.Write("limited/f.txt", "old");
  {
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // Exceeding the limit raises SIGXFSZ, which ends the process by default. When it is ignored,
    // the write returns an error that the helper can report.
    auto handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays as saved, so an unprivileged process
    // may raise the soft one again.
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    // The message is kept and examined only after the limit is back, because the limit covers
    // every file the process writes, including a redirected test log.
    std::string error;
    try {
      FileUtility::SaveByte(file.string(), std::string(64 * 1024, 'n'));
    } catch (const fs::filesystem_error& e) {
      error = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, handler);
    EXPECT_NE(error.find("write failed"), std::string::npos) << error;
    EXPECT_NE(error.find("f.txt"), std::string::npos) << error;
    EXPECT_EQ(Tree(dir / "limited"), std::set<std::string>{"f.txt=old"});
  }
  // Root ignores permission bits, so this part would not fail as intended there and is skipped.
  if (::geteuid() != 0) {
    fs::permissions(dir / "limited", fs::perms::owner_read | fs::perms::owner_exec);
    try {
      FileUtility::SaveByte(file.string(), std::string_view("new"));
      ADD_FAILURE() << "write into a read-only directory succeeded";
    } catch (const fs::filesystem_error& e) {
      EXPECT_NE(std::string(e.what()).find("f.txt"), std::string::npos) << e.what();
    }
    // Write permission is given back so that the folder's content can be removed afterwards.
    fs::permissions(dir / "limited", fs::perms::owner_all);
    EXPECT_EQ(Slurp(file), "old");
  }
}

// Runs `body` with the file size limit lowered to `bytes` (0: as it is); the limit binds
// root too, unlike permissions, so it stands in for a full disk.
void WithFileSizeLimit(rlim_t bytes, const std::function<void()>& body) {
  // Zero leaves both the limit and the signal handler untouched, so ordinary cases run under
  // normal conditions.
  if (bytes == 0) return body();
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  auto handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = bytes;
  ::setrlimit(RLIMIT_FSIZE, &small);
  // The limit and the handler belong to the whole process. They are put back before the exception
  // travels on, or later tests would fail on their own writes.
  try {
    body();
  } catch (...) {
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, handler);
    throw;
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, handler);
}

// Each case starts from a fresh folder holding `before`; afterwards the folder must hold
// exactly `after`, so a scratch file left behind shows up as well as a lost old content.
TEST(FileIO, WriteFileAtomicallyReplacesOrKeepsTheOldContent) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> before;
    std::string target;
    std::string bytes;
    std::set<std::string> after;
    std::string error;  // a part of the message; empty: must succeed
    rlim_t sizeLimit = 0;
  };
  const std::string big(64 * 1024, 'n');
  // The binary row needs explicit lengths: four content bytes, and six in the expected entry once
  // "f=" is counted. In the last row 64 KiB meet a limit of 4096 bytes, so the write breaks off
  // midway and "old" must survive.
  const Case cases[] = {
      {"new file in new folders", {}, "a/b/c.txt", "new", {"a/b/c.txt=new"}, ""},
      {"shorter than the old one", {{"f", "old content"}}, "f", "new", {"f=new"}, ""},
      {"empty", {{"f", "old"}}, "f", "", {"f="}, ""},
      {"binary", {}, "f", std::string("\0\xFF\r\n", 4), {std::string("f=\0\xFF\r\n", 6)}, ""},
      {"a directory in its place", {{"t/inside", "x"}}, "t", "new", {"t/inside=x"}, "cannot replace"},
      {"a file where its folder goes", {{"p", "file"}}, "p/q", "new", {"p=file"}, "cannot create the folder"},
      {"over the file size limit", {{"f", "old"}}, "f", big, {"f=old"}, "write failed", 4096},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    t7test::TempDir dir;
    for (const auto& [name, text] : c.before) dir.Write(name, text);
    std::string error;
    // The error is caught inside the body and only stored; the expectations run once the limit has
    // been lifted.
    WithFileSizeLimit(c.sizeLimit, [&] {
      try {
        WriteFileAtomically(dir / c.target, c.bytes);
      } catch (const fs::filesystem_error& e) {
        error = e.what();
      }
    });
    if (c.error.empty()) {
      EXPECT_EQ(error, "");
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
      // The message must name the requested target, so an error that mentions only the scratch
      // file is not enough.
      EXPECT_NE(error.find((dir / c.target).string()), std::string::npos) << error;
    }
    EXPECT_EQ(Tree(dir.path()), c.after);
  }
}

// A reader racing the writer sees one whole version or the other, never a mix or nothing.
TEST(FileIO, ReadersNeverSeeAPartlyWrittenFile) {
  t7test::TempDir dir;
  const fs::path target = dir / "doc";
  // Both versions have the same length, so a mixture can only show in the content, which is why
  // whole texts are compared.
  const std::string a(128 * 1024, 'a'), b(128 * 1024, 'b');
  WriteFileAtomically(target, a);
  std::atomic<bool> done{false};
  std::thread writer([&] {
    // The loop begins with b and, as i ends at the odd value 39, finishes with a. The final check
    // relies on that.
    for (int i = 0; i < 40; ++i) WriteFileAtomically(target, i % 2 ? a : b);
    done = true;
  });
  std::size_t torn = 0, reads = 0;
  while (!done) {
    auto text = ReadWholeFile(target);
    ++reads;
    // A missing file counts as torn as well: the target must exist at every moment, even while it
    // is being replaced.
    if (!text || (*text != a && *text != b)) ++torn;
  }
  writer.join();
  EXPECT_EQ(torn, 0u) << "of " << reads << " reads";
  EXPECT_EQ(Tree(dir.path()), std::set<std::string>{"doc=" + a});
}

TEST(FileIO, ReadWholeFileTellsMissingFromUnreadable) {
  t7test::TempDir dir;
  dir.Write("empty", "");
  dir.Write("file", std::string("x\0y", 3));
  dir.Write("folder/inside", "x");
  const std::string big = [] {
    std::string s;
    // Multiplying by 7 steps through all 256 byte values, zero included, before repeating, so a
    // lost or shifted piece is likely to show. The 200,000 bytes also go well beyond a small read
    // buffer.
    for (int i = 0; i < 200'000; ++i) s.push_back(static_cast<char>(i * 7));
    return s;
  }();
  dir.Write("big", big);
  struct Case {
    std::string path;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {(dir / "missing").string(), std::nullopt},
      {(dir / "file/below").string(), std::nullopt},  // a file where a folder should be
      {(dir / "folder").string(), std::nullopt},
      {(dir / "empty").string(), ""},
      {(dir / "file").string(), std::string("x\0y", 3)},
      {(dir / "big").string(), big},
  };
  // Comparing optionals keeps "no such file" (nullopt) apart from "empty file" (an empty string).
  for (const auto& c : cases) EXPECT_EQ(ReadWholeFile(c.path), c.text) << c.path;

  // A file that reports no size until it is read.
  auto status = ReadWholeFile("/proc/self/status");
  ASSERT_TRUE(status);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(status->rfind("Name:", 0), 0u) << *status;

  auto padded = ReadWholeFile(dir / "file", 64);
  ASSERT_TRUE(padded);
  // The second argument asks for spare capacity behind the text. The file holds 3 bytes, so at
  // least 67 must be reserved while the size stays 3.
  EXPECT_GE(padded->capacity(), padded->size() + 64);

  if (::geteuid() != 0) {
    // The file exists but cannot be opened, which must throw and name the path. Returning nullopt
    // would pass it off as missing.
    fs::permissions(dir / "file", fs::perms::none);
    try {
      ReadWholeFile(dir / "file");
      ADD_FAILURE() << "an unreadable file was read";
    } catch (const fs::filesystem_error& e) {
      EXPECT_NE(std::string(e.what()).find((dir / "file").string()), std::string::npos) << e.what();
    }
  }
}

}  // namespace
