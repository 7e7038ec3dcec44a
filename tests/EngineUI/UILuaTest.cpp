// The UI toolkit from the scripts' side: a package's dialog built, captioned, pressed and
// tapped; controllers, progress bars, windows and timers; faults as errors a script catches.
#include <gtest/gtest.h>

#include "Engine/Core/Application.h"
#include "Engine/Core/ProcessState.h"
#include "Engine/Lua/Env.h"
#include "Engine/Lua/Error.h"
#include "tests/EngineUI/UIFixture.h"
#include "tests/support/LuaTestEnv.h"

// Runs Lua scripts against the UI bindings and checks from both sides: scripts assert with eq and
// fails, while C++ steps the frames and reads Lua globals through Eval. SetUp gives each test's
// Env the UI table and the package path as globals. TearDown drops the handlers, collects, and
// expects that no object is still held, so a test must let go of the UI objects it keeps in
// globals.
struct lua_State;
namespace Engine::UI {
void BindUI(lua_State* L);
}

namespace {

// Taking BindUI's address makes the linker keep the code that defines it; volatile stops the
// unread array from being optimised away.
[[maybe_unused]] void (*volatile g_keep[])(lua_State*) = {&Engine::UI::BindUI};

class UILuaTest : public t7test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    // The package is the sample's packaged data, where scripts may read.
    Engine::Application::SetDirectories(persistent.str(), (t7test::SourceDir() / "samples/demo/packaged").string(),
                                        streaming.str());
    t7test::InstallLuaChecks(env);
    env.Run("UI = Engine.UI", "prelude");
    env.Run("packageFile = '" + (t7test::SourceDir() / "samples/demo/packaged/Loading/ui/EntranceLoading").string() + "'",
            "paths");
  }
  void TearDown() override {
    // Goes before the collection: a handler still registered would keep its script function alive,
    // and with it what the function captured.
    Engine::ResetProcessState({"UI"});  // drops the handlers that hold script functions
    EXPECT_EQ(t7test::CollectAndDispose(env), 0);
    UITest::TearDown();
  }
  Engine::Lua::Env env;
};

TEST_F(UILuaTest, ScriptBuildsCaptionsAndPressesADialog) {
  // The tap goes through the C++ hit test into the Lua handler, which hides the window while its
  // own click is being delivered.
  env.Run(R"lua(
    eq(UI.Package.AddPackage(packageFile), "EntranceLoading", "package name")
    local dialog = UI.Package.CreateObject("EntranceLoading", "CommonComfirm")
    local win = UI.Window()
    win.contentPane = dialog
    win:Show()
    eq(win.isShowing, true, "shown")

    dialog:GetChild("txtTitle").text = "Tips"
    eq(dialog:GetChild("txtTitle"):asLabel():GetTextField().text, "Tips", "title caption")
    local right = dialog:GetChild("btnConfirm2"):asButton()
    right.title = "Retry"
    eq(right.title, "Retry", "button caption")
    eq(dialog:GetChild("txtTitle"):asButton(), nil, "a label is no button")

    local btnNum = dialog:GetController("btnNum")
    btnNum.selectedIndex = 0
    eq(dialog:GetChild("btnConfirm1").visible, false, "one button")
    btnNum.selectedPage = "two"
    eq(dialog:GetChild("btnConfirm1").visible, true, "two buttons")
    fails(function() btnNum.selectedIndex = 5 end, "page 5 does not exist", "bad page")

    pressed = 0
    local id = right:AddClick(function() pressed = pressed + 1; win:Hide() end)
    eq(UI.Root.Tap(right.x + 10, right.y + 10), true, "tap reaches the button")
    eq(pressed, 1, "pressed")
    eq(win.isShowing, false, "the handler hid the window")
    eq(right:RemoveClick(id), true, "removed")
    right:FireClick()
    eq(pressed, 1, "no handler left")
  )lua",
          "dialog");
}

TEST_F(UILuaTest, ProgressBarTweensAndTimersFireInFrames) {
  // bar and ticks are globals because a local ends with its chunk, and the Eval calls below are
  // separate chunks.
  env.Run(R"lua(
    UI.Package.AddPackage(packageFile)
    local screen = UI.Package.CreateObject("EntranceLoading", "EntranceLoading")
    bar = screen:GetChild("processBar"):asProgressBar()
    bar.value = 20
    bar:TweenValue(80, 1.0)
    ticks = 0
    UI.Timers.Add(0.25, 2, function() ticks = ticks + 1 end)
  )lua",
          "start");
  // Half a second gives 20 + 60 * 0.5 = 50. After 70 frames, about 1.17 s, the tween is over and
  // the timer has used both of its runs.
  Frames(30, 1.0 / 60);
  EXPECT_NEAR(env.Eval<double>("return bar.displayValue", "shown"), 50, 1);
  Frames(40, 1.0 / 60);
  EXPECT_DOUBLE_EQ(env.Eval<double>("return bar.displayValue", "shown"), 80);
  EXPECT_EQ(env.Eval<int>("return ticks", "ticks"), 2);
  // Lets the collector release the bar, so the count in TearDown can reach 0.
  env.Run("bar = nil", "drop");
}

TEST_F(UILuaTest, MissingPackageIsAnErrorTheScriptCanCatch) {
  env.Run(R"lua(
    fails(function() UI.Package.AddPackage("no/such/package") end, "no such file", "missing package")
    eq(UI.Package.CreateObject("Nope", "Item"), nil, "unknown package")
  )lua",
          "errors");
}

}  // namespace
