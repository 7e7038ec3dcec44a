// The sample game booted against the local server with hostile content and a damaged
// install: entries named like another entry's temporary file, a body longer than its entry,
// downloaded bundles deleted or cut short and an installed manifest that no longer reads.
// Each boot reports what it met, leaves everything outside the data folder as it was, and
// the next boot against a good update host ends with a correct install.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "T7Framework/Utils/MD5Helper.h"
#include "tests/support/HotUpdateFixture.h"
#include "tests/support/LaunchFixture.h"

namespace {

namespace fs = std::filesystem;
using demotest::LaunchTest;
using Json = nlohmann::json;

// Every regular file below `root` with its size and MD5.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    const std::string bytes = t7demo::ReadText(e.path());
    out[fs::relative(e.path(), root).string()] =
        std::to_string(bytes.size()) + " " + T7Framework::Utils::MD5Helper::ToMD5(bytes);
  }
  return out;
}

class HostileInstallTest : public LaunchTest {
 protected:
  void SetUp() override {
    LaunchTest::SetUp();
    counted_ = Engine::Debug::Subscribe(
        [this](const std::string& text, const std::string&, Engine::LogType) { shown.push_back(text); }, true);
    Install();
  }
  void TearDown() override {
    Engine::Debug::Unsubscribe(counted_);
    LaunchTest::TearDown();
  }
  std::vector<std::string> shown;  // the log as the terminal shows it (repeats counted)

  // What the client may not touch: the packaged install and the update host's folder.
  struct Outside {
    std::map<std::string, std::string> game, www;
    bool operator==(const Outside&) const = default;
  };
  Outside TakeOutside() const { return {Snapshot(game.path()), Snapshot(www.path())}; }

  Json Published() const { return Json::parse(t7demo::ReadText(UpdateDir() / "internal.json")); }
  void Unpublish(const std::string& relativePath) {
    Json manifest = Published();
    auto& list = manifest["bundleVersions"];
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Json& e) { return e["relativePath"] == relativePath; }),
               list.end());
    WritePublishedManifest(manifest.dump());
  }

  // HEAD and GET requests of the published manifest so far.
  std::size_t ManifestRequests() {
    std::size_t n = 0;
    for (const auto& r : Requests())
      if (r.ends_with("/" + t7demo::UpdateLocation() + "/internal.json")) ++n;
    return n;
  }
  std::size_t LinesShown(const std::string& text) const {
    return static_cast<std::size_t>(
        std::count_if(shown.begin(), shown.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
  }
  int counted_ = 0;
  std::vector<std::string> LeftTemporaryFiles() const {
    std::vector<std::string> out;
    for (const auto& [path, what] : Snapshot(persistent.path()))
      if (path.ends_with(".tmp") || path.ends_with(".validator")) out.push_back(path);
    return out;
  }

  // A boot that cannot get past the bundle stage: it keeps offering the retry, which
  // --yes accepts, until the time-out stops it.
  t7app::RunReport BootThatKeepsRetrying(double seconds = 6) {
    options.timeoutSeconds = seconds;
    auto r = Boot();
    EXPECT_EQ(r.exitCode, 2) << "the boot was expected to be stopped by its time-out";
    EXPECT_FALSE(r.entryScriptStarted);
    return r;
  }
  // The same boot stopped in the first frame where `until` holds; the time-out is then only
  // a bound on a hang.
  t7app::RunReport BootThatKeepsRetryingUntil(std::function<bool()> until) {
    options.stopWhen = std::move(until);
    auto r = BootThatKeepsRetrying(120);
    options.stopWhen = nullptr;
    return r;
  }

  // A fresh boot against the update host as it is now: it ends with the scripts running,
  // every published bundle installed as published, and no temporary file left.
  t7app::RunReport BootEndsCorrect() {
    demotest::ResetShell();
    options.timeoutSeconds = 60;
    auto r = Boot();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.entryScriptStarted);
    EXPECT_EQ(hotupdate::CheckInstalledState(persistent.path(), game.path()), "");
    std::map<std::string, Json> installed;
    const Json mine = Json::parse(t7demo::ReadText(persistent / "internal.json"));
    for (auto& e : mine["bundleVersions"])
      installed[e["relativePath"].get<std::string>()] = e;
    const Json published = Published();
    for (auto& e : published["bundleVersions"]) {
      const std::string path = e["relativePath"].get<std::string>();
      auto it = installed.find(path);
      if (it == installed.end()) {
        ADD_FAILURE() << path << " is published but not installed";
        continue;
      }
      EXPECT_EQ(it->second["crc"], e["crc"]) << path;
    }
    EXPECT_EQ(LeftTemporaryFiles(), std::vector<std::string>{});
    return r;
  }
};

// An entry named like another's temporary file is refused with the whole manifest, and the
// refusal, retried with --yes, neither spins nor floods the log. Two entries that differ
// only in their extension (they once shared a temporary file) both install.
TEST_F(HostileInstallTest, EntryNamedLikeAnotherEntrysTemporaryFileIsRefused) {
  AddPublishedBundle("art/pair.bundle", 40'000);
  AddPublishedBundle("art/pair.manifest", 50'000);
  AddPublishedBundle("art/pair.bundle.tmp", 1'000);
  const Outside before = TakeOutside();
  const auto r = BootThatKeepsRetrying();
  EXPECT_TRUE(Logged(Engine::LogType::Error, "the entry \"art/pair.bundle.tmp\" is refused")) << "no report";
  // Back-off: a handful of attempts (a HEAD and a GET each) in six seconds, not thousands.
  const std::size_t requests = ManifestRequests();
  EXPECT_GE(requests, 4u);
  EXPECT_LE(requests, 24u);
  EXPECT_LE(LinesShown("the entry \"art/pair.bundle.tmp\" is refused"), 3u);
  EXPECT_FALSE(fs::exists(persistent / "art/pair.bundle.tmp"));
  EXPECT_FALSE(fs::exists(persistent / "art/pair.bundle"));
  EXPECT_TRUE(TakeOutside() == before);

  Unpublish("art/pair.bundle.tmp");
  const Outside good = TakeOutside();
  BootEndsCorrect();
  EXPECT_EQ(t7demo::ReadText(persistent / "art/pair.bundle"), t7demo::ReadText(UpdateDir() / "art/pair.bundle"));
  EXPECT_EQ(t7demo::ReadText(persistent / "art/pair.manifest"), t7demo::ReadText(UpdateDir() / "art/pair.manifest"));
  EXPECT_TRUE(TakeOutside() == good);
}

// A body longer than its entry: announced so by the HEAD (nothing is fetched), or announced
// right and sent longer (the transfer is cut and its file dropped).
TEST_F(HostileInstallTest, OversizedBodyIsCutAndReported) {
  constexpr std::int64_t kListed = 200'000;
  struct Case {
    const char* name;
    const char* faults;
    const char* report;
  };
  const Case cases[] = {
      {"announced", "", "the server announces 400000 bytes for an entry of 200000"},
      {"sent", "HEAD /res1/*/art/big:length=200000", "the body runs past the 200000 bytes listed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    demotest::ResetShell();
    fs::remove_all(persistent.path());
    fs::create_directories(persistent.path());
    logs.clear();
    AddPublishedBundle("art/big", kListed);
    // The file served is twice what its entry lists.
    t7demo::WriteText(UpdateDir() / "art/big", std::string(2 * kListed, 'x'));
    SetFaults(c.faults);
    const Outside before = TakeOutside();
    // Stopped once the retry has reported the refusal too: then nothing else is in flight,
    // whereas a stop in the middle of a transfer would rightly leave its partial file for
    // the next boot to resume.
    BootThatKeepsRetryingUntil([&] {
      return std::count_if(logs.begin(), logs.end(), [&](const auto& l) {
               return l.type == Engine::LogType::Warning && l.condition.find(c.report) != std::string::npos;
             }) >= 2;
    });
    EXPECT_TRUE(Logged(Engine::LogType::Warning, c.report)) << "no report";
    EXPECT_FALSE(fs::exists(persistent / "art/big"));
    EXPECT_EQ(LeftTemporaryFiles(), std::vector<std::string>{});
    EXPECT_TRUE(TakeOutside() == before);

    SetFaults("");
    AddPublishedBundle("art/big", kListed);  // a good host: the file its entry lists
    const Outside good = TakeOutside();
    BootEndsCorrect();
    EXPECT_TRUE(TakeOutside() == good);
    Unpublish("art/big");
  }
}

// What a player's disk can do to an install between two boots: bundles deleted or cut
// short, an installed manifest emptied or overwritten. The next boot finds it in the same
// pass and fetches what is missing or wrong.
TEST_F(HostileInstallTest, DamagedInstallIsRepairedByTheNextBoot) {
  enum class Damage { DeleteAndTruncate, GarbageManifest, EmptyManifest };
  for (Damage damage : {Damage::DeleteAndTruncate, Damage::GarbageManifest, Damage::EmptyManifest}) {
    SCOPED_TRACE(static_cast<int>(damage));
    fs::remove_all(persistent.path());
    fs::create_directories(persistent.path());
    BootEndsCorrect();
    // The downloaded copies, in manifest order.
    std::vector<std::string> downloaded;
    const Json published = Published();
    for (auto& e : published["bundleVersions"]) {
      const std::string path = e["relativePath"].get<std::string>();
      if (fs::exists(persistent / path)) downloaded.push_back(path);
    }
    ASSERT_GE(downloaded.size(), 2u);
    switch (damage) {
      case Damage::DeleteAndTruncate:
        fs::remove(persistent / downloaded[0]);
        fs::resize_file(persistent / downloaded[1], fs::file_size(persistent / downloaded[1]) / 2);
        break;
      case Damage::GarbageManifest: t7demo::WriteText(persistent / "internal.json", "garbage"); break;
      case Damage::EmptyManifest: t7demo::WriteText(persistent / "internal.json", ""); break;
    }
    logs.clear();
    const Outside before = TakeOutside();
    const auto r = BootEndsCorrect();
    EXPECT_TRUE(TakeOutside() == before);
    if (damage == Damage::DeleteAndTruncate) {
      for (std::size_t i = 0; i < 2; ++i)
        EXPECT_TRUE(Logged(Engine::LogType::Warning, "installed bundle " + downloaded[i] + " is missing or damaged"))
            << downloaded[i];
      EXPECT_EQ(r.downloadedBundles, 2);
    } else {
      EXPECT_TRUE(Logged(Engine::LogType::Error, "the installed manifest cannot be read"));
      EXPECT_GE(r.downloadedBundles, 1);
    }
  }
}

}  // namespace
