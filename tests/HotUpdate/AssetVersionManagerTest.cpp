// The installed manifest: first start, a new client build, the comparison with the
// published manifest, the repair check and the audio manifest, against the loopback
// server.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "Engine/Core/Application.h"
#include "Engine/Storage/Settings.h"
#include "T7Framework/Utils/MD5Helper.h"
#include "tests/support/HotUpdateFixture.h"

namespace hotupdate {
namespace {

namespace fs = std::filesystem;
using T7Framework::Asset::CompareErrorType;
using Tools::Serve::FaultSet;

class AssetVersionManagerTest : public HotUpdateTest {
 protected:
  const Bundle a{"a", "bundle a"}, b{"b", "bundle b"}, c{"c", "bundle c"}, d{"dir/d", "bundle d"};
  std::vector<std::string> InstalledPaths() {
    std::vector<std::string> out;
    for (auto& bv : Avm().InstalledBundles()) out.push_back(bv.relativePath);
    return out;
  }
};

TEST_F(AssetVersionManagerTest, FirstStartCopiesThePackagedManifest) {
  Package({a, b});
  WriteFile(persistent / "x", "a download kept from nowhere");
  WriteFile(persistent / "b", "not the b the manifest lists");
  Await(Avm().Analysis());
  EXPECT_EQ(ReadFile(persistent / "internal.json"), ManifestOf({a, b}));
  EXPECT_EQ(Engine::Settings::GetString("ClientVersion"), Engine::Application::version());
  EXPECT_TRUE(fs::exists(persistent / "x"));  // nothing unlisted is deleted on a first start
  // A listed copy that is not what the entry says would be opened before the packaged one.
  EXPECT_FALSE(fs::exists(persistent / "b"));
  EXPECT_EQ(InstalledState(), "");
  EXPECT_EQ(InstalledPaths(), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(Avm().ContainsBundle("A"));
  EXPECT_FALSE(Avm().ContainsBundle("c"));
}

// A damaged installed manifest once made every boot hang: it is kept aside, the packaged
// one takes its place, and the analysis completes.
TEST_F(AssetVersionManagerTest, AnInstalledManifestThatDoesNotReadIsSetAside) {
  Package({a, b});
  for (const char* damaged : {"", "{\"bundleVersions\": [{\"relativePath\": \"a\"", "garbage"}) {
    SCOPED_TRACE(damaged);
    WriteFile(persistent / "internal.json", damaged);
    // A download the lost manifest recorded, of the packaged copy's size: only its digest
    // tells it from what the packaged manifest lists.
    WriteFile(persistent / "a", "bundle A");
    Engine::Settings::SetString("ClientVersion", Engine::Application::version());
    Await(Avm().Analysis());
    EXPECT_FALSE(fs::exists(persistent / "a"));
    EXPECT_EQ(InstalledState(), "");
    EXPECT_EQ(ReadFile(persistent / "internal.json"), ManifestOf({a, b}));
    EXPECT_EQ(ReadFile(persistent / "internal.json.damaged"), damaged);
    EXPECT_EQ(InstalledPaths(), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(Logged(Engine::LogType::Error, "the installed manifest cannot be read"));
  }
}

// The file size limit binds root too, unlike permissions, so it stands in for a full disk.
TEST_F(AssetVersionManagerTest, AManifestThatCannotBeWrittenLeavesTheOldOne) {
  Package({a, b});
  Await(Avm().Analysis());
  const std::string old = ReadFile(persistent / "internal.json");
  for (int i = 0; i < 64; ++i) Avm().UpdateBundles.push_back(EntryOf(Bundle{"more/" + std::to_string(i), "x"}));

  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  auto handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 4096;
  ::setrlimit(RLIMIT_FSIZE, &small);
  std::string error;
  try {
    Avm().RefreshBundleVersionFile();
  } catch (const std::exception& e) {
    error = e.what();
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, handler);

  EXPECT_NE(error.find("write failed"), std::string::npos) << error;
  EXPECT_NE(error.find("internal.json"), std::string::npos) << error;
  EXPECT_EQ(ReadFile(persistent / "internal.json"), old);
  for (const auto& entry : fs::directory_iterator(persistent.path()))
    EXPECT_EQ(entry.path().filename().string().find(".writing"), std::string::npos) << entry.path();

  // With room again the same call writes the whole list.
  Avm().RefreshBundleVersionFile();
  EXPECT_NE(ReadFile(persistent / "internal.json").find("more/63"), std::string::npos);
}

TEST_F(AssetVersionManagerTest, ANewClientBuildWipesTheDownloadedBundles) {
  Engine::Application::setVersion("1.0.3");
  Package({a});
  Await(Avm().Analysis());
  // A hot update brought b and a new a.
  const Bundle a2{"a", "bundle a, second edition"};
  WriteFile(persistent / "a", a2.bytes);
  WriteFile(persistent / "dir/d", d.bytes);
  WriteFile(persistent / "internal.json", ManifestOf({a2, d}));
  WriteFile(persistent / "keep.txt", "not a bundle");

  Engine::Application::setVersion("1.0.4");
  Package({a, b});
  Await(Avm().Analysis());
  EXPECT_FALSE(fs::exists(persistent / "a"));
  EXPECT_FALSE(fs::exists(persistent / "dir/d"));
  EXPECT_TRUE(fs::exists(persistent / "keep.txt"));
  EXPECT_EQ(ReadFile(persistent / "internal.json"), ManifestOf({a, b}));
  EXPECT_EQ(Engine::Settings::GetString("ClientVersion"), "1.0.4");
  EXPECT_TRUE(Logged(Engine::LogType::Log, "客户端版本存在差异：1.0.3 != 1.0.4, 开始执行删除资源逻辑"));
  EXPECT_EQ(InstalledState(), "");
}

// What changed on the disk behind the shell's back between two boots: the boot check
// looks at existence and size and drops what fails (the comparison then fetches it again);
// repair also checks the digests, even when the update host cannot be reached.
TEST_F(AssetVersionManagerTest, BootCheckDropsMissingAndWrongFilesAndRepairChecksDigests) {
  LoadClientConfig();
  Package({a, b});
  Await(Avm().Analysis());
  const Bundle a2{"a", "bundle a, second edition"};
  for (const Bundle& x : {a2, c, d}) WriteFile(persistent / x.path, x.bytes);
  WriteFile(persistent / "internal.json", ManifestOf({a2, b, c, d}));
  WriteFile(persistent / "a", a2.bytes.substr(0, 5));          // cut short; the packaged a is another size
  fs::remove(persistent / "dir/d");                             // deleted, and never packaged
  WriteFile(persistent / "c", std::string(c.bytes.size(), 'z'));  // overwritten, same size
  Await(Avm().Analysis());
  EXPECT_EQ(InstalledPaths(), (std::vector<std::string>{"b", "c"}));
  EXPECT_FALSE(fs::exists(persistent / "a"));
  EXPECT_EQ(ReadFile(persistent / "internal.json"), ManifestOf({b, c}));
  EXPECT_TRUE(Logged(Engine::LogType::Warning, "installed bundle dir/d is missing or damaged"));

  server->SetFaults(FaultSet::Parse("HEAD *:status=503"));
  Await(Avm().AssetRepair());
  EXPECT_EQ(InstalledPaths(), (std::vector<std::string>{"b"}));
  EXPECT_FALSE(fs::exists(persistent / "c"));
  EXPECT_EQ(InstalledState(), "");
  EXPECT_TRUE(fs::exists(persistent / "internal.json"));
}

// Stopping here would stop the launch: nothing counts as installed, and the comparison
// then fetches everything.
TEST_F(AssetVersionManagerTest, AMissingPackagedManifestLeavesNothingInstalled) {
  auto task = Avm().Analysis();
  StepUntil([&] { return task.IsDone(); });
  EXPECT_FALSE(task.IsFaulted());
  EXPECT_EQ(Avm().InstalledCount(), 0u);
  EXPECT_TRUE(Logged(Engine::LogType::Error, "Can't copy version file from streaming asset path to persistent path!:"));
  EXPECT_TRUE(Logged(Engine::LogType::Error, "no installed manifest could be read"));
}

TEST_F(AssetVersionManagerTest, ComparisonListsChangedAndNewBundlesAndDropsStaleOnes) {
  Package({a, b, d});
  Await(Avm().Analysis());
  WriteFile(persistent / "dir/d", d.bytes);  // a downloaded copy of d
  const Bundle b2{"b", "bundle b changed"};
  Publish("h1", {a, b2, c});
  EXPECT_EQ(Await(Avm().CompareLocalAndRemote(LocationUrl("h1"))), CompareErrorType::None);
  ASSERT_EQ(Avm().UpdateBundles.size(), 2u);
  EXPECT_EQ(Avm().UpdateBundles[0], EntryOf(b2));
  EXPECT_EQ(Avm().UpdateBundles[1], EntryOf(c));
  // d is gone from the update host: its download is deleted, and the manifest stops
  // naming a file that no longer exists.
  EXPECT_FALSE(fs::exists(persistent / "dir/d"));
  EXPECT_EQ(InstalledPaths(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(ReadFile(persistent / "internal.json"), ManifestOf({a, b}));

  // Recording the update without downloading anything.
  Avm().UpdateBundleVersion("c");
  EXPECT_TRUE(Avm().ContainsBundle("c"));
  Avm().RefreshBundleVersionFile();
  EXPECT_EQ(ReadFile(persistent / "internal.json"), ManifestOf({a, b2, c}));
  EXPECT_TRUE(Logged(Engine::LogType::Log, "更新本地版本文件结束"));
}

TEST_F(AssetVersionManagerTest, ComparisonFailures) {
  Package({a});
  Await(Avm().Analysis());
  EXPECT_EQ(Await(Avm().CompareLocalAndRemote("")), CompareErrorType::ParamError);

  EXPECT_EQ(Await(Avm().CompareLocalAndRemote(LocationUrl("h1"))), CompareErrorType::FileEmpty);
  ASSERT_NE(FindStep(104), nullptr);
  EXPECT_EQ(FindStep(104)->extend, LocationUrl("h1") + "/internal.json");
  EXPECT_TRUE(Logged(Engine::LogType::Error, "获取 [" + LocationUrl("h1") + "/internal.json] 资源版本文件异常："));

  // Five seconds of frame time without an answer.
  Publish("h1", {a});
  server->SetFaults(FaultSet::Parse("HEAD *internal.json:delay=60000"));
  EXPECT_EQ(Await(Avm().CompareLocalAndRemote(LocationUrl("h1")), 15, 0.25), CompareErrorType::ConnectError);
  EXPECT_NE(FindStep(103), nullptr);
  server->SetFaults(FaultSet::Parse("HEAD *internal.json:status=500"));
  EXPECT_EQ(Await(Avm().CompareLocalAndRemote(LocationUrl("h1"))), CompareErrorType::ConnectError);
  server->SetFaults({});
  EXPECT_EQ(Await(Avm().CompareLocalAndRemote("http://127.0.0.1:1/res")), CompareErrorType::ConnectError);

  // A manifest that does not parse, or names a path out of the data directory, throws
  // and changes nothing.
  WriteFile(persistent / "a", a.bytes);
  for (std::string bad : {std::string("{\"bundleVersions\":"), ManifestOf({{"../outside", "x"}})}) {
    WriteFile(Location("h1") / "internal.json", bad);
    auto task = Avm().CompareLocalAndRemote(LocationUrl("h1"));
    StepUntil([&] { return task.IsDone(); });
    ASSERT_TRUE(task.IsFaulted()) << bad;
    EXPECT_TRUE(Avm().UpdateBundles.empty());
  }
  try {
    Await(Avm().CompareLocalAndRemote(LocationUrl("h1")));
    ADD_FAILURE() << "a manifest naming \"../outside\" was accepted";
  } catch (const T7Framework::Asset::ManifestError& e) {
    EXPECT_NE(std::string(e.what()).find("\"../outside\" is refused"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(fs::exists(persistent / "a"));
  EXPECT_EQ(ReadFile(persistent / "internal.json"), ManifestOf({a}));
}

// A loopback port whose number contains "404", bound but not listening, so that a
// connection to it is refused for as long as this is held and no one else can take it.
class RefusingPort404 {
 public:
  RefusingPort404() {
    for (int port = 1024; port < 65536 && port_ == 0; ++port) {
      if (std::to_string(port).find("404") == std::string::npos) continue;
      const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in addr{};
      addr.sin_family = AF_INET;
      addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      addr.sin_port = htons(static_cast<unsigned short>(port));
      if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        fd_ = fd;
        port_ = port;
      } else {
        ::close(fd);
      }
    }
  }
  ~RefusingPort404() {
    if (fd_ >= 0) ::close(fd_);
  }
  RefusingPort404(const RefusingPort404&) = delete;
  RefusingPort404& operator=(const RefusingPort404&) = delete;
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

TEST_F(AssetVersionManagerTest, AFailedComparisonIsClassifiedByTheAnswerNotByTheMessage) {
  Package({a});
  Await(Avm().Analysis());
  const RefusingPort404 refusing;
  ASSERT_NE(refusing.port(), 0) << "no loopback port containing 404 could be bound";
  // The not-found case sits under a path containing "404" too, so neither row can pass
  // by where the digits appear.
  struct Case {
    std::string url;
    CompareErrorType expected;
    int step;
  };
  const Case cases[] = {
      {"http://127.0.0.1:" + std::to_string(refusing.port()) + "/res404", CompareErrorType::ConnectError, 103},
      {LocationUrl("h404"), CompareErrorType::FileEmpty, 104},
  };
  for (const auto& c : cases) {
    steps.clear();
    EXPECT_EQ(Await(Avm().CompareLocalAndRemote(c.url)), c.expected) << c.url;
    EXPECT_EQ(StepIds(), std::vector<int>{c.step}) << c.url;
  }
}

TEST_F(AssetVersionManagerTest, RepairDeletesFilesThatDifferAndTheManifestWhenOneIsMissing) {
  LoadClientConfig();
  const Bundle b2{"b", "bundle b changed"};
  Package({a, b});
  Await(Avm().Analysis());
  Publish("h1", {a, b});
  WriteFile(persistent / "a", "damaged copy of a");

  // A present file with another MD5: deleted, and so is its entry; no repair needed.
  Await(Avm().AssetRepair());
  EXPECT_FALSE(fs::exists(persistent / "a"));
  EXPECT_TRUE(fs::exists(persistent / "internal.json"));
  EXPECT_EQ(InstalledPaths(), (std::vector<std::string>{"b"}));
  EXPECT_TRUE(Logged(Engine::LogType::Log, "文件: a 的md5:" + T7Framework::Utils::MD5Helper::ToMD5("damaged copy of a")));
  EXPECT_EQ(InstalledState(), "");
  EXPECT_EQ(Await(Avm().CompareLocalAndRemote(LocationUrl("h1"))), CompareErrorType::None);
  ASSERT_EQ(Avm().UpdateBundles.size(), 1u);
  EXPECT_EQ(Avm().UpdateBundles[0].relativePath, "a");

  // b missing from P while the host publishes another b: repair deletes the manifest.
  Publish("h1", {a, b2});
  EXPECT_TRUE(Await(Avm().HasInvalidFile()));
  EXPECT_TRUE(Logged(Engine::LogType::Log, "存在CRC异常文件: b"));
  Await(Avm().AssetRepair());
  EXPECT_FALSE(fs::exists(persistent / "internal.json"));

  server->SetFaults(FaultSet::Parse("HEAD *:status=503"));
  EXPECT_FALSE(Await(Avm().HasInvalidFile()));
  EXPECT_TRUE(Logged(Engine::LogType::Error, "/res/pc/internal.json异常:\nHTTP/1.1 503"));
}

TEST_F(AssetVersionManagerTest, AudioManifestDeletesChangedClipsAndIsReplaced) {
  const std::string old = R"({"list":[{"relativePath":"voice/x.ogg","crc":1},{"relativePath":"y.ogg","crc":2},{"relativePath":"gone.ogg","crc":3}]})";
  const std::string fresh = R"({"list":[{"relativePath":"voice/x.ogg","crc":9},{"relativePath":"y.ogg","crc":2}]})";
  WriteFile(persistent / "audios/version.json", old);
  WriteFile(persistent / "audios/voice/x.ogg", "old x");
  WriteFile(persistent / "audios/y.ogg", "y");
  Put("audio/version.json", fresh);
  std::string root;
  T7Framework::Asset::AssetVersionManager::remoteAudioRootSink = [&](const std::string& r) { root = r; };

  EXPECT_TRUE(Await(Avm().ProcAudioCache(Origin() + "/audio/")));
  EXPECT_EQ(root, Origin() + "/audio/");
  EXPECT_FALSE(fs::exists(persistent / "audios/voice/x.ogg"));
  EXPECT_TRUE(fs::exists(persistent / "audios/y.ogg"));
  EXPECT_EQ(ReadFile(persistent / "audios/version.json"), fresh);
  EXPECT_TRUE(Logged(Engine::LogType::Log, "文件：voice/x.ogg 有更新，删除旧版...."));
  EXPECT_TRUE(Logged(Engine::LogType::Log, "文件：gone.ogg 不存在"));

  EXPECT_FALSE(Await(Avm().ProcAudioCache("")));
  EXPECT_FALSE(Await(Avm().ProcAudioCache("http://127.0.0.1:1/audio/")));
  Put("audio/version.json", "");
  auto task = Avm().ProcAudioCache(Origin() + "/audio/");
  StepUntil([&] { return task.IsDone(); });
  EXPECT_TRUE(task.IsFaulted());
  EXPECT_EQ(ReadFile(persistent / "audios/version.json"), fresh);
}

}  // namespace
}  // namespace hotupdate
