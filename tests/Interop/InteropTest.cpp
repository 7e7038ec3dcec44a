// The login and game server clients against a WebSocket server written by others: the
// npm "ws" package run with Node.js (ws_server.js). Binary messages both ways, and a
// close from either side.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "BRXGame/GSClient.h"
#include "BRXGame/LSClient.h"
#include "Engine/Lua/Env.h"
#include "T7Framework/ForScript/LuaManager.h"
#include "tests/support/ClientFixture.h"
#include "tests/support/ScriptRecorder.h"

namespace {

using BRXGame::GSClient;
using BRXGame::LSClient;
using T7Framework::ForScript::LuaManager;

// ws_server.js as a child process; its output is read line by line without blocking.
class NodeServer {
 public:
  // The child is stopped and reaped here, so no Node process or zombie outlives the test. The
  // guard matters because pid_ is -1 both before a fork and after Start has reaped a child that
  // exited early, and kill with -1 would signal every process the user may signal.
  ~NodeServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
  }
  // Starts it and waits for "listening PORT"; the reason on failure.
  std::string Start() {
    int fds[2];
    if (pipe(fds) != 0) return "pipe failed";
    pid_ = fork();
    if (pid_ < 0) return "fork failed";
    if (pid_ == 0) {
      // In the child, standard output becomes the pipe's write end. The two original descriptors
      // are then redundant and are closed before Node starts.
      dup2(fds[1], STDOUT_FILENO);
      close(fds[0]);
      close(fds[1]);
      setenv("NODE_PATH", T7_NODE_MODULES, 1);
      execl(T7_NODE, "node", T7_WS_SERVER_JS, static_cast<char*>(nullptr));
      // Reached when execl fails. _exit skips the exit handlers and the buffered output copied
      // from the test process, and the parent then reports that node exited before listening.
      _exit(127);
    }
    // With the parent's copy of the write end closed, the child's side holds the pipe open, so it
    // reaches end of file once that side is gone.
    close(fds[1]);
    fd_ = fds[0];
    // Read loops until nothing is left, so on a blocking descriptor it would hang as soon as the
    // pipe was drained.
    fcntl(fd_, F_SETFL, O_NONBLOCK);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      pollfd p{fd_, POLLIN, 0};
      // Waits at most 100 ms at a time, so an early exit of the child and the 10 second limit are
      // both noticed even when nothing is printed.
      poll(&p, 1, 100);
      Read();
      for (auto& l : lines_)
        if (l.rfind("listening ", 0) == 0) {
          // "listening " is ten characters long, so for "listening 8081" the substring is "8081".
          port = static_cast<std::uint16_t>(std::stoi(l.substr(10)));
          return {};
        }
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        // The child has been reaped and its pid may be reused, so the destructor must not signal
        // it.
        pid_ = -1;
        return "node exited before listening";
      }
    }
    return "node did not listen within 10 s";
  }
  // Every complete line printed so far.
  const std::vector<std::string>& Lines() {
    Read();
    return lines_;
  }
  // Compares whole lines, trailing spaces included, and drains the pipe first through Lines.
  bool Printed(const std::string& line) {
    auto& l = Lines();
    return std::find(l.begin(), l.end(), line) != l.end();
  }
  std::uint16_t port = 0;

 private:
  void Read() {
    char buf[4096];
    ssize_t n;
    while ((n = read(fd_, buf, sizeof buf)) > 0) partial_.append(buf, static_cast<std::size_t>(n));
    // A read may end in the middle of a line. The tail stays in partial_ until its newline
    // arrives: "listening 80" followed by "81\n" gives the single line "listening 8081".
    for (auto nl = partial_.find('\n'); nl != std::string::npos; nl = partial_.find('\n')) {
      lines_.push_back(partial_.substr(0, nl));
      partial_.erase(0, nl + 1);
    }
  }
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string partial_;
  std::vector<std::string> lines_;
};

template <class C>
using Names = t7test::ClientNames<C>;

class InteropTest : public t7test::ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    // CMake's find_program leaves a value ending in NOTFOUND when the program is absent. That
    // skips the test, while a missing ws package with Node present fails it.
    if (std::string(T7_NODE).ends_with("NOTFOUND"))
      GTEST_SKIP() << "node (Node.js) or npm not found: the interop test with the npm ws package was not run";
    ASSERT_TRUE(std::filesystem::exists(std::string(T7_NODE_MODULES) + "/ws/package.json"))
        << "the npm ws package is not installed in " << T7_NODE_MODULES << " (npm install failed at build time?)";
    std::string why = node.Start();
    ASSERT_TRUE(why.empty()) << why;
    StartLua(t7test::kClientRecorder);
  }
  std::vector<std::string> Events() { return List("events"); }
  bool Has(const std::string& e) {
    auto ev = Events();
    return std::find(ev.begin(), ev.end(), e) != ev.end();
  }
  template <class C>
  void Open() {
    // Starts both script lists empty, so the second client's run does not count events of the
    // first.
    Lua("events, bufs = {}, {}");
    Lua(fmt::format("{}.Connect('127.0.0.1', {})", Names<C>::lua, node.port));
    ASSERT_TRUE(Until([&] { return Has(std::string(Names<C>::tag) + ":open"); })) << ::testing::PrintToString(Events());
  }

  NodeServer node;
};

TEST_F(InteropTest, BinaryMessagesBothWays) {
  // The null pointer argument only carries the client type, so one body serves both clients.
  auto run = [&]<class C>(C*) {
    SCOPED_TRACE(Names<C>::tag);
    std::string tag = Names<C>::tag;
    Open<C>();
    // The buffer holds a two-byte 7 and a four-byte -2, which the server prints as 0007fffffffe.
    // This message and the empty one are echoed, while "push" is answered with three messages of
    // two bytes. With the open event that makes the six events awaited below.
    Lua(fmt::format(R"lua(
      local b = ALBasicProtocolPack.ALProtocolBuf.allocate(6)
      b:putShort(7) b:putInt(-2)
      local conn = {0}.Instance
      conn:SendMessage(b:getBuf())
      conn:SendMessage("")
      conn:SendMessage("push")
    )lua", Names<C>::lua));
    ASSERT_TRUE(Until([&] { return Events().size() == 6; })) << ::testing::PrintToString(Events());
    EXPECT_TRUE(node.Printed("recv binary 0007fffffffe"));
    // The empty message still arrives as a message of its own, with nothing after the trailing
    // space.
    EXPECT_TRUE(node.Printed("recv binary "));
    EXPECT_EQ(Events(), (std::vector<std::string>{tag + ":open", tag + ":msg:6", tag + ":msg:0", tag + ":msg:2",
                                                  tag + ":msg:2", tag + ":msg:2"}));
    Lua(R"lua(
      assert(bufs[1]:getShort() == 7 and bufs[1]:getInt() == -2, "echoed fields")
      assert(bufs[2]:getBuf() == "", "empty message")
      assert(bufs[3]:getBuf() .. bufs[4]:getBuf() .. bufs[5]:getBuf() == "p1p2p3", "pushed in order")
    )lua");
    Lua(fmt::format("{}.Disconnect()", Names<C>::lua));
    ASSERT_TRUE(Until([&] { return C::mActiveConn.empty(); }));  // closed and let go
  };
  run(static_cast<LSClient*>(nullptr));
  run(static_cast<GSClient*>(nullptr));
}

TEST_F(InteropTest, CloseFromTheClient) {
  Open<LSClient>();
  Lua("BRXGame.LSClient.Disconnect()");
  // Checked without waiting: the client counts as disconnected as soon as Disconnect returns,
  // while the close event and the server's line are awaited afterwards.
  EXPECT_FALSE(LSClient::IsConnected());
  ASSERT_TRUE(Until([&] { return node.Printed("closed 1000 ") && Has("LS:close"); }));
}

TEST_F(InteropTest, CloseFromTheServer) {
  auto run = [&]<class C>(C*) {
    SCOPED_TRACE(Names<C>::tag);
    Open<C>();
    Lua(fmt::format("{}.Instance:SendMessage('close-from-server')", Names<C>::lua));
    ASSERT_TRUE(Until([&] { return Has(std::string(Names<C>::tag) + ":close"); }));
    EXPECT_FALSE(C::IsConnected());
    EXPECT_EQ(C::Instance->mWebSocket->state(), Engine::Net::WebSocketState::Closed);
    // A close started by the server must be reported as a close and not also as a failure.
    EXPECT_FALSE(Has(std::string(Names<C>::tag) + ":fail"));
  };
  run(static_cast<LSClient*>(nullptr));
  run(static_cast<GSClient*>(nullptr));
  // One line is expected per client. They come from another process through the pipe, so they may
  // lag behind the clients' own close events.
  ASSERT_TRUE(Until([&] {
    auto& l = node.Lines();
    // Node reports the close frame that came back: our echo of its code.
    return std::count(l.begin(), l.end(), "closed 4000 ") == 2;
  }));
}

}  // namespace
