// The hot-update pass against the publisher's packed output served as plain static files,
// by nginx and by the in-process server alike: a whole pass, and a pass interrupted and
// run again, with the published file unchanged or replaced in between.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include <unistd.h>

#include "Engine/Core/ProcessState.h"
#include "T7Framework/Utils/MD5Helper.h"
#include "tests/support/HotUpdateFixture.h"
#include "tools/pack/Pack.h"

namespace hotupdate {
namespace {

namespace fs = std::filesystem;

enum class Between { Unchanged, SameSize, OtherSize };

struct Scenario {
  const char* name;
  bool interrupt;
  Between between;
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

class StaticCdnPassTest : public HotUpdateTest,
                          public ::testing::WithParamInterface<std::tuple<std::string, Scenario>> {
 protected:
  void SetUp() override {
    HotUpdateTest::SetUp();
    if (std::get<0>(GetParam()) == "nginx") {
      std::string why;
      nginx = webtest::Nginx::Start(www.path(), why);
      if (!nginx) GTEST_SKIP() << "nginx run skipped: " << why;
      Configure({"127.0.0.1:" + std::to_string(nginx->port())});
    }
    LoadClientConfig();
  }
  void TearDown() override {
    nginx.reset();
    HotUpdateTest::TearDown();
  }
  std::string Origin() const override {
    return nginx ? "http://127.0.0.1:" + std::to_string(nginx->port()) : HotUpdateTest::Origin();
  }

  std::unique_ptr<webtest::Nginx> nginx;

  static constexpr const char* kBig = "big/a";
  static constexpr std::size_t kBigBytes = 12 << 20;

  // Content with one large bundle (so that a pass can be caught in the middle of it) and
  // a few small ones, packed into the update location of h1. Packing compresses, which
  // takes seconds for a large random file under the sanitizers, so the packed output is
  // kept in the build folder for every later test process (made beside it, renamed in).
  std::vector<BundleVersion> PackContent() {
    const fs::path cache = t7test::BinDir() / "tests" / "HotUpdate" / "packed-static-cdn-v1";
    if (!fs::exists(cache / "internal.json")) {
      t7test::TempDir content;
      content.Write("bundles/big/a/blob.bytes", Bytes(kBigBytes, 5));
      content.Write("bundles/small/b/b.txt", "small bundle b");
      content.Write("bundles/small/c/c.txt", "small bundle c");
      const fs::path fresh = cache.string() + "." + std::to_string(::getpid());
      Tools::Pack::Pack(content.path(), fresh);
      std::error_code ec;
      fs::rename(fresh, cache, ec);
      if (ec) fs::remove_all(fresh, ec);  // another process was first
    }
    fs::create_directories(Location("h1"));
    fs::copy(cache, Location("h1"), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return Published();
  }
  std::vector<BundleVersion> Published() {
    return T7Framework::Asset::ParseBundleVersionFile(ReadFile(Location("h1") / "internal.json"), "published")
        .bundleVersions;
  }
  // Rewrites one published bundle and its manifest entry, with a modification time far
  // from the old one so that every validator changes.
  void Republish(const std::string& path, std::string bytes) {
    const fs::path file = Location("h1") / path;
    const auto when = fs::last_write_time(file) + std::chrono::hours(1);
    WriteFile(file, bytes);
    fs::last_write_time(file, when);
    auto entries = Published();
    std::vector<Bundle> bundles;
    for (auto& e : entries) bundles.push_back({e.relativePath, e.relativePath == path ? bytes : ReadFile(Location("h1") / e.relativePath)});
    WriteFile(Location("h1") / "internal.json", ManifestOf(bundles));
  }

  // Starts a pass and stops it (as a killed process would stop) once the large bundle's
  // temporary file is partly written.
  void RunUntilHalfway() {
    Await(Avm().Analysis());
    ASSERT_EQ(Await(Avm().CompareLocalAndRemote(LocationUrl("h1"))), T7Framework::Asset::CompareErrorType::None);
    Hfm().AddRange(Host("h1"), Avm().UpdateBundles);
    Hfm().CalculateTotalSize();
    Hfm().Start({}, {});
    const fs::path tmp = persistent / "big/a.tmp";
    const auto full = static_cast<std::uintmax_t>(kBigBytes);
    StepUntil([&] {
      std::error_code ec;
      auto n = fs::file_size(tmp, ec);
      return !ec && n > 0 && n < full;
    });
    Engine::ResetProcessState({"AssetHotfixManager", "AssetVersionManager"});
    std::error_code ec;
    partial = static_cast<std::int64_t>(fs::file_size(tmp, ec));
    ASSERT_GT(partial, 0);
    ASSERT_FALSE(fs::exists(persistent / kBig));
  }

  std::int64_t partial = 0;  // bytes of the large bundle the interrupted pass left

  void ExpectInstalled(const std::vector<BundleVersion>& published) {
    EXPECT_EQ(InstalledState(), "");
    for (auto& bv : published)
      EXPECT_EQ(T7Framework::Utils::MD5Helper::FileMD5((persistent / bv.relativePath).string()), bv.md5) << bv.relativePath;
    auto installed = Avm().InstalledBundles();
    EXPECT_EQ(installed.size(), published.size());
  }
};

TEST_P(StaticCdnPassTest, EndsWithThePublishedBundlesInstalled) {
  const Scenario scenario = std::get<1>(GetParam());
  Package({});
  auto published = PackContent();
  ASSERT_EQ(published.size(), 4u);  // the three bundles and the dependency manifest "internal"

  if (scenario.interrupt) {
    RunUntilHalfway();
    const std::string old = ReadFile(Location("h1") / kBig);
    if (scenario.between == Between::SameSize) {
      std::string fresh = old;
      for (std::size_t i = 0; i < fresh.size(); i += 4096) fresh[i] ^= 0x5A;
      Republish(kBig, fresh);
    } else if (scenario.between == Between::OtherSize) {
      Republish(kBig, old + Bytes(5000, 6));
    }
    published = Published();
  }

  EXPECT_EQ(RunPass(), 0) << "no download may fail";
  ExpectInstalled(published);
  EXPECT_FALSE(fs::exists(persistent / "big/a.tmp"));
  EXPECT_FALSE(fs::exists(persistent / "big/a.tmp.validator"));
  const std::int64_t bigSize = std::find_if(published.begin(), published.end(), [](auto& bv) {
                                 return bv.relativePath == kBig;
                               })->size;
  // Counts exclude what a temporary file already held: the large bundle was continued
  // when it had not changed, and fetched whole when it had.
  if (scenario.interrupt && scenario.between == Between::Unchanged) {
    EXPECT_LE(Hfm().DownloadedSize, Hfm().TotalSize - partial);
  } else {
    EXPECT_GE(Hfm().DownloadedSize, bigSize);
  }
  if (scenario.interrupt && scenario.between != Between::Unchanged) {
    EXPECT_TRUE(Logged(Engine::LogType::Warning, "holds part of an earlier version"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Backends, StaticCdnPassTest,
    ::testing::Combine(::testing::Values(std::string("serve"), std::string("nginx")),
                       ::testing::Values(Scenario{"whole", false, Between::Unchanged},
                                         Scenario{"resumed", true, Between::Unchanged},
                                         Scenario{"replacedSameSize", true, Between::SameSize},
                                         Scenario{"replacedOtherSize", true, Between::OtherSize})),
    [](const ::testing::TestParamInfo<std::tuple<std::string, Scenario>>& p) {
      return std::get<0>(p.param) + "_" + std::get<1>(p.param).name;
    });

}  // namespace
}  // namespace hotupdate
