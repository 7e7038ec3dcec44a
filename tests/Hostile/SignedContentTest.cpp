// Signed content end to end: `t7 keygen`, `t7 pack --sign`, `t7 serve` with each fault a
// tampered CDN could commit against the manifest, and `t7 run` of a game configured with
// the public key. A hostile boot reports the document and why it was refused, installs
// nothing and changes nothing outside the persistent folder; the next boot against the
// good CDN ends with the published version installed.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "T7Framework/Utils/MD5Helper.h"
#include "apps/shell/DemoContent.h"
#include "tests/support/HotUpdateFixture.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string Quote(const std::string& s) { return "'" + s + "'"; }
std::string T7() { return (t7test::BinDir() / "apps" / "t7" / "t7").string(); }

int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  ::close(fd);
  return port;
}

// `t7 serve` as a child process, stopped (SIGTERM, as at a terminal) at scope end.
class ServeProcess {
 public:
  ServeProcess(const fs::path& www, int port, int lsPort, const std::string& faults, const fs::path& log) {
    std::vector<std::string> args{T7(), "serve", www.string(), "--port", std::to_string(port), "--ls-port",
                                  std::to_string(lsPort)};
    if (!faults.empty()) args.insert(args.end(), {"--faults", faults});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const int rc = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) pid_ = -1;
    // Ready once it says where it listens; it may also exit at once (a taken port).
    for (int i = 0; i < 1200 && pid_ > 0; ++i) {
      if (hotupdate::ReadFile(log).find("game server on") != std::string::npos) {
        ready_ = true;
        break;
      }
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~ServeProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  ServeProcess(const ServeProcess&) = delete;
  ServeProcess& operator=(const ServeProcess&) = delete;
  bool ready() const { return ready_; }

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

// Every file below `dir` by relative path: its MD5, or where a link points.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
    const std::string rel = it->path().lexically_relative(dir).generic_string();
    if (it->is_symlink())
      out[rel] = "-> " + fs::read_symlink(it->path()).string();
    else if (it->is_regular_file())
      out[rel] = T7Framework::Utils::MD5Helper::FileMD5(it->path().string());
  }
  return out;
}

// relative path -> md5 of a bundle manifest.
std::map<std::string, std::string> Entries(const fs::path& manifest) {
  std::map<std::string, std::string> out;
  auto doc = nlohmann::json::parse(hotupdate::ReadFile(manifest));
  for (auto& e : doc.at("bundleVersions")) out[e.at("relativePath").get<std::string>()] = e.at("md5").get<std::string>();
  return out;
}

struct Hostility {
  const char* name;
  const char* faults;  // for t7 serve
  const char* reason;  // what the shell's report says
};

class SignedContentTest : public ::testing::TestWithParam<Hostility> {
 protected:
  void SetUp() override {
    const fs::path sample = t7demo::FindSample();
    // The publisher's side, through the commands a publisher runs.
    const auto keygen = t7test::RunCommand(Quote(T7()) + " keygen " + Quote((work / "content").string()));
    ASSERT_EQ(keygen.code, 0) << keygen.output;
    struct stat st {};
    ASSERT_EQ(::stat((work / "content.key").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    t7demo::StageVersion(sample, 1, work / "stage-v1", true);
    t7demo::StageVersion(sample, 2, work / "stage-v2", false);
    built.packaged = work / "packaged";
    built.published = work / "published";
    built.signingKey = work / "content.key";
    built.publicKey = hotupdate::ReadFile(work / "content.pub");
    while (!built.publicKey.empty() && built.publicKey.back() == '\n') built.publicKey.pop_back();
    for (const std::string& command :
         {Quote(T7()) + " pack " + Quote((work / "stage-v1").string()) + " " + Quote(built.packaged.string()),
          Quote(T7()) + " pack --sign " + Quote(built.signingKey.string()) + " " +
              Quote((work / "stage-v2").string()) + " " + Quote(built.published.string())}) {
      const auto pack = t7test::RunCommand(command);
      ASSERT_EQ(pack.code, 0) << command << "\n" << pack.output;
    }
    ASSERT_TRUE(fs::exists(built.published / "internal.json.sig"));

    port = FreePort();
    lsPort = FreePort();
    addresses.http = "127.0.0.1:" + std::to_string(port);
    addresses.lsPort = lsPort;
    t7demo::Publish(sample, built, www, addresses);
    t7demo::InstallGame(sample, built, game, addresses);
    ASSERT_NE(hotupdate::ReadFile(game / "entrance.json").find(built.publicKey), std::string::npos);
  }

  t7test::CommandOutcome Boot(const std::string& extra) {
    return t7test::RunCommand(Quote(T7()) + " run --game " + Quote(game.string()) + " --persistent " +
                              Quote(persistent.str()) + " --yes --quiet " + extra);
  }

  t7test::TempDir work, www_, game_, persistent;
  const fs::path www = www_.path() / "www";
  const fs::path game = game_.path() / "game";
  t7demo::BuiltSample built;
  t7demo::Addresses addresses;
  int port = 0, lsPort = 0;
};

TEST_P(SignedContentTest, IsRefusedAndTheNextGoodBootInstalls) {
  const Hostility& h = GetParam();
  const auto manifestUrl = "http://" + addresses.http + "/" + t7demo::UpdateLocation("res1") + "/internal.json";
  const auto before = std::make_tuple(Snapshot(work.path()), Snapshot(www), Snapshot(game));
  {
    ServeProcess serve(www, port, lsPort, h.faults, work / "serve-hostile.log");
    ASSERT_TRUE(serve.ready()) << hotupdate::ReadFile(work / "serve-hostile.log");
    // The launch stays at its retry of the refused manifest until the time is up.
    const auto run = Boot("--fps 30 --timeout 20");
    EXPECT_NE(run.output.find("refused " + manifestUrl + ": " + h.reason), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("core/entrance"), std::string::npos) << "the launch went past the refused manifest";
  }
  // The installed (packaged) version is what the install still names, and nothing of the
  // published one is in the persistent folder.
  EXPECT_EQ(hotupdate::ReadFile(persistent / "internal.json"), hotupdate::ReadFile(built.packaged / "internal.json"));
  const auto packaged = Entries(built.packaged / "internal.json");
  for (const auto& [path, md5] : Entries(built.published / "internal.json"))
    if (packaged.count(path) == 0 || packaged.at(path) != md5) {
      EXPECT_FALSE(fs::exists(persistent / path)) << path;
    }
  fs::remove(work / "serve-hostile.log");
  EXPECT_EQ(std::make_tuple(Snapshot(work.path()), Snapshot(www), Snapshot(game)), before)
      << "a file outside the persistent folder changed";

  ServeProcess serve(www, port, lsPort, "", work / "serve-good.log");
  ASSERT_TRUE(serve.ready()) << hotupdate::ReadFile(work / "serve-good.log");
  const auto run = Boot("--fps 0 --timeout 120");
  EXPECT_EQ(run.output.find("refused "), std::string::npos) << run.output;
  EXPECT_EQ(Entries(persistent / "internal.json"), Entries(built.published / "internal.json")) << run.output;
  EXPECT_EQ(hotupdate::CheckInstalledState(persistent.path(), game), "");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SignedContentTest,
    ::testing::Values(Hostility{"ResignedWithAnotherKey", "*internal.json.sig:resign", "its signature does not verify"},
                      Hostility{"AlteredByte", "GET */internal.json:tamper", "its signature does not verify"},
                      Hostility{"MissingSignature", "*internal.json.sig:status=404", "no signature is published"},
                      Hostility{"GarbledSignature", "GET *internal.json.sig:corrupt=3", "its signature is not the base64"}),
    [](const ::testing::TestParamInfo<Hostility>& param) { return std::string(param.param.name); });

}  // namespace
