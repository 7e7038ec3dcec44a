/*
 * Runs FileUtility's reads against a temporary packaged directory, reached directly as files and
 * through a local HTTP server rooted in the same directory. Text reads return a task that finishes
 * only while the frame loop is stepped, so Read pumps it. The existence probe is a plain call that
 * answers without the pump. Error log messages are collected in the fixture, since a failed read
 * shows itself by empty text plus one logged error.
 */
#include <chrono>
// The packaged-data reads of FileUtility, over file addresses, plain paths and HTTP.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Engine/Core/Application.h"
#include "Engine/Core/FrameLoop.h"
#include "Engine/Core/Log.h"
#include "Engine/Net/Http.h"
#include "Engine/Net/Uri.h"
#include "T7Framework/Utils/FileUtility.h"
#include "tests/support/TempDir.h"
#include "tools/serve/HttpServer.h"

namespace {

using T7Framework::Utils::FileUtility;
namespace fs = std::filesystem;

class StreamingAssetsTest : public ::testing::Test {
 protected:
  // The directories must be set before any read, and the files written before the server is asked
  // for them.
  void SetUp() override {
    dir.Write("packaged/languages/version.txt", "42");
    dir.Write("packaged/big.bin", std::string(200000, 'z'));
    fs::create_directories(dir / "persistent");
    Engine::Application::SetDirectories((dir / "persistent").string(), (dir / "packaged").string(), dir.str());
    Tools::Serve::ServerOptions o;
    o.root = dir / "packaged";
    // The rate fault makes big.bin the slow body that the existence probe must not wait for.
    o.faults = Tools::Serve::FaultSet::Parse("/big.bin:rate=1000");
    server = std::make_unique<Tools::Serve::HttpServer>(std::move(o));
    server->Start();
    Engine::Debug::SetConsoleEnabled(false);
    // The callback captures this fixture, so TearDown has to unsubscribe it before the fixture is
    // destroyed.
    logId = Engine::Debug::Subscribe([this](const std::string& message, const std::string&, Engine::LogType type) {
      if (type == Engine::LogType::Error) errors.push_back(message);
    });
  }
  void TearDown() override {
    Engine::Debug::Unsubscribe(logId);
    Engine::Debug::SetConsoleEnabled(true);
    Engine::Net::HttpClient::AbortAll();
  }

  // On a timeout it records a failure and returns a marker text, so the result of an unfinished
  // task is never asked for.
  std::string Read(const std::string& path) {
    auto task = FileUtility::ReadTextFromStreamingAssets(path);
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20); (!task.IsDone()) && std::chrono::steady_clock::now() < until;) Engine::FrameLoop::Main().Step(0.016);
    EXPECT_TRUE(task.IsDone()) << path;
    return task.IsDone() ? task.Result() : std::string("<not done>");
  }

  // Declared before the server: members are destroyed in reverse order, so the server goes before
  // the directory it serves.
  t7test::TempDir dir;
  std::unique_ptr<Tools::Serve::HttpServer> server;
  int logId = 0;
  std::vector<std::string> errors;
};

TEST_F(StreamingAssetsTest, ReadsTextFromPathsFileAddressesAndHttp) {
  auto file = (dir / "packaged/languages/version.txt").string();
  EXPECT_EQ(Read(file), "42");
  EXPECT_EQ(Read(Engine::Net::ToAbsoluteUri(file)), "42");
  EXPECT_EQ(Read(server->url() + "/languages/version.txt"), "42");
  EXPECT_TRUE(errors.empty());
}

TEST_F(StreamingAssetsTest, AnUnreadableFileGivesEmptyTextAndTheErrorLog) {
  EXPECT_EQ(Read((dir / "packaged/none.txt").string()), "");
  // Errors add up over the test: one after the missing file, two after the missing page.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].starts_with("Can't copy version file from streaming asset path to persistent path!:Couldn't open file"))
      << errors[0];

  EXPECT_EQ(Read(server->url() + "/none.txt"), "");
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[1], "Can't copy version file from streaming asset path to persistent path!:HTTP/1.1 404 Not Found");
}

TEST_F(StreamingAssetsTest, ExistenceProbe) {
  auto probe = dir / "persistent/check_exist_version.bytes";
  // A stale probe file must neither decide the answer nor survive the call. The probe name comes
  // from the file's stem: version.txt gives check_exist_version.bytes.
  dir.Write("persistent/check_exist_version.bytes", "left over");
  // A file of two bytes arrives whole at once and still counts.
  EXPECT_TRUE(FileUtility::IsExistInStreamingAssets((dir / "packaged/languages/version.txt").string()));
  EXPECT_FALSE(fs::exists(probe));
  EXPECT_TRUE(FileUtility::IsExistInStreamingAssets(Engine::Net::ToAbsoluteUri((dir / "packaged/languages/version.txt").string())));
  EXPECT_FALSE(FileUtility::IsExistInStreamingAssets((dir / "packaged/none.txt").string()));
  // A failed probe leaves no file behind either.
  EXPECT_FALSE(fs::exists(dir / "persistent/check_exist_none.bytes"));

  // Over HTTP the first byte is enough; the rest of a slow body is not waited for.
  EXPECT_TRUE(FileUtility::IsExistInStreamingAssets(server->url() + "/big.bin"));
  EXPECT_FALSE(FileUtility::IsExistInStreamingAssets(server->url() + "/none.bin"));  // a 404 page is not the file
  EXPECT_EQ(Engine::Net::HttpClient::ActiveCount(), 0u);  // the frame pump was not used
}

}  // namespace
