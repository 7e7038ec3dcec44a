// The screen helpers from the scripts: components bound through "screenbinder" and, when it
// has nothing, "extensionBinder"; list items and pool events reaching script tables; the
// helpers' statics.
#include <gmock/gmock.h>

#include "Engine/Core/ProcessState.h"
#include "Engine/UI/UI.h"
#include "T7Framework/ForScreen/Extend/Utils.h"
#include "T7Framework/ForScreen/T7ScreenUtility.h"
#include "T7Framework/ForScript/LuaManager.h"
#include "tests/support/LanguageFixture.h"

using T7Framework::ForScreen::T7ScreenUtility;
using T7Framework::ForScript::LuaManager;

namespace {

// Drives the screen helpers from Lua code in a live script state and compares the strings the
// scripts return. The fixture starts the state, installs the UI hooks, defines both binder tables
// as globals and only then calls Init; the package comes last, so its objects are bound from the
// first one on. The binder functions append to the global list seen, which lets one string show
// both the rendered rows and the order of events. The teardown has an order too: the UI must let
// go of its tables before the state can be counted as empty and closed.
const char* kPkg = R"({
  "name": "Lobby", "id": "lb01",
  "components": {
    "Row": {"id": "r7", "size": [200, 40], "children": [{"type": "text", "name": "title", "size": [200, 40]}]},
    "Badge": {"id": "b9", "size": [20, 20]},
    "Screen": {"size": [400, 300], "children": [
      {"type": "list", "name": "servers", "size": [200, 120], "defaultItem": "ui://Lobby/Row", "virtual": true},
      {"type": "component", "name": "badge", "src": "Badge"}]}
  }
})";

class ScreenLuaTest : public t7test::LanguageTest {
 protected:
  void SetUp() override {
    LanguageTest::SetUp();
    // One text is enough: lobby_title is the key that the helper test looks up.
    Downloaded("en", {{"en", {{"lobby_title", "Choose a world"}}}});
    LuaManager::Instance().Init();
    T7ScreenUtility::InstallHooks();
    T7Framework::ForScreen::Extend::Utils::RegisterTypes();
    // The two binders divide the work by what Bind returns. screenbinder has a table for Row
    // alone; its nil for anything else sends the request on to extensionBinder, whose table
    // records the URL it was asked for. Both globals must exist before Init, which calls
    // RegisterExtensionTypes and so makes "registered" the first entry of seen.
    Run(R"(
      seen = {}
      local function note(what) return function(self, obj) seen[#seen + 1] = what .. " " .. obj.name end end
      screenbinder = { OnConstruct = note("construct"), OnDispose = note("dispose"), OnInit = note("init"),
                       OnGet = note("get"), OnRest = note("rest"), OnScreenObjectSetupAfterAdd = function() end }
      function screenbinder:Bind(pkg, item, component)
        if item == "Row" then return { kind = "row", pkg = pkg } end
        return nil
      end
      extensionBinder = { RegisterExtensionTypes = function() seen[#seen + 1] = "registered" end,
                          GetExtensionParams = function() return "" end }
      function extensionBinder:Bind(url, component) return { kind = "ext", url = url } end
      T7Framework.ForScreen.T7ScreenUtility.Init()
    )");
    Engine::UI::Package::AddPackageFromText(kPkg, "lobby");
  }
  // The reset comes first because objects of the UI hold script tables. Collection and Tick then
  // give back what dropped script objects still held, and only after that is the count of live
  // references meaningful. Disposing the state earlier would leave nothing to count.
  void TearDown() override {
    Engine::ResetProcessState({"UI", "T7ScreenUtility"});  // drops every table the UI holds
    // Objects the scripts made and dropped hold tables until the state gives them back.
    LuaManager::Instance().Env->FullGc();
    LuaManager::Instance().Env->Tick();
    // Zero means that no C++ object still refers to a Lua value. A test that leaks a handler or a
    // row table fails here, even if its own checks passed.
    EXPECT_EQ(LuaManager::Instance().Env->LiveRefs(), 0);
    LuaManager::Instance().Dispose();
    LanguageTest::TearDown();
  }
  void Run(const std::string& code) { LuaManager::Instance().Env->Run(code, "test"); }
  template <class R>
  R Eval(const std::string& text) {
    return LuaManager::Instance().Env->Eval<R>(text, "test");
  }
};

TEST_F(ScreenLuaTest, ComponentsGetTheirScriptTablesFromEitherBinder) {
  // The list is 120 high and a Row 40, so three of the 1000 items are rendered: row0, row1 and
  // row2. Badge is unknown to screenbinder, so its table comes from the other binder with package
  // id and item id joined, "lb01" + "b9". In the event list a child is constructed before its
  // parent, and the measured Row shows as get, rest, get because it becomes the first rendered
  // item.
  EXPECT_EQ(Eval<std::string>(R"(
    local screen = Engine.UI.Package.CreateObject("Lobby", "Screen")
    Engine.UI.Root.AddChild(screen)
    local list = T7Framework.ForScreen.Extend.List.Cast(screen:GetChild("servers"))
    local rendered = {}
    list.Tag = "srv"
    list.ScrollCellIndex = function(row, index, tag) rendered[#rendered + 1] = row.kind .. index .. tag end
    list.numItems = 1000
    local badge = T7Framework.ForScreen.T7ScreenUtility.Bind("Lobby", "Badge", screen:GetChild("badge"))
    return table.concat(rendered, ",") .. "|" .. badge.url .. "|" .. list:GetChildByAt(0).pkg
      .. "|" .. table.concat(seen, ","))"),
            // The first Row is built to measure the items and waits in the pool.
            "row0srv,row1srv,row2srv|lb01b9|Lobby|registered,construct Badge,construct Screen,"
            "construct Row,init Row,get Row,rest Row,get Row,construct Row,init Row,get Row,construct Row,init Row,get Row");
}

TEST_F(ScreenLuaTest, AfterUnInitNothingIsBound) {
  // seen is emptied after UnInit because Init had already written to it. Anything found in it
  // later would come from the objects created below.
  Run("T7Framework.ForScreen.T7ScreenUtility.UnInit() seen = {}");
  // Row is the item screenbinder would answer for, so the nil shows that the binder is no longer
  // asked. The 0 shows that creating a Screen reported nothing.
  EXPECT_EQ(Eval<std::string>(R"(
    local screen = Engine.UI.Package.CreateObject("Lobby", "Screen")
    local row = T7Framework.ForScreen.T7ScreenUtility.Bind("Lobby", "Row", screen)
    return tostring(row) .. #seen)"),
            "nil0");
}

TEST_F(ScreenLuaTest, HelpersFromScripts) {
  // The text that C++ returns through a reference arrives in Lua as a second result after the
  // boolean. An unknown colour name gives white, whose red and alpha print as "1.0" each, hence
  // the "1.01.0" in the middle of the expected string.
  EXPECT_EQ(Eval<std::string>(R"(
    local found, text = T7Framework.ForScreen.TextfieldHelper.ReplaceContentBetweenUBBColor("#ff0000 x", "lobby_title")
    local white = T7Framework.ForScreen.GameColor.GetColor("nothing")
    local label = Engine.UI.Package.CreateObject("Lobby", "Row")
    local ok = T7Framework.ForScreen.T7ScreenUtility.TrySetTitleLanguage(label:GetChild("title"), "lobby_title")
    return tostring(found) .. text .. white.r .. white.a .. tostring(ok) .. label:GetChild("title").text)"),
            "true[color=#ff0000]Choose a world[/color]1.01.0trueChoose a world");
}

}  // namespace
