// The Lua host: module names to script files, the places searched per platform, the
// script-side require through the same rules, the watch list and the message printer.
#include <gtest/gtest.h>

#include "Engine/Core/ProcessState.h"
#include "Engine/Core/Application.h"
#include "Engine/Core/Log.h"
#include "T7Framework/ForScript/LuaManager.h"
#include "tests/support/TempDir.h"

using namespace T7Framework::ForScript;
using Engine::Application;
using Engine::RuntimePlatform;

namespace {

// Holds assets in memory under their full relative path, such as "Lua/game/a.lua.txt". A missing
// key gives nullopt, so the manager can tell an absent asset from an empty one.
struct MapSource : IScriptSource {
  std::map<std::string, std::string> assets;
  std::optional<std::string> LoadText(const std::string& path) override {
    auto it = assets.find(path);
    if (it == assets.end()) return std::nullopt;
    return it->second;
  }
};

class LuaManagerTest : public ::testing::Test {
 protected:
  // The directories all point into the temporary folder, so the search sees only files that the
  // test writes. The source is set before Init, and the log listener is added last, so warnings
  // logged during Init are not counted.
  void SetUp() override {
    Engine::ResetProcessState({"Application"});
    Application::SetDirectories((dir / "persistent").string(), (dir / "streaming").string(), (dir / "data").string());
    source = std::make_shared<MapSource>();
    manager().SetScriptSource(source);
    manager().Init();
    logId = Engine::Debug::Subscribe([this](const std::string& m, const std::string&, Engine::LogType t) {
      if (t == Engine::LogType::Warning) warnings.push_back(m);
    });
  }
  // The manager is a singleton and its hooks are static, so whatever a test sets would outlast it.
  // The log listener captures this, and the watch hooks capture a test's local variables by
  // reference, so they must be removed before another test can trigger them.
  void TearDown() override {
    Engine::Debug::Unsubscribe(logId);
    manager().Dispose();
    manager().SetScriptSource(nullptr);
    LuaManager::protocolList.clear();
    LuaManager::protocolViewEnabled = nullptr;
    LuaManager::onAddProtocol = nullptr;
    Engine::ResetProcessState({"Application"});
  }
  static LuaManager& manager() { return LuaManager::Instance(); }
  template <class R>
  R Eval(const std::string& text) {
    // Text evaluated here runs under the chunk name "test".
    return manager().Env->Eval<R>(text, "test");
  }

  t7test::TempDir dir;
  std::shared_ptr<MapSource> source;
  std::vector<std::string> warnings;
  int logId = 0;
};

// Under core/ and Proto/ only the last segment is kept, so "core/net/link" becomes
// "Lua/core/link.lua.txt", and Proto turns into lower case. Names starting with "configs" get no
// Lua/ folder. That prefix is matched without a slash, so "configsX/a" falls under it too. Other
// names keep their whole path below Lua/.
TEST_F(LuaManagerTest, RelativePathsByNamePrefix) {
  struct Case {
    const char* name;
    const char* path;
  };
  const Case cases[] = {
      {"core/entrance", "Lua/core/entrance.lua.txt"},   {"core/net/link", "Lua/core/link.lua.txt"},
      {"Proto/login/P_Login", "Lua/proto/P_Login.lua.txt"}, {"configs/items", "configs/items.lua.txt"},
      {"configsX/a", "configsX/a.lua.txt"},              {"game/hero/list", "Lua/game/hero/list.lua.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(LuaManager::RelativePath(c.name), c.path) << c.name;
}

// The dotted name becomes "core/entrance" for the file lookup and the loaded list, but the chunk
// keeps the dotted name, so error positions show what the caller passed.
TEST_F(LuaManagerTest, RequireRewritesDotsAndRunsUnderTheNameAsPassed) {
  // The counter goes up before the error is raised, so it tells how often the script was run even
  // though each run fails.
  dir.Write("data/T7Framework/Lua/core/entrance.lua.txt", "entered = (entered or 0) + 1\nerror('stop here')");
  try {
    manager().Require("core.entrance");
    FAIL() << "no error";
  } catch (const Engine::Lua::ScriptError& e) {
    EXPECT_STREQ(e.what(), "core.entrance:2: stop here");
  }
  // The package is listed although its script threw, so an entry means that it was loaded, not
  // that it ran to its end.
  EXPECT_EQ(manager().loadedPackages, std::vector<std::string>{"core/entrance"});
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("core/entrance 存在待优化的读取路径方式"), std::string::npos);
  EXPECT_THROW(manager().Require("core.entrance"), Engine::Lua::ScriptError);
  EXPECT_EQ(Eval<int>("return entered"), 2);  // run again each time, unlike require
}

// Each step adds the same module in a place of higher rank while the earlier copies stay, so the
// result shows the order: T7Framework, then Scripts, then assets. It also shows that LoadFile
// looks again on each call, since a file added later takes effect at once.
TEST_F(LuaManagerTest, DesktopSearchOrderThenAssets) {
  source->assets["Lua/game/a.lua.txt"] = "from assets";
  EXPECT_EQ(manager().LoadFile("game/a"), "from assets");
  dir.Write("data/Scripts/Lua/game/a.lua.txt", "from Scripts");
  EXPECT_EQ(manager().LoadFile("game/a"), "from Scripts");
  dir.Write("data/T7Framework/Lua/game/a.lua.txt", "from T7Framework");
  EXPECT_EQ(manager().LoadFile("game/a"), "from T7Framework");
  // The persistent debug folder is a device feature only.
  dir.Write("persistent/debug/Lua/game/a.lua.txt", "from debug");
  EXPECT_EQ(manager().LoadFile("game/a"), "from T7Framework");

  try {
    manager().LoadFile("game/none");
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    std::string m = e.what();
    // The error has to name each place tried, both folders and the asset source, so that a missing
    // module can be traced from the message alone.
    EXPECT_NE(m.find("T7Framework/Lua/game/none.lua.txt"), std::string::npos);
    EXPECT_NE(m.find("Scripts/Lua/game/none.lua.txt"), std::string::npos);
    EXPECT_NE(m.find("no asset 'Lua/game/none.lua.txt'"), std::string::npos);
  }
}

// On a device the development tree is skipped, even though its file exists here. The persistent
// debug folder is looked at before the assets, the reverse of the desktop case, where that folder
// has no effect.
TEST_F(LuaManagerTest, DeviceDebugFolderOverridesTheBundles) {
  // The platform is process-wide state; TearDown resets it for the tests that follow.
  Application::setPlatform(RuntimePlatform::android);
  source->assets["Lua/game/x.lua.txt"] = "bundled";
  dir.Write("data/T7Framework/Lua/game/x.lua.txt", "development tree");
  EXPECT_EQ(manager().LoadFile("game/x"), "bundled");
  dir.Write("persistent/debug/Lua/game/x.lua.txt", "debug override");
  EXPECT_EQ(manager().LoadFile("game/x"), "debug override");
}

// The global require of the scripts ends up in the manager's own lookup: dots become slashes, the
// module is added to loadedPackages, and the module's return value reaches the caller.
TEST_F(LuaManagerTest, ScriptRequireGoesThroughTheSameRules) {
  source->assets["Lua/game/hero.lua.txt"] = "return { hp = 12 }";
  EXPECT_EQ(Eval<int>("return require('game.hero').hp"), 12);
  EXPECT_EQ(manager().loadedPackages, std::vector<std::string>{"game/hero"});
  try {
    manager().Env->Run("require('game/ghost')", "test");
    FAIL() << "no error";
  } catch (const Engine::Lua::ScriptError& e) {
    // Lua's usual "module not found" text is combined with the manager's list of places tried.
    std::string m = e.what();
    EXPECT_NE(m.find("module 'game/ghost' not found"), std::string::npos);
    EXPECT_NE(m.find("T7Framework/Lua/game/ghost.lua.txt"), std::string::npos);
    EXPECT_NE(m.find("no asset 'Lua/game/ghost.lua.txt' in the asset bundles"), std::string::npos);
  }
}

// Nothing has been required yet, so the loaded list has length 0 and the sum is 3 + 0.
TEST_F(LuaManagerTest, ScriptsReachTheManager) {
  EXPECT_EQ(Eval<int>(
                "local m = T7Framework.ForScript.LuaManager.Instance\n"
                "local t = m:NewTable() t.x = 3\n"
                "return t.x + #m:GetLoadedPackage()"),
            3);
  // Lua compares tables by identity, so this holds only if Env.Global is the globals table itself
  // and not a copy.
  EXPECT_TRUE(Eval<bool>("return T7Framework.ForScript.LuaManager.Instance.Env.Global == _G"));
  EXPECT_EQ(Eval<std::string>("return T7Framework.ForScript.LuaManager.EXTENTION"), ".lua.txt");
}

// A script cannot have its own Lua state closed beneath it, so Dispose called from a script only
// marks the environment. CheckGarbageCollect, called after the script has returned, completes it,
// and Init then provides a working environment again.
TEST_F(LuaManagerTest, DisposeFromAScriptAndInitAgain) {
  manager().Env->Run("T7Framework.ForScript.LuaManager.Instance:Dispose()", "test");
  EXPECT_TRUE(manager().Env->DisposePending());
  manager().CheckGarbageCollect();  // the tick finishes it once the script has returned
  EXPECT_TRUE(manager().Env->Disposed());
  manager().Init();
  EXPECT_EQ(Eval<int>("return 1"), 1);
}

// Watch takes a session number and a message table, reads the message name from class.__cname, and
// adds a summary to protocolList while the view is enabled.
TEST_F(LuaManagerTest, WatchKeepsTheLastThousandMessages) {
  std::vector<std::string> announced;
  Engine::Lua::Table viewed;
  LuaManager::onAddProtocol = [&](const ProtocolViewInfo& p) {
    announced.push_back(p.protocolName);
    viewed = p.table;
  };
  // Builds the smallest message Watch accepts: the name under class.__cname, plus one payload
  // field to recognise the table by.
  auto msg = [&](const std::string& name) {
    return manager().Env->Eval<Engine::Lua::Table>("return { class = { __cname = '" + name + "' }, v = 1 }", "m");
  };
  manager().Watch(1, msg("R_001_002_Login"));
  EXPECT_TRUE(LuaManager::protocolList.empty());  // the view is off

  bool on = true;
  LuaManager::protocolViewEnabled = [&] { return on; };
  // One more message than the list can hold. The first, with sid 0, is pushed out, which leaves
  // sid 1 at the front.
  for (int i = 0; i < 1001; ++i) manager().Watch(i, msg(i == 0 ? "A_010-020_First" : "N_011_021_Tick"));
  // Neither this name, whose prefix is S_, nor the next table, which has no class, is recorded or
  // announced. The count of announcements therefore stays at 1001.
  manager().Watch(7, msg("S_001_002_Other"));
  manager().Watch(7, manager().Env->Eval<Engine::Lua::Table>("return { v = 1 }", "m"));
  ASSERT_EQ(LuaManager::protocolList.size(), 1000u);
  EXPECT_EQ(LuaManager::protocolList.front().sid, 1);  // the first one was dropped
  EXPECT_EQ(announced.size(), 1001u);
  EXPECT_EQ(announced[0], "A_010-020_First");

  // The leading R sets sendOrRecv. The two ids are the three characters from index 2 and the three
  // from index 6, here "123" and "456".
  manager().Watch(3, msg("R_123_456_Send"));
  const auto& last = LuaManager::protocolList.back();
  EXPECT_TRUE(last.sendOrRecv);
  EXPECT_EQ(last.mainId, "123");
  EXPECT_EQ(last.subId, "456");
  // The time text has 23 characters, with a colon at index 19 and three characters after it.
  EXPECT_EQ(last.time.size(), 23u);
  EXPECT_EQ(last.time[19], ':');
  // The listener gets the message; the list keeps only the summary.
  EXPECT_EQ(viewed.Get<int>("v"), 1);
  EXPECT_FALSE(last.table.Valid());

  // Names shorter than "R_mmm_sss" are kept, with what they hold of each id.
  struct Short {
    const char* name;
    const char* main;
    const char* sub;
  };
  // Each id takes whatever characters its position still offers: "A_12" gives "12" and an empty
  // second id, and "R_" gives two empty ones. Short names must not make the cutting throw or lose
  // the message.
  for (const Short& c : {Short{"R_", "", ""}, Short{"A_12", "12", ""}, Short{"N_001_0", "001", "0"},
                         Short{"R_001_02", "001", "02"}}) {
    manager().Watch(4, msg(c.name));
    // Fetched again after each Watch, because the list is at its limit and each new entry pushes
    // an old one out.
    const auto& w = LuaManager::protocolList.back();
    EXPECT_EQ(w.protocolName, c.name);
    EXPECT_EQ(w.mainId, c.main) << c.name;
    EXPECT_EQ(w.subId, c.sub) << c.name;
  }
}

// The message mixes named fields, an array entry, a nested table with a class and a reference to
// itself, so each form of output appears once.
TEST_F(LuaManagerTest, TranslateWritesLuaLikeText) {
  auto t = manager().Env->Eval<Engine::Lua::Table>(
      "local m = { class = { __cname = 'A_001_002_X' }, name = 'hero', items = { 5, { class = {}, id = 9 } } }\n"
      "m.self = m\n"
      "return m",
      "m");
  std::string out;
  LuaManager::Translate(t, out, 0);
  EXPECT_NE(out.find("    name : hero,\n"), std::string::npos);
  // A plain array entry is written as "[1] = 5", while the second entry, a table with a class,
  // gets braces and no index. The class field itself is left out, and each level indents by four
  // more spaces.
  EXPECT_NE(out.find("    items :\n    {\n        [1] = 5,\n        {\n            id : 9,\n        },\n    }, -- end of items\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("already being written"), std::string::npos);  // the self-reference ends
}

TEST_F(LuaManagerTest, TranslateOfADeeplyNestedMessageStopsAtALimit) {
  // Each level holds a key and a value on the Lua stack; past the stack's size they used
  // to be written beyond it.
  auto t = manager().Env->Eval<Engine::Lua::Table>(
      "local m = { class = {} }\n"
      "local at = m\n"
      "for i = 1, 5000 do at.next = { class = {} } at = at.next end\n"
      "at.last = 'bottom'\n"
      "return m",
      "m");
  std::string out;
  LuaManager::Translate(t, out, 0);
  // The outer levels are still written, so the limit shortens the text instead of discarding it.
  // "bottom" sits 5000 levels down and must not be reached.
  EXPECT_NE(out.find("next :"), std::string::npos);
  EXPECT_NE(out.find("(nested too deeply)"), std::string::npos);
  EXPECT_EQ(out.find("bottom"), std::string::npos);
  // Stopping at the limit must still take each level's key and value off the stack again.
  EXPECT_EQ(lua_gettop(manager().Env->L()), 0);
}

}  // namespace
