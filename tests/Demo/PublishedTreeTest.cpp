// The published tree of `t7 pack --publish`, served by `t7 serve` as it stands, boots a
// game through its hot update: every document and bundle is where the client asks for it,
// and the addresses in the documents are the ones the server was started on.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/RunCommand.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Outcome = t7test::CommandOutcome;

std::string T7Path() { return (t7test::BinDir() / "apps" / "t7" / "t7").string(); }

Outcome T7(const std::vector<std::string>& args) {
  std::string command = "'" + T7Path() + "'";
  for (auto& a : args) command += " '" + a + "'";
  return t7test::RunCommand(command);
}

bool Has(const Outcome& r, const std::string& text) { return r.output.find(text) != std::string::npos; }

// `t7 serve DIR --port 0` in a process of its own, until destruction; `host` is what it
// printed it listens on ("127.0.0.1:PORT").
class ServeProcess {
 public:
  explicit ServeProcess(const fs::path& dir) {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
      const std::string t7 = T7Path(), served = dir.string();
      ::execl(t7.c_str(), t7.c_str(), "serve", served.c_str(), "--port", "0", "--quiet", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    stream_ = ::fdopen(out[0], "r");
    // The first line names the address; reading it waits for the server to listen.
    char line[512];
    while (stream_ && std::fgets(line, sizeof line, stream_)) {
      const std::string text(line);
      const auto at = text.find("listening on http://");
      if (at == std::string::npos) continue;
      host = text.substr(at + 20);
      while (!host.empty() && (host.back() == '\n' || host.back() == '/')) host.pop_back();
      break;
    }
  }
  ~ServeProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    if (stream_) std::fclose(stream_);
  }
  std::string host;

 private:
  pid_t pid_ = -1;
  FILE* stream_ = nullptr;
};

std::string Read(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(PublishedTree, ServedAsItStandsBootsTheGame) {
  t7test::TempDir root;
  const fs::path game = root / "game";
  ASSERT_EQ(T7({"new", game.string()}).code, 0);
  // A first run stages the content (its texts become the language databases) and installs
  // the packaged game; the published tree is made from that stage here, by the command.
  const Outcome dev = T7({"dev", game.string(), "--fps", "0", "--yes", "--quiet", "--timeout", "60"});
  ASSERT_EQ(dev.code, 0) << dev.output;

  const fs::path tree = root / "tree";
  // Signed with dev's key, which the installed game is configured with.
  const Outcome pack = T7({"pack", "--publish", "--sign", (game / ".t7/content.key").string(),
                           (game / ".t7/stage").string(), tree.string()});
  ASSERT_EQ(pack.code, 0) << pack.output;
  for (const char* file : {"cdn/client_config/common/1.0.1000/pc/latest.txt", "cdn/area_map/7/latest.txt",
                           "cdn/checkspeed.txt", "res/1/pc/internal.json", "res/1/pc/lua/core",
                           "res/1/pc/languages/en", "res/1/pc/languages/version.txt"})
    EXPECT_TRUE(fs::exists(tree / file)) << file;
  EXPECT_NE(Read(tree / "cdn/client_config/common/1.0.1000/pc/latest.txt").find("@HTTP_HOST@"), std::string::npos)
      << "the tree names its host by placeholder";

  ServeProcess serve(tree);
  ASSERT_FALSE(serve.host.empty()) << "t7 serve did not say where it listens";

  // The installed game named t7 dev's servers; point it at this one.
  const fs::path entrance = game / ".t7/game/entrance.json";
  const std::string text = Read(entrance);
  const auto at = text.find("127.0.0.1:");
  ASSERT_NE(at, std::string::npos) << text;
  const std::string old = text.substr(at, text.find('"', at) - at);
  std::string moved = text;
  for (auto pos = moved.find(old); pos != std::string::npos; pos = moved.find(old, pos + serve.host.size()))
    moved.replace(pos, old.size(), serve.host);
  std::ofstream(entrance, std::ios::trunc) << moved;

  const Outcome run = T7({"run", "--game", (game / ".t7/game").string(), "--persistent", (root / "persistent").string(),
                          "--fps", "0", "--yes", "--quiet", "--timeout", "30"});
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_TRUE(Has(run, "the entry script ran")) << run.output;
  EXPECT_TRUE(Has(run, "3 bundles downloaded")) << run.output;
}

TEST(PublishedTree, ContentWithoutAClientConfigurationIsRefused) {
  t7test::TempDir root;
  root.Write("content/bundles/Lua/core/main.lua.txt", "return 1\n");
  const Outcome pack = T7({"pack", "--publish", (root / "content").string(), (root / "out").string()});
  EXPECT_EQ(pack.code, 2) << pack.output;
  EXPECT_TRUE(Has(pack, "client_config/common/<version>/<platform>")) << pack.output;
  EXPECT_FALSE(fs::exists(root / "out"));
}

}  // namespace
