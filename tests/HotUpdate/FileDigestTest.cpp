// The digest of a download: bytes hashed as they are handed over, the part a resumed file
// already held read once, and a small body finished at once on the caller's thread.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "T7Framework/Asset/FileDigest.h"
#include "T7Framework/Utils/MD5Helper.h"
#include "tests/support/HotUpdateFixture.h"

namespace hotupdate {
namespace {

namespace fs = std::filesystem;
using T7Framework::Asset::FileDigest;
using T7Framework::Utils::MD5Helper;

class FileDigestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("t7-filedigest-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Waits for the workers; they have nothing to wait on but the CPU.
  static FileDigest::Result Await(FileDigest& d) {
    while (!d.Ready()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return d.result();
  }
  // Hands `bytes` over in pieces of `piece`, as a transfer does.
  static void Feed(FileDigest& d, const std::string& bytes, std::size_t piece) {
    for (std::size_t at = 0; at < bytes.size(); at += piece)
      d.Append(bytes.data() + at, std::min(piece, bytes.size() - at));
  }
  fs::path dir;
};

// Sizes about the hand-over points: empty, inline, between inline and one block, whole
// blocks, blocks and a tail; each with and without the flush.
TEST_F(FileDigestTest, HashesWhatWasHandedOverWhateverItsSize) {
  const std::size_t sizes[] = {0,
                               2000,
                               FileDigest::kInlineLimit,
                               FileDigest::kInlineLimit + 1,
                               FileDigest::kBlockSize,
                               3 * FileDigest::kBlockSize + 12345};
  for (bool sync : {false, true}) {
    for (std::size_t size : sizes) {
      const std::string bytes = Bytes(size, static_cast<int>(size));
      const fs::path file = dir / "f";
      WriteFile(file, bytes);
      FileDigest d(file, true, sync);
      Feed(d, bytes, 16 * 1024);
      d.Finish();
      auto r = Await(d);
      EXPECT_EQ(r.error, "") << size << " sync " << sync;
      EXPECT_EQ(r.md5, MD5Helper::ToMD5(bytes)) << size << " sync " << sync;
      EXPECT_EQ(r.size, static_cast<std::int64_t>(size)) << size << " sync " << sync;
    }
  }
}

// The file is not read for what was handed over: a digest given other bytes than the
// file holds reports those bytes. Only the prefix comes from the file.
TEST_F(FileDigestTest, ReadsOnlyThePrefixFromTheFile) {
  const std::string prefix = Bytes(FileDigest::kBlockSize + 777, 3);
  const std::string arriving = Bytes(2 * FileDigest::kBlockSize + 5, 4);
  const fs::path file = dir / "f";
  WriteFile(file, prefix + std::string(arriving.size(), 'x'));

  FileDigest d(file, true, false);
  d.Prefix(static_cast<std::int64_t>(prefix.size()));
  Feed(d, arriving, 16 * 1024);
  d.Finish();
  auto r = Await(d);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.md5, MD5Helper::ToMD5(prefix + arriving));

  // A prefix the file does not hold is an error, not a short hash.
  FileDigest shortFile(file, true, false);
  shortFile.Prefix(static_cast<std::int64_t>(prefix.size() + arriving.size() + 1));
  shortFile.Finish();
  EXPECT_NE(Await(shortFile).error.find("ends after"), std::string::npos);
}

// A small body without the flush costs no frame: the result is there when Finish returns.
// With the flush, or once blocks went to a worker, it comes later.
TEST_F(FileDigestTest, ASmallBodyIsReadyAtOnceWithoutTheFlush) {
  const std::string small = Bytes(2000, 5);
  const fs::path file = dir / "f";
  WriteFile(file, small);
  FileDigest d(file, true, false);
  d.Append(small.data(), small.size());
  d.Finish();
  ASSERT_TRUE(d.Ready());
  EXPECT_EQ(d.result().md5, MD5Helper::ToMD5(small));

  // Only the flush: nothing to hash, the file's data reaches the disk.
  FileDigest flushOnly(file, false, true);
  flushOnly.Finish();
  auto r = Await(flushOnly);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.md5, "");

  FileDigest missing(dir / "none", false, true);
  missing.Finish();
  EXPECT_NE(Await(missing).error.find("cannot open"), std::string::npos);
}

// Digests dropped with work still queued, while others run on the same workers: the
// survivors are right and nothing waits for the dropped ones.
TEST_F(FileDigestTest, DroppedDigestsLeaveTheOthersRight) {
  const std::string bytes = Bytes(4 * FileDigest::kBlockSize + 3, 6);
  const fs::path file = dir / "f";
  WriteFile(file, bytes);
  std::vector<std::unique_ptr<FileDigest>> kept;
  for (int i = 0; i < 6; ++i) {
    auto dropped = std::make_unique<FileDigest>(file, true, true);
    dropped->Prefix(static_cast<std::int64_t>(bytes.size()));
    Feed(*dropped, bytes, 64 * 1024);
    auto d = std::make_unique<FileDigest>(file, true, false);
    Feed(*d, bytes, 64 * 1024);
    d->Finish();
    kept.push_back(std::move(d));
  }
  for (auto& d : kept) EXPECT_EQ(Await(*d).md5, MD5Helper::ToMD5(bytes));
}

// Flushes finish in groups: many files finishing together, small ones hashed at once and
// large ones on the workers, some dropped while their group is on its way to the disk.
// Every kept one is Ready with its own result, and a dropped one holds up nobody.
TEST_F(FileDigestTest, FlushesOfManyFilesAtOnceEachReportTheirOwnFile) {
  struct Case {
    fs::path file;
    std::string bytes;
    std::unique_ptr<FileDigest> digest;
  };
  std::vector<Case> cases;
  for (int i = 0; i < 40; ++i) {
    const std::size_t size = i % 5 == 0 ? FileDigest::kBlockSize + 99 : 1500 + i;
    Case c{dir / ("f" + std::to_string(i)), Bytes(size, 10 + i), nullptr};
    WriteFile(c.file, c.bytes);
    c.digest = std::make_unique<FileDigest>(c.file, true, true);
    Feed(*c.digest, c.bytes, 16 * 1024);
    c.digest->Finish();
    cases.push_back(std::move(c));
  }
  for (std::size_t i = 3; i < cases.size(); i += 7) cases[i].digest.reset();
  for (auto& c : cases) {
    if (!c.digest) continue;
    auto r = Await(*c.digest);
    EXPECT_EQ(r.error, "") << c.file;
    EXPECT_EQ(r.md5, MD5Helper::ToMD5(c.bytes)) << c.file;
    EXPECT_EQ(r.size, static_cast<std::int64_t>(c.bytes.size())) << c.file;
  }
}

}  // namespace
}  // namespace hotupdate
