// `t7 script`: a file runs as a coroutine in the shell's environment until it quits; an
// uncaught error prints message and traceback and gives exit code 1.
#include <gtest/gtest.h>

#include <sstream>

#include "Engine/Core/ProcessState.h"
#include "Engine/Async/Scheduler.h"
#include "Engine/Core/Application.h"
#include "T7Framework/ForScript/LuaManager.h"
#include "T7Framework/ForScript/ScriptRunner.h"
#include "tests/support/TempDir.h"

using namespace T7Framework::ForScript;

namespace {

// Each test writes a script into a temporary folder, runs it to its end with RunScriptFile and
// checks the returned exit code and what was written to err. The folder also serves as the game
// folder, so a script can require a helper module from it. The stream gathers the output of all
// runs in a test and has to be emptied where a later check could match older text.
class ScriptRunnerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // A script may quit while its coroutines still wait, so the scheduler is reset before the Lua
    // environment is disposed of.
    Engine::ResetProcessState({"Scheduler"});
    LuaManager::Instance().Dispose();
    Engine::ResetProcessState({"Application"});
  }
  int Run(const std::string& script, std::string extraFile = {}, bool trusted = false) {
    ScriptRunOptions o;
    o.trusted = trusted;
    o.file = dir.Write("main.lua", script).string();
    o.gameDir = dir.str();
    o.fps = 0;
    o.maxFrames = 500;
    // This is where require('game.helper') finds its module: the dot becomes a folder and the file
    // ends in .lua.txt.
    if (!extraFile.empty()) dir.Write("Scripts/Lua/game/helper.lua.txt", extraFile);
    // A test may call Run several times, and the quit of one run must not carry over into the
    // next.
    Engine::ResetProcessState({"Application"});
    return RunScriptFile(o, err);
  }
  t7test::TempDir dir;
  std::ostringstream err;
};

TEST_F(ScriptRunnerTest, QuitCodeIsTheExitCode) {
  EXPECT_EQ(Run("local h = require('game.helper')\n"
                "await(Engine.Async.NextFrame())\n"
                "assert(Engine.Time.frameCount > 0)\n"
                "Engine.Application.Quit(h.code)",
                "return { code = 7 }"),
            7);
  EXPECT_EQ(err.str(), "");
}

// The game's sandbox unless the user asks for the whole library; source text only either way.
TEST_F(ScriptRunnerTest, SandboxedUnlessTrusted) {
  // The exit code carries the answer: 10 if all three are absent, 20 as soon as one of them
  // exists.
  const std::string probe = "Engine.Application.Quit((io == nil and os.execute == nil and debug.getinfo == nil) and 10 or 20)";
  EXPECT_EQ(Run(probe), 10);
  EXPECT_EQ(Run(probe, {}, true), 20);
  for (bool trusted : {false, true}) {
    err.str("");
    // The leading escape byte marks a precompiled chunk, so the load is refused for its kind
    // before the damaged rest matters.
    EXPECT_EQ(Run("\x1bLuaT damaged", {}, trusted), 1);
    EXPECT_NE(err.str().find("attempt to load a binary chunk"), std::string::npos) << err.str();
    err.str("");
    // Here the main script is plain text and the module it requires is the binary one, which takes
    // the other way into the loader.
    EXPECT_EQ(Run("require('game.helper')", "\x1bLuaT damaged", trusted), 1);
    EXPECT_NE(err.str().find("attempt to load a binary chunk"), std::string::npos) << err.str();
  }
}

TEST_F(ScriptRunnerTest, QuittingWhileCoroutinesWaitIsNoFailure) {
  EXPECT_EQ(Run("Engine.Async.Start(function() await(Engine.Async.Delay(100)) end)\n"
                "pending = Engine.Async.NextFrame()\n"
                "Engine.Application.Quit(3)"),
            3);
  EXPECT_EQ(err.str(), "");
}

TEST_F(ScriptRunnerTest, UncaughtErrorPrintsMessageAndTraceback) {
  dir.Write("main.lua", "");
  std::string path = (dir / "main.lua").string();
  EXPECT_EQ(Run("coroutine.yield()\nlocal t = nil\nprint(t.field)"), 1);
  EXPECT_NE(err.str().find(path + ":3: attempt to index a nil value"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("stack traceback:"), std::string::npos);
}

TEST_F(ScriptRunnerTest, RunningOutOfFramesWithoutQuittingFails) {
  EXPECT_EQ(Run("while true do coroutine.yield() end"), 1);
  // The number is the maxFrames that Run sets; the loop yields on each turn, so frames keep
  // passing.
  EXPECT_NE(err.str().find("the script did not quit within 500 frames"), std::string::npos) << err.str();
}

TEST_F(ScriptRunnerTest, SyntaxErrorAndMissingFile) {
  EXPECT_EQ(Run("this is not lua"), 1);
  EXPECT_NE(err.str().find("main.lua:1:"), std::string::npos);
  ScriptRunOptions o;
  o.file = (dir / "absent.lua").string();
  EXPECT_EQ(RunScriptFile(o, err), 1);
  // The stream still holds the syntax error from above, but this text cannot come from it.
  EXPECT_NE(err.str().find("cannot read script file"), std::string::npos);
}

}  // namespace
