// `t7 demo` as a user runs it, with nothing prepared: the sample is packed, served and
// booted with its hot update; a second run with --keep downloads nothing; and a persistent
// folder that holds someone else's files is left alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/RunCommand.h"
#include "tests/support/TempDir.h"

namespace {

using Outcome = t7test::CommandOutcome;  // stdout and stderr in output

Outcome T7(const std::vector<std::string>& args) {
  std::string command = "'" + (t7test::BinDir() / "apps" / "t7" / "t7").string() + "'";
  for (auto& a : args) command += " '" + a + "'";
  return t7test::RunCommand(command);
}

bool Has(const Outcome& r, const std::string& text) { return r.output.find(text) != std::string::npos; }

// The seconds a summary line gives after `prefix` (-1 without the line).
double SecondsAfter(const Outcome& r, const std::string& prefix) {
  const auto at = r.output.find(prefix);
  return at == std::string::npos ? -1 : std::strtod(r.output.c_str() + at + prefix.size(), nullptr);
}

class DemoCommandTest : public ::testing::Test {
 protected:
  Outcome Demo(std::vector<std::string> extra) {
    std::vector<std::string> args{"demo", "--work", work.str(), "--persistent", persistent.str(), "--fps", "0",
                                  "--yes", "--quiet", "--timeout", "60"};
    args.insert(args.end(), extra.begin(), extra.end());
    return T7(args);
  }
  t7test::TempDir work, persistent;
};

TEST_F(DemoCommandTest, UpdatesOnceAndKeepsWhatItDownloaded) {
  const Outcome first = Demo({});
  ASSERT_EQ(first.code, 0) << first.output;
  for (const char* line : {"script  content 2 (hot update)", "script  ready", "5 bundles downloaded",
                           "5 installed bundles match the published manifest", "core/entrance ran",
                           "(after packing the sample)",
                           // The lobby's screens: what the scripts were told by the UI.
                           "script  title: Choose your world", "script  server list: 4 servers, 4 rows rendered",
                           "script  areas: the carousel stopped at Frostmarch (item 1)"})
    EXPECT_TRUE(Has(first, line)) << line << "\n" << first.output;
  // The lobby's effects dialog: what completed. The dissolve lasts its second, counting the
  // frame it starts in (at most a third of a second); the clip ends by its two seconds from
  // Play. Frames may run late on a loaded machine.
  for (const char* line : {"script  backdrop: the screen blurred into 320x180 behind the dialog",
                           "script  camera: shook and came back to rest",
                           "script  render textures: 0 outstanding after the effects"})
    EXPECT_TRUE(Has(first, line)) << line << "\n" << first.output;
  const double dissolved = SecondsAfter(first, "script  effects: the hero dissolved after its button in ");
  EXPECT_GE(dissolved, 0.66) << first.output;
  EXPECT_LT(dissolved, 1.99) << first.output;
  const double clip = SecondsAfter(first, "script  video: lobby.mp4 complete after ");
  EXPECT_GE(clip, 1.99) << first.output;
  EXPECT_LT(clip, 2.99) << first.output;

  const Outcome again = Demo({"--keep"});
  ASSERT_EQ(again.code, 0) << again.output;
  EXPECT_TRUE(Has(again, "nothing to download")) << again.output;
  EXPECT_TRUE(Has(again, "script  content 2 (hot update)")) << again.output;
  EXPECT_FALSE(Has(again, "(after packing the sample)")) << "the packed sample is kept in the work folder";

  const Outcome fresh = Demo({});
  ASSERT_EQ(fresh.code, 0) << fresh.output;
  EXPECT_TRUE(Has(fresh, "5 bundles downloaded")) << "without --keep the persistent folder starts empty";
}

// As a phone build the sample logs in against the demo's account service, binds the
// stand-in Facebook account and buys one pack; the second run with --keep logs the same
// user in again with the token the first one cached.
TEST_F(DemoCommandTest, PhoneRunsLogInBindAndBuyThenAutoLoginWithTheKeptToken) {
  const Outcome first = Demo({"--platform", "android"});
  ASSERT_EQ(first.code, 0) << first.output;
  std::smatch guest;
  ASSERT_TRUE(std::regex_search(first.output, guest, std::regex("script  account: guest login as user (\\d+)\n")))
      << first.output;
  for (const char* line : {"script  account: bound facebook (guest facebook)",
                           "script  pay: gems_60 in the google store, order ", ", verify result 1\n", "  accounts  http://"})
    EXPECT_TRUE(Has(first, line)) << line << "\n" << first.output;

  const Outcome again = Demo({"--platform", "android", "--keep"});
  ASSERT_EQ(again.code, 0) << again.output;
  const std::string autoLogin =
      "script  account: auto login with the cached token as user " + guest[1].str() + " (guest facebook)";
  for (const std::string& line : {autoLogin, std::string("script  account: facebook already bound"),
                                  std::string(", verify result 1\n")})
    EXPECT_TRUE(Has(again, line)) << line << "\n" << again.output;
  EXPECT_FALSE(Has(again, "guest login")) << again.output;
}

TEST_F(DemoCommandTest, LeavesAForeignPersistentFolderAlone) {
  persistent.Write("notes.txt", "mine");
  const Outcome r = Demo({});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(Has(r, "holds files that t7 demo did not make")) << r.output;
  EXPECT_TRUE(std::filesystem::exists(persistent / "notes.txt"));
}

}  // namespace
