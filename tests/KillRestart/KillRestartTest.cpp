// A hot-update process killed at random moments: after every kill the installed manifest
// parses and each bundle it lists has the recorded size and MD5, and a last run that is
// left alone installs exactly what is published.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "Engine/Core/Application.h"
#include "T7Framework/Network/PHP/PHP_ClientConfig.h"
#include "T7Framework/Network/PHP/PHP_URL.h"
#include "T7Framework/Utils/MD5Helper.h"
#include "T7Framework/Config/GameConfig.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/HotUpdateFixture.h"
#include "tools/serve/HttpServer.h"

extern char** environ;

namespace hotupdate {
namespace {

namespace fs = std::filesystem;
using namespace T7Framework;

class KillRestartTest : public t7test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Tools::Serve::ServerOptions o;
    o.root = www.path();
    // Slow enough bodies that a pass lasts long enough to be caught anywhere in it.
    o.faults = Tools::Serve::FaultSet::Parse("GET /h?/*:rate=300000");
    server = std::make_unique<Tools::Serve::HttpServer>(std::move(o));
    server->Start();
    host = "127.0.0.1:" + std::to_string(server->port());
    WriteClientConfig();
  }
  void TearDown() override {
    server->Stop();
    EngineTest::TearDown();
  }

  // The configuration document the helper fetches, at the address it will compute.
  void WriteClientConfig() {
    Engine::Application::setVersion("1.0.0");
    GameConfig::PHPUrls = std::make_shared<std::vector<std::string>>(std::vector<std::string>{host});
    GameConfig::ChannelId = "5000";
    GameConfig::RuntimeEnvironment = EnumRuntimeEnvironment::pc;
    const std::string dir = Network::PHP::PHP_ClientConfig::Directory(Network::PHP::PHP_URL::GetCdn());
    const std::string relative = dir.substr(("http://" + host + "/").size());
    const std::string origin = "http://" + host;
    const std::string doc = "{\"version\":\"1\",\"config\":{\"gameUpdatePath\":\"res\",\"resUpdateCDNUrlRootList\":\"" +
                            origin + "/h1||" + origin + "/h2\"}}";
    WriteFile(www.path() / relative / "latest.txt", doc);
    WriteFile(www.path() / relative / "1.txt", doc);
  }

  void Publish(const std::vector<Bundle>& bundles) {
    for (const char* h : {"h1", "h2"}) {
      const fs::path location = www.path() / h / "res" / "pc";
      fs::remove_all(location);
      for (auto& b : bundles) WriteFile(location / b.path, b.bytes);
      WriteFile(location / "internal.json", ManifestOf(bundles));
    }
  }

  pid_t Spawn() {
    const std::string binary = (t7test::BinDir() / "tests/KillRestart/hotupdate_pass").string();
    std::vector<std::string> args{binary, host, persistent.str(), streaming.str(), "0.05"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, binary.c_str(), nullptr, nullptr, argv.data(), environ), 0) << binary;
    return pid;
  }

  t7test::TempDir www;
  std::unique_ptr<Tools::Serve::HttpServer> server;
  std::string host;
};

std::vector<Bundle> Version(int v) {
  std::vector<Bundle> out;
  for (int i = 0; i < 14; ++i) {
    // Version 2 changes every other bundle, drops two and adds two.
    if (v == 2 && (i == 3 || i == 9)) continue;
    const int seed = v == 2 && i % 2 == 0 ? 1000 + i : i;
    out.push_back({"pack/b" + std::to_string(i), Bytes(40'000 + static_cast<std::size_t>(i) * 3'000, seed)});
  }
  if (v == 2)
    for (int i = 14; i < 16; ++i) out.push_back({"pack/b" + std::to_string(i), Bytes(50'000, 2000 + i)});
  return out;
}

TEST_F(KillRestartTest, AKilledPassNeverLeavesAManifestThatListsAWrongFile) {
  // Shipped with the application: an older b0 and b1, and a bundle nobody publishes.
  const std::vector<Bundle> packaged{{"pack/b0", "shipped b0"}, {"pack/b1", "shipped b1"}, {"pack/only", "shipped"}};
  for (auto& b : packaged) WriteFile(streaming / b.path, b.bytes);
  WriteFile(streaming / "internal.json", ManifestOf(packaged));

  std::mt19937 random(20261230);
  std::uniform_int_distribution<int> delayMs(5, 450);
  int version = 1;
  Publish(Version(version));
  int killedRunning = 0;
  for (int round = 0; round < 40 && killedRunning < 22; ++round) {
    // A new publication every other run: partly fetched bundles meet a changed file.
    if (round % 2 == 1) Publish(Version(version = 3 - version));
    const pid_t pid = Spawn();
    ASSERT_GT(pid, 0);
    const int wait = delayMs(random);
    std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ++killedRunning;
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the pass failed on its own in round " << round;
    }
    // What the next start finds: no manifest yet, or one that lists nothing untrue.
    if (fs::exists(persistent / "internal.json")) {
      EXPECT_EQ(CheckInstalledState(persistent.path(), streaming.path()), "") << "round " << round << " after " << wait << " ms";
    }
  }
  EXPECT_GE(killedRunning, 20);

  // Left alone, the next run installs the publication.
  const pid_t pid = Spawn();
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(CheckInstalledState(persistent.path(), streaming.path()), "");
  auto installed = T7Framework::Asset::ParseBundleVersionFile(ReadFile(persistent / "internal.json"), "installed");
  for (auto& b : Version(version)) {
    EXPECT_EQ(T7Framework::Utils::MD5Helper::FileMD5((persistent / b.path).string()), EntryOf(b).md5) << b.path;
    auto it = std::find_if(installed.bundleVersions.begin(), installed.bundleVersions.end(),
                           [&](auto& bv) { return bv.relativePath == b.path; });
    ASSERT_NE(it, installed.bundleVersions.end()) << b.path;
    EXPECT_EQ(*it, EntryOf(b));
  }
}

}  // namespace
}  // namespace hotupdate
