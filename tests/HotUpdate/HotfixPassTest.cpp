// Whole hot-update passes against the loopback server: the download queue, the retry on
// the next resource host, every fault of the server ending with a correct installed state,
// a full disk, and the language file download.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <thread>

#include "Engine/Core/Time.h"
#include "Engine/Net/Http.h"
#include "Engine/Storage/Settings.h"
#include "T7Framework/ForScreen/Language.h"
#include "T7Framework/Utils/MD5Helper.h"
#include "tests/support/HotUpdateFixture.h"
#include "tests/support/LanguageFixture.h"

namespace hotupdate {
namespace {

namespace fs = std::filesystem;
using T7Framework::Asset::FunctionPrompt;
using T7Framework::Asset::PromptRequest;
using T7Framework::ForScreen::Language;
using Tools::Serve::FaultSet;

std::vector<Bundle> MakeBundles(int n, std::size_t size, int seed = 0) {
  std::vector<Bundle> out;
  for (int i = 0; i < n; ++i) out.push_back({"pack/b" + std::to_string(i), Bytes(size + static_cast<std::size_t>(i), seed + i)});
  return out;
}

class HotfixPassTest : public HotUpdateTest {
 protected:
  void SetUp() override {
    HotUpdateTest::SetUp();
    LoadClientConfig();
  }
  // Installed state equals the published one: every bundle in place and recorded.
  void ExpectInstalled(const std::vector<Bundle>& published) {
    EXPECT_EQ(InstalledState(), "");
    for (auto& b : published) {
      auto p = fs::exists(persistent / b.path) ? persistent / b.path : streaming / b.path;
      EXPECT_EQ(T7Framework::Utils::MD5Helper::ToMD5(ReadFile(p)), EntryOf(b).md5) << b.path;
    }
    // Entries appear in the order they were recorded, which is the order downloads end.
    auto sorted = [](std::vector<BundleVersion> v) {
      std::sort(v.begin(), v.end(), [](auto& x, auto& y) { return x.relativePath < y.relativePath; });
      return v;
    };
    auto installed = T7Framework::Asset::ParseBundleVersionFile(ReadFile(persistent / "internal.json"), "installed");
    auto expected = T7Framework::Asset::ParseBundleVersionFile(ManifestOf(published), "published");
    EXPECT_EQ(sorted(installed.bundleVersions), sorted(expected.bundleVersions));
  }
};

TEST_F(HotfixPassTest, FiveBundlesStartOnFiveFramesNeverMoreThanTwoAtOnce) {
  Package({});
  auto bundles = MakeBundles(5, 200'000);
  Publish("h1", bundles);
  Await(Avm().Analysis());
  ASSERT_EQ(Await(Avm().CompareLocalAndRemote(LocationUrl("h1"))), T7Framework::Asset::CompareErrorType::None);
  Hfm().AddRange(Host("h1"), Avm().UpdateBundles);
  EXPECT_EQ(Hfm().CalculateTotalSize(), 5 * 200'000 + 10);

  std::vector<std::int32_t> progress;
  int completions = 0;
  ASSERT_EQ(Hfm().QueuedCount(), 5u);
  Hfm().Start([&](std::int32_t p) { progress.push_back(p); }, [&] { ++completions; });
  // The first starts with the pass, the others on later frames, one per frame.
  std::set<std::uint64_t> startFrames{Engine::Time::frameCount()};
  std::size_t queued = Hfm().QueuedCount();
  EXPECT_EQ(queued, 4u);
  int most = 0;
  std::size_t mostRequests = 0;  // requests in flight, seen from the HTTP layer
  const auto start = std::chrono::steady_clock::now();
  while (completions == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
    if (Hfm().QueuedCount() < queued) {
      EXPECT_EQ(queued - Hfm().QueuedCount(), 1u);
      startFrames.insert(Engine::Time::frameCount());
      queued = Hfm().QueuedCount();
    }
    most = std::max(most, Hfm().currentDownloadCount);
    mostRequests = std::max(mostRequests, Engine::Net::HttpClient::ActiveCount());
    Frames(1);
  }
  Frames(3);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(startFrames.size(), 5u);
  EXPECT_EQ(most, 2);
  EXPECT_LE(mostRequests, 2u);
  ASSERT_FALSE(progress.empty());
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(progress.back(), 100);
  EXPECT_EQ(Hfm().DownloadedSize, Hfm().TotalSize);
  Avm().RefreshBundleVersionFile();
  ExpectInstalled(bundles);
  EXPECT_EQ(Hfm().CalculateTotalSize(), 0);
}

// "b.ab" and "b.bytes" differ only in their extension; each has its own temporary file,
// so the two overlap without appending to each other's file (which would fail both on
// every retry).
TEST_F(HotfixPassTest, TargetsDifferingOnlyInExtensionDownloadSideBySide) {
  Package({});
  std::vector<Bundle> bundles{{"pack/b.ab", Bytes(300'000, 1)}, {"pack/b.bytes", Bytes(300'001, 2)}, {"pack/c", Bytes(1000, 3)}};
  Publish("h1", bundles);
  Publish("h2", bundles);
  // The first body arrives slowly, so that the two would overlap.
  server->SetFaults(FaultSet::Parse("GET /h*/res/pc/pack/b.ab:delay=300"));
  EXPECT_EQ(RunPass(), 0);
  EXPECT_EQ(Hfm().FailedCount(), 0u);
  ExpectInstalled(bundles);
  for (const char* left : {"pack/b.tmp", "pack/b.ab.tmp", "pack/b.bytes.tmp"})
    EXPECT_FALSE(fs::exists(persistent / left)) << left;
}

TEST_F(HotfixPassTest, FailedBundlesAreOfferedAgainOnTheNextHost) {
  // A launch language table with the dialog's texts.
  Engine::Settings::SetString(Language::LS_KEY_LANGUAGE_TYPE, "en");
  T7Framework::GameConfig::DefaultLanguage = T7Framework::EnumLanguage::en;
  t7test::WriteLanguageTable(streaming / "Loading/language.bytes",
                             {{"en", {{"common_title_tips", "Tips"},
                                      {"common_txt_hotfix", "Download {0} MB?"},
                                      {"common_btn_update", "Update"}}}});
  Language::InitForLoading();

  Package({});
  auto bundles = MakeBundles(10, 300'000);
  Publish("h1", bundles);
  Publish("h2", bundles);
  server->SetFaults(FaultSet::Parse("GET /h1/res/pc/pack/b3:status=500;GET /h1/res/pc/pack/b7:reset=1000"));

  struct Dialog {
    std::string title, content, right;
    int size = -1, buttons = -1;
    bool hasLeft = true;
  };
  std::vector<Dialog> dialogs;
  std::function<void()> retry;
  Hfm().SetPrompt(std::make_shared<FunctionPrompt>([&](PromptRequest& r) {
    dialogs.push_back({r.title, r.content, r.rightCaption, r.sizePage, r.buttonPage, static_cast<bool>(r.left)});
    retry = r.right;
  }));
  QueueUpdateFrom("h1");
  int completions = 0;
  Hfm().Start({}, [&] { ++completions; });
  StepUntil([&] { return !dialogs.empty(); });
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].title, "Tips");
  EXPECT_EQ(dialogs[0].content, "Download 0.57 MB?");  // 600,010 bytes
  EXPECT_EQ(dialogs[0].right, "Update");
  EXPECT_EQ(dialogs[0].size, 2);
  EXPECT_EQ(dialogs[0].buttons, 0);
  EXPECT_FALSE(dialogs[0].hasLeft);
  EXPECT_EQ(Hfm().FailedCount(), 2u);
  EXPECT_NE(FindStep(921), nullptr);
  EXPECT_EQ(FindStep(922), nullptr);
  EXPECT_EQ(completions, 0);
  // Eight are recorded already; the failed ones are not.
  EXPECT_NE(Avm().FindInstalled("pack/b0"), nullptr);
  EXPECT_EQ(Avm().FindInstalled("pack/b3"), nullptr);
  EXPECT_EQ(Avm().FindInstalled("pack/b7"), nullptr);

  retry();
  StepUntil([&] { return completions > 0; });
  Frames(3);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(dialogs.size(), 1u);
  EXPECT_NE(FindStep(922), nullptr);
  EXPECT_EQ(Hfm().CDNUrl, Host("h2"));
  // The server logs a request once it has answered it, a moment after the client saw it.
  std::vector<std::string> retried;
  for (int i = 0; i < 200 && retried.size() < 4; ++i) {
    retried.clear();
    for (auto& r : Requests())
      if (r.find("/h2/") != std::string::npos) retried.push_back(r);
    if (retried.size() < 4) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::sort(retried.begin(), retried.end());
  EXPECT_EQ(retried, (std::vector<std::string>{"GET /h2/res/pc/pack/b3", "GET /h2/res/pc/pack/b7",
                                               "HEAD /h2/res/pc/pack/b3", "HEAD /h2/res/pc/pack/b7"}));
  Avm().RefreshBundleVersionFile();
  ExpectInstalled(bundles);
}

// Nobody to ask (a tool driving the hot update alone): the pass stops with the failures
// reported, and never claims to have completed.
TEST_F(HotfixPassTest, WithoutAPromptFailedBundlesEndThePassUncompleted) {
  Package({});
  auto bundles = MakeBundles(3, 1000);
  Publish("h1", bundles);
  server->SetFaults(FaultSet::Parse("GET /h1/res/pc/pack/b1:status=500"));
  QueueUpdateFrom("h1");
  int completions = 0;
  Hfm().Start({}, [&] { ++completions; });
  StepUntil([&] { return !Hfm().IsRunning(); });
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(Hfm().FailedCount(), 1u);
  EXPECT_NE(FindStep(921), nullptr);
  EXPECT_EQ(FindStep(922), nullptr);
  EXPECT_TRUE(Logged(Engine::LogType::Error, "no prompt is installed"));
  EXPECT_NE(Avm().FindInstalled("pack/b0"), nullptr);
  EXPECT_EQ(Avm().FindInstalled("pack/b1"), nullptr);
}

// A script resetting the queue while bundles are in flight: the pass ends there, without
// claiming completion, and says so; what was left stays unrecorded for the next pass.
TEST_F(HotfixPassTest, AResetDuringThePassEndsItUncompleted) {
  Package({});
  auto bundles = MakeBundles(4, 1000);
  Publish("h1", bundles);
  // The first two bodies are held back, so the reset lands while both are in flight.
  server->SetFaults(FaultSet::Parse("GET /h1/res/pc/pack/b0:delay=2000;GET /h1/res/pc/pack/b1:delay=2000"));
  QueueUpdateFrom("h1");
  int completions = 0;
  Hfm().Start({}, [&] { ++completions; });
  StepUntil([&] { return Hfm().currentDownloadCount == 2; });
  Hfm().Reset();
  StepUntil([&] { return !Hfm().IsRunning(); }, 5);
  EXPECT_FALSE(Hfm().IsRunning());
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(Logged(Engine::LogType::Error, "reset"));
  EXPECT_EQ(Hfm().currentDownloadCount, 0);
  EXPECT_EQ(Hfm().QueuedCount(), 0u);
  for (auto& b : bundles) EXPECT_EQ(Avm().FindInstalled(b.path), nullptr) << b.path;

  // The queue takes a new pass at once, which completes.
  QueueUpdateFrom("h1");
  server->SetFaults({});
  Hfm().Start({}, [&] { ++completions; });
  StepUntil([&] { return !Hfm().IsRunning(); });
  EXPECT_EQ(completions, 1);
  Avm().RefreshBundleVersionFile();
  ExpectInstalled(bundles);
}

// Each fault of the server on the first host, for one bundle of a pass: the pass ends with
// every bundle in place, whether the fault needed a retry on the next host or not.
struct FaultCase {
  const char* name;
  const char* faults;
  std::size_t tempBefore;  // bytes of b2 already in its temporary file
  int dialogs;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class HotfixFaultTest : public HotfixPassTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(HotfixFaultTest, EndsWithACorrectInstalledState) {
  const auto& c = GetParam();
  const Bundle old{"pack/b2", "the packaged b2"};
  Package({old});
  auto bundles = MakeBundles(4, 150'000, 40);
  Publish("h1", bundles);
  Publish("h2", bundles);
  if (c.tempBefore) WriteFile(persistent / "pack/b2.tmp", bundles[2].bytes.substr(0, c.tempBefore));
  server->SetFaults(FaultSet::Parse(c.faults));
  EXPECT_EQ(RunPass(), c.dialogs);
  ExpectInstalled(bundles);
  EXPECT_FALSE(fs::exists(persistent / "pack/b2.tmp"));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, HotfixFaultTest,
    ::testing::Values(FaultCase{"reset", "GET /h1/res/pc/pack/b2:reset=40000", 0, 1},
                      FaultCase{"ignoredRange", "GET /h1/res/pc/pack/b2:norange", 300, 0},
                      FaultCase{"shortLength", "GET /h1/res/pc/pack/b2:length=1000", 0, 1},
                      FaultCase{"longLength", "GET /h1/res/pc/pack/b2:length=400000", 0, 1},
                      FaultCase{"corrupt", "GET /h1/res/pc/pack/b2:corrupt=100000", 300, 1},
                      FaultCase{"serverError", "/h1/res/pc/pack/b2:status=503", 0, 1},
                      FaultCase{"completeTemporaryFile", "", 150'002, 0}),
    [](const ::testing::TestParamInfo<FaultCase>& p) { return std::string(p.param.name); });

TEST_F(HotfixPassTest, AFullDiskFailsTheDownloadsAndKeepsTheInstalledState) {
  const Bundle keep{"keep", "a packaged bundle nobody replaces"};
  const Bundle first{"pack/b0", "first edition of b0"};
  Package({keep, first});
  WriteFile(persistent / "other.dat", "unrelated file");
  auto bundles = MakeBundles(3, 200'000, 70);
  bundles.push_back(keep);
  Publish("h1", bundles);
  Publish("h2", bundles);

  bool dialog = false;
  std::function<void()> retry;
  Hfm().SetPrompt(std::make_shared<FunctionPrompt>([&](PromptRequest& r) {
    dialog = true;
    retry = r.right;
  }));
  QueueUpdateFrom("h1");
  bool done = false;
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  auto handler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 100'000;
  setrlimit(RLIMIT_FSIZE, &small);
  Hfm().Start({}, [&] { done = true; });
  StepUntil([&] { return dialog; });
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, handler);

  ASSERT_TRUE(dialog);
  EXPECT_EQ(Hfm().FailedCount(), 3u);
  EXPECT_TRUE(Logged(Engine::LogType::Warning, "File too large"));
  EXPECT_EQ(InstalledState(), "");
  EXPECT_EQ(ReadFile(persistent / "other.dat"), "unrelated file");
  EXPECT_FALSE(fs::exists(persistent / "pack/b0"));

  retry();
  StepUntil([&] { return done; });
  ASSERT_TRUE(done);
  Avm().RefreshBundleVersionFile();
  ExpectInstalled(bundles);
}

class LanguageDownloadTest : public HotfixPassTest {
 protected:
  std::filesystem::path Published() const { return www.path() / "h1/lang7/pc/languages/zh_cn"; }
};

TEST_F(LanguageDownloadTest, DownloadsIntoATemporaryFileAndRenamesIt) {
  const std::string table = Bytes(50'000, 9);
  WriteFile(Published(), table);
  EXPECT_TRUE(Hfm().IsNeedUpdateLanguage("zh-CN"));
  EXPECT_TRUE(Logged(Engine::LogType::Log, "remote language version:lang7, local language version:"));
  EXPECT_TRUE(Logged(Engine::LogType::Log, "language version no equal"));

  std::vector<float> progress;
  std::optional<bool> completed;
  EXPECT_TRUE(Await(Hfm().UpdateLanguage("zh-CN", [&](float p) { progress.push_back(p); },
                                         [&](bool ok) { completed = ok; })));
  EXPECT_EQ(completed, true);
  EXPECT_EQ(ReadFile(persistent / "languages/zh_cn"), table);
  EXPECT_FALSE(fs::exists(persistent / "languages/zh_cn_tmp"));
  EXPECT_FALSE(fs::exists(persistent / "languages/zh_cn_tmp.tmp"));
  EXPECT_EQ(Engine::Settings::GetString("LOCAL_CACHE_LANGUAGE_VER_zh-CN"), "lang7");
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 100.0f);
  EXPECT_TRUE(Logged(Engine::LogType::Log, "language url: " + Host("h1") + "/lang7/pc/languages/zh_cn"));
  EXPECT_FALSE(Hfm().IsNeedUpdateLanguage("zh-CN"));

  // Versions equal but the file gone; asset mode without bundles never updates.
  fs::remove(persistent / "languages/zh_cn");
  EXPECT_TRUE(Hfm().IsNeedUpdateLanguage("zh-CN"));
  EXPECT_TRUE(Logged(Engine::LogType::Log, "language file no exist:" + (persistent / "languages/zh_cn").string()));
  T7Framework::GameConfig::AssetLoadMode = T7Framework::EnumAssetLoadMode::LocalResources;
  EXPECT_FALSE(Hfm().IsNeedUpdateLanguage("zh-CN"));
  T7Framework::GameConfig::AssetLoadMode = T7Framework::EnumAssetLoadMode::AssetBundle;

  // The stored language stands in for an empty type.
  Engine::Settings::SetString(Language::LS_KEY_LANGUAGE_TYPE, "zh-CN");
  WriteFile(persistent / "languages/zh_cn", table);
  EXPECT_FALSE(Hfm().IsNeedUpdateLanguage(""));
}

TEST_F(LanguageDownloadTest, AFailedDownloadKeepsTheInstalledTables) {
  WriteFile(persistent / "languages/zh_cn", "tables of version six");
  Engine::Settings::SetString("LOCAL_CACHE_LANGUAGE_VER_zh-CN", "lang6");
  std::optional<bool> completed;
  EXPECT_FALSE(Await(Hfm().UpdateLanguage("zh-CN", {}, [&](bool ok) { completed = ok; })));
  EXPECT_EQ(completed, false);
  EXPECT_EQ(ReadFile(persistent / "languages/zh_cn"), "tables of version six");
  EXPECT_EQ(Engine::Settings::GetString("LOCAL_CACHE_LANGUAGE_VER_zh-CN"), "lang6");
}

}  // namespace
}  // namespace hotupdate
