// A game engineer's first loop, run as they would run it: `t7 new` into an empty folder,
// `t7 dev` boots it through the hot update, and after an edit of one script the next
// `t7 dev` downloads exactly that script's bundle.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/RunCommand.h"
#include "tests/support/TempDir.h"

namespace {

using Outcome = t7test::CommandOutcome;

// Runs the t7 program through a shell and judges it by its exit code, its printed lines and the
// files it leaves. Each test works in its own temporary folder: `t7 new` makes the game there, and
// later `t7 dev` runs on the same path build on what earlier ones downloaded. That makes the order
// of the runs part of the test.
Outcome T7(const std::vector<std::string>& args) {
  std::string command = "'" + (t7test::BinDir() / "apps" / "t7" / "t7").string() + "'";
  for (auto& a : args) command += " '" + a + "'";
  return t7test::RunCommand(command);
}

bool Has(const Outcome& r, const std::string& text) { return r.output.find(text) != std::string::npos; }

// --yes keeps a question from waiting for an answer, and --timeout limits a run that hangs.
Outcome Dev(const std::string& dir) { return T7({"dev", dir, "--fps", "0", "--yes", "--quiet", "--timeout", "60"}); }

TEST(DevCommand, NewGameBootsAndAnEditDownloadsOneBundle) {
  t7test::TempDir root;
  // A path inside the temporary folder that does not exist yet, so `t7 new` starts from nothing.
  const std::string game = (root / "game").string();
  const Outcome made = T7({"new", game});
  ASSERT_EQ(made.code, 0) << made.output;
  EXPECT_TRUE(Has(made, "t7 dev " + game)) << "names the next command\n" << made.output;

  const Outcome first = Dev(game);
  ASSERT_EQ(first.code, 0) << first.output;
  for (const char* line : {"script  Welcome, player!", "core/entrance ran", "bundles downloaded"})
    EXPECT_TRUE(Has(first, line)) << line << "\n" << first.output;
  EXPECT_FALSE(Has(first, "  error ")) << first.output;

  {
    // The inner scope closes the file, so the edit is on disk before the next run. Appending a Lua
    // comment changes the bundle's bytes but not what the script does.
    std::ofstream script(root / "game/content/bundles/Lua/game/hello.lua.txt", std::ios::app);
    script << "-- an edit\n";
  }
  const Outcome second = Dev(game);
  ASSERT_EQ(second.code, 0) << second.output;
  // The spaces before the 1 are part of the match, so a count such as 11 would not pass.
  EXPECT_TRUE(Has(second, "update    1 bundles downloaded")) << second.output;
  EXPECT_TRUE(Has(second, "script  Welcome, player!")) << second.output;

  // Nothing changed since the second run, so the edited bundle must have been kept.
  const Outcome third = Dev(game);
  ASSERT_EQ(third.code, 0) << third.output;
  EXPECT_TRUE(Has(third, "nothing to download")) << third.output;
}

TEST(DevCommand, NewRefusesAFolderThatHoldsFiles) {
  t7test::TempDir root;
  root.Write("mine.txt", "keep me");
  const Outcome made = T7({"new", root.str()});
  EXPECT_EQ(made.code, 1) << made.output;
  EXPECT_TRUE(Has(made, "is not empty")) << made.output;
  std::ifstream kept(root / "mine.txt");
  std::string text((std::istreambuf_iterator<char>(kept)), {});
  EXPECT_EQ(text, "keep me");
  // The refusal must come before anything is written: the old file is intact and no entrance.json
  // appears.
  EXPECT_FALSE(std::filesystem::exists(root / "entrance.json"));
}

TEST(DevCommand, AScriptThatFailsIsTheExitCode) {
  t7test::TempDir root;
  const std::string game = (root / "game").string();
  ASSERT_EQ(T7({"new", game}).code, 0);
  // Replaces the whole script that `t7 new` made. The 5 given to Quit must come out both as the
  // process's exit code and in the summary line.
  root.Write("game/content/bundles/Lua/game/hello.lua.txt",
             "return { run = function() Engine.Application.Quit(5) end }\n");
  const Outcome run = Dev(game);
  EXPECT_EQ(run.code, 5) << run.output;
  EXPECT_TRUE(Has(run, "exit      5")) << run.output;
}

}  // namespace
