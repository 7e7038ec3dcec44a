// The command line's answers when things go wrong: each failure ends with one line that
// says what to do, and an exit code that tells the failures apart.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "apps/shell/DemoContent.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Outcome = t7test::CommandOutcome;

Outcome T7(const std::vector<std::string>& args) {
  std::string command = "'" + (t7test::BinDir() / "apps" / "t7" / "t7").string() + "'";
  for (auto& a : args) command += " '" + a + "'";
  return t7test::RunCommand(command);
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// The sample's packaged data, installed against a front end nobody answers on.
class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    built = t7demo::BuildSample(t7test::SourceDir() / "samples" / "demo", work / "sample");
    t7demo::Addresses nowhere;
    nowhere.http = "127.0.0.1:9";
    t7demo::InstallGame(t7test::SourceDir() / "samples" / "demo", built, game.path(), nowhere);
  }
  Outcome Run(std::vector<std::string> extra) {
    std::vector<std::string> args{"run", "--game", game.str(), "--fps", "0", "--quiet", "--timeout", "60"};
    args.insert(args.end(), extra.begin(), extra.end());
    return T7(args);
  }
  t7test::TempDir work, game;
  t7demo::BuiltSample built;
};

TEST_F(CommandLineTest, AMissingLaunchFileIsNamedOnceWithItsOwnExitCode) {
  fs::remove(game / "Loading/ui/EntranceLoading.json");
  const Outcome r = Run({});
  EXPECT_EQ(r.code, 3) << r.output;
  EXPECT_EQ(Count(r.output, (game / "Loading/ui/EntranceLoading.json").string()), 1u) << r.output;
  EXPECT_EQ(r.output.find("(+0x"), std::string::npos) << "no native backtrace\n" << r.output;

  fs::remove(game / "entrance.json");
  const Outcome noEntrance = Run({});
  EXPECT_EQ(noEntrance.code, 3) << noEntrance.output;
  EXPECT_NE(noEntrance.output.find("entrance.json"), std::string::npos) << noEntrance.output;
}

// Closed standard input answers nothing: the first question ends the run instead of being
// confirmed over and over.
TEST_F(CommandLineTest, EndOfInputStopsAtTheFirstQuestionAndSuggestsYes) {
  const Outcome r = Run({});
  EXPECT_EQ(r.code, 4) << r.output;
  EXPECT_EQ(Count(r.output, "run with --yes to confirm every question"), 1u) << r.output;
  EXPECT_EQ(Count(r.output, "none of the 1 front ends answered"), 1u) << "asked once, not retried\n" << r.output;
}

// Logs on standard error, the run's outcome on standard output; --quiet keeps only what is
// wrong; without a terminal the progress is a line a second at most, with the step's name.
TEST_F(CommandLineTest, LogsAndSummaryGoWhereTheyBelong) {
  const std::string t7 = "'" + (t7test::BinDir() / "apps" / "t7" / "t7").string() + "'";
  const std::string args = " run --game '" + game.str() + "' --fps 0 --yes --timeout 3";
  const Outcome stdoutOnly = t7test::RunCommand("(" + t7 + args + " --quiet 2>/dev/null)");
  EXPECT_EQ(stdoutOnly.code, 2);
  EXPECT_EQ(stdoutOnly.output.rfind("exit 2 after ", 0), 0u) << stdoutOnly.output;
  EXPECT_EQ(Count(stdoutOnly.output, "\n"), 1u) << stdoutOnly.output;

  const Outcome quiet = t7test::RunCommand(t7 + args + " --quiet");
  EXPECT_EQ(quiet.output.find("[info]"), std::string::npos) << quiet.output.substr(0, 2000);
  EXPECT_NE(quiet.output.find("[warning]"), std::string::npos) << quiet.output.substr(0, 2000);

  const Outcome full = t7test::RunCommand(t7 + args);
  EXPECT_NE(full.output.find("[info]"), std::string::npos);
  EXPECT_NE(full.output.find("step 200 HostPickStarted"), std::string::npos) << full.output.substr(0, 2000);
  // Three seconds of retries: the first line, about one a second, and the last state.
  EXPECT_LE(Count(full.output, "%  step "), 6u) << full.output.substr(0, 4000);
}

TEST(CommandLineHelpTest, EveryBootCommandListsItsExitCodes) {
  for (const char* command : {"run", "demo", "script", "pack", "serve"}) {
    const Outcome r = T7({command, "--help"});
    EXPECT_EQ(r.code, 0) << command;
    EXPECT_NE(r.output.find("exit codes: "), std::string::npos) << command << "\n" << r.output;
  }
}

TEST(CommandLineServeTest, ABusyPortIsOneLineAndExitCodeOne) {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(s, 1), 0);
  socklen_t len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  t7test::TempDir dir;
  const Outcome r = T7({"serve", dir.str(), "--port", std::to_string(ntohs(a.sin_port)), "--no-ws"});
  ::close(s);
  EXPECT_EQ(r.code, 1) << r.output;
  EXPECT_NE(r.output.find("t7 serve: cannot listen on 127.0.0.1:"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("terminate called"), std::string::npos) << r.output;
}

}  // namespace
