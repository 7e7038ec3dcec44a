#pragma once
// A clean engine with a web host on loopback: the in-process `t7 serve` server over a
// temporary directory (or nginx over the same directory), the build configuration
// pointed at it, the shell's web statics reset, and the step trace recorded.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Async/Task.h"
#include "T7Framework/Config/SDKTool.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempDir.h"
#include "tools/serve/HttpServer.h"

namespace webtest {

// A free TCP port on 127.0.0.1 at the time of asking.
unsigned short FreeLoopbackPort();

// nginx from the system serving one directory on a free loopback port, run as the
// current user with its prefix, configuration and logs in a temporary directory.
class Nginx {
 public:
  // Null, with the reason in `why`, where nginx is missing or does not come up. It is up
  // once it answers on its port with a token of this start, not merely when the port
  // accepts: another server may have taken the port first.
  // `port` 0: a free one, another on each retry; otherwise that port, once.
  static std::unique_ptr<Nginx> Start(const std::filesystem::path& root, std::string& why, unsigned short port = 0);
  ~Nginx();
  Nginx(const Nginx&) = delete;
  Nginx& operator=(const Nginx&) = delete;
  unsigned short port() const { return port_; }

 private:
  Nginx() = default;
  t7test::TempDir prefix_;
  int pid_ = -1;
  unsigned short port_ = 0;
};

class WebTest : public t7test::EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Steps frames of 1/60 s until the task is done (a wall-clock limit guards against a
  // hang) and returns its result, rethrowing its exception.
  template <class T>
  T Await(const Engine::Async::Task<T>& task, double wallSeconds = 15) {
    StepUntil([&] { return task.IsDone(); }, wallSeconds);
    EXPECT_TRUE(task.IsDone()) << "task did not finish";
    return task.Result();
  }
  void Await(const Engine::Async::Task<void>& task, double wallSeconds = 15) {
    StepUntil([&] { return task.IsDone(); }, wallSeconds);
    EXPECT_TRUE(task.IsDone()) << "task did not finish";
    task.Result();
  }
  template <class F>
  void StepUntil(F done, double wallSeconds = 15) {
    const auto start = std::chrono::steady_clock::now();
    while (!done() && std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < wallSeconds)
      Frames(1);
  }

  // "127.0.0.1:PORT" of the in-process server.
  std::string ServeHost() const;
  // Front ends and API host for the shell, channel id.
  void Configure(std::vector<std::string> phpUrls, const std::string& channel = "5000");

  // "GET /cdn/x" for every request the in-process server answered, query included.
  std::vector<std::string> Requests();
  // Waits (bounded) until the server has logged at least `count` requests.
  bool WaitForRequests(std::size_t count);

  // Writes a file under the served directory.
  void Put(const std::string& relative, const std::string& content) { www.Write(relative, content); }

  std::vector<int> StepIds() const;
  const T7Framework::SDKTool::StepReport* FindStep(int id) const;

  t7test::TempDir www;
  std::unique_ptr<Tools::Serve::HttpServer> server;
  std::vector<T7Framework::SDKTool::StepReport> steps;

 private:
  int observer_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> requests_;
};

// The same tests against the in-process server ("serve") and against nginx ("nginx")
// serving the same directory; the nginx run fails, with the reason, where nginx cannot
// be started.
class BackendTest : public WebTest, public ::testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override;
  void TearDown() override;
  // "127.0.0.1:PORT" of the server under test.
  std::string Host() const;
  bool OnServe() const { return GetParam() == "serve"; }

  std::unique_ptr<Nginx> nginx;
};

std::string BackendName(const ::testing::TestParamInfo<std::string>& info);

}  // namespace webtest
