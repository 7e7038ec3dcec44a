// The script tables behind the shell's interfaces: what each call passes and gives back,
// the global that is absent or of the wrong kind, and the "no such function" rule.
#include <gtest/gtest.h>

#include "Engine/Lua/Class.h"
#include "Engine/UI/UIComponent.h"
#include "T7Framework/ForScript/ScriptBridges.h"
#include "tests/ForScript/ScriptFixture.h"

using namespace T7Framework::ForScript;
using Engine::Lua::ScriptError;

namespace {

// The message type that BindSDKMsg is instantiated with. Scripts can read its three fields only
// because SetUp registers each of them under its name.
struct TestSdkMsg {
  int mainOrder = 0;
  int subOrder = 0;
  std::string msg;
};

class BridgesTest : public t7test::ScriptTest {
 protected:
  // The classes are registered before a test runs any script, so the recording functions can read
  // o.name or m.mainOrder straight from a C++ object.
  void SetUp() override {
    ScriptTest::SetUp();
    lua_State* L = env().L();
    Engine::Lua::Class<Engine::UI::UIObject>(L, "Test.UIObject").Property("name", &Engine::UI::UIObject::name);
    // Names UIObject as its base and registers no property of its own, so component.name in the
    // scripts resolves through the base's "name".
    Engine::Lua::Class<Engine::UI::UIComponent, Engine::UI::UIObject>(L, "Test.UIComponent");
    Engine::Lua::Class<TestSdkMsg>(L, "Test.SdkMsg")
        .Property("mainOrder", &TestSdkMsg::mainOrder)
        .Property("subOrder", &TestSdkMsg::subOrder)
        .Property("msg", &TestSdkMsg::msg);
  }
  // Joins what was recorded since the last call with spaces, then empties the list so that a later
  // check starts fresh. The test's script must have set seen to a table first, because
  // table.concat raises an error on nil.
  std::string Seen() { return Eval<std::string>("local s = table.concat(seen, ' ') seen = {} return s"); }
};

// Each recorder writes its own function name and the name of its second parameter. One string
// therefore checks the order of the calls, that the table is passed as self, and that the
// component arrives as the argument after it.
TEST_F(BridgesTest, ScreenBinderCallsCarryTheirArguments) {
  Run(R"lua(
    seen = {}
    local function note(name) return function(self, o) seen[#seen + 1] = name .. ":" .. o.name end end
    screenbinder = { OnConstruct = note("OnConstruct"), OnDispose = note("OnDispose"), OnInit = note("OnInit"),
                     OnGet = note("OnGet"), OnRest = note("OnRest"),
                     OnScreenObjectSetupAfterAdd = note("OnScreenObjectSetupAfterAdd") }
    function screenbinder:Bind(pkg, name, component)
      seen[#seen + 1] = "Bind:" .. pkg .. "/" .. name .. ":" .. component.name
      if name == "Hero" then return { kind = "hero" } end
    end
  )lua");
  auto binder = BindScreenBinder(env());
  ASSERT_TRUE(binder);
  auto component = std::make_shared<Engine::UI::UIComponent>();
  component->name = "c1";
  // The script returns a table only for "Hero". For any other name it still records the call but
  // yields nil, which is why both Bind entries appear in the expected text below.
  EXPECT_EQ(binder->Bind("Main", "Hero", component).Get<std::string>("kind"), "hero");
  EXPECT_FALSE(binder->Bind("Main", "Other", component).Valid()) << "nil gives an empty handle";
  binder->OnConstruct(component);
  binder->OnDispose(component);
  binder->OnInit(component);
  binder->OnGet(component);
  binder->OnRest(component);
  binder->OnScreenObjectSetupAfterAdd(component);
  EXPECT_EQ(Seen(),
            "Bind:Main/Hero:c1 Bind:Main/Other:c1 OnConstruct:c1 OnDispose:c1 OnInit:c1 OnGet:c1 OnRest:c1 "
            "OnScreenObjectSetupAfterAdd:c1");
}

// Covers results as well as calls: a table or nil from Bind, a number from GetExtensionParams, and
// a C++ struct handed to the SDK function.
TEST_F(BridgesTest, ExtensionBinderAndSdkMessages) {
  Run(R"lua(
    seen = {}
    extensionBinder = {}
    function extensionBinder:Bind(url, component) return url == "ui://pkg1item2" and { url = url } or nil end
    function extensionBinder:RegisterExtensionTypes() seen[#seen + 1] = "registered" end
    function extensionBinder:GetExtensionParams(url) return #url end
    SDK = { OnZQSDKMsg = function(self, m) seen[#seen + 1] = m.mainOrder .. "/" .. m.subOrder .. ":" .. m.msg end }
  )lua");
  auto ext = BindExtensionBinder(env());
  ASSERT_TRUE(ext);
  // The script never touches component here, so a null pointer can be passed while the url alone
  // decides the result.
  EXPECT_EQ(ext->Bind("ui://pkg1item2", nullptr).Get<std::string>("url"), "ui://pkg1item2");
  EXPECT_FALSE(ext->Bind("ui://other", nullptr).Valid());
  ext->RegisterExtensionTypes();
  // The script returns #url, which is the number 3 for "abc". The bridge hands it back as the
  // string "3" rather than rejecting a result that is not a string.
  EXPECT_EQ(ext->GetExtensionParams("abc"), "3") << "a text result is the value as text";

  auto sdk = BindSDKMsg<TestSdkMsg>(env());
  ASSERT_TRUE(sdk);
  // The struct's fields come out as "3/7:" followed by msg, whose quotes and braces must arrive
  // unchanged. The "registered" entry precedes it because both bridges record into the same seen
  // list.
  sdk->OnZQSDKMsg(TestSdkMsg{3, 7, "{\"a\":1}"});
  EXPECT_EQ(Seen(), "registered 3/7:{\"a\":1}");
}

// A sequence is walked by calling GetEnumerator once, then MoveNext until it returns false,
// reading Current after each true. With two points MoveNext gives true, true, false. On the third
// call Current is already nil, so it must not be read then.
TEST_F(BridgesTest, PathPointSequencesWalkTheirEnumerator) {
  Run(R"(
    function points(list)
      local t = {}
      function t:GetEnumerator()
        local i = 0
        local e = {}
        function e:MoveNext() i = i + 1 self.Current = list[i] return i <= #list end
        return e
      end
      return t
    end
    line = points({ {x = 1, y = 2}, {x = 3.5, y = -4, curveType = 2} })
    forever = { GetEnumerator = function() return { MoveNext = function(self) self.Current = {x = 0, y = 0} return true end } end }
    bad = points({ {x = 1, y = "up"} })
    noEnumerator = { GetEnumerator = function() return nil end }
  )");
  auto table = [&](const char* name) { return env().Global().Get<Engine::Lua::Table>(std::string(name)); };
  auto line = BindPathPointSequence(table("line"))->Points();
  ASSERT_EQ(line.size(), 2u);
  EXPECT_EQ(line[1].x, 3.5f);
  // 3.5 and -4 have exact float values, so comparing them with EXPECT_EQ involves no rounding. The
  // first point has no curveType and reads as 0.
  EXPECT_EQ(line[1].y, -4.f);
  EXPECT_EQ(line[1].curveType, 2);
  EXPECT_EQ(line[0].curveType, 0);
  // An empty handle gives a null pointer instead of an exception, so a caller has to check the
  // result before calling Points().
  EXPECT_EQ(BindPathPointSequence(Engine::Lua::Table()), nullptr);
  struct Case {
    const char* name;
    // The "forever" enumerator always returns true, so only the limit on the number of points ends
    // the walk. "bad" has text where a number is needed, and "noEnumerator" has the function but
    // gets nil from it.
    const char* message;
  } cases[] = {{"forever", "more than 100000 points"}, {"bad", "y"}, {"noEnumerator", "no enumerator"}};
  for (auto& c : cases) {
    try {
      BindPathPointSequence(table(c.name))->Points();
      // Records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << c.name;
    } catch (const ScriptError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

// Replace sits in the __index table, so the lookup has to honour metatables, while self must still
// be LuaLanguage for self.name to give "Ann". The parentheses around gsub drop its second result,
// the match count.
TEST_F(BridgesTest, LuaLanguageReplacesThroughInheritedFunction) {
  Run("local base = { Replace = function(self, t) return (t:gsub('%[%[name%]%]', self.name)) end }"
      " LuaLanguage = setmetatable({ name = 'Ann' }, { __index = base })");
  auto lang = BindLuaLanguage(env());
  ASSERT_TRUE(lang);
  EXPECT_EQ(lang->Replace("hi [[name]]!"), "hi Ann!");
}

// Three outcomes are kept apart: an absent global gives a null bridge, a global that is not a
// table throws while binding, and a table without the function binds normally and throws only when
// that function is called.
TEST_F(BridgesTest, AbsentWrongKindAndMissingFunctions) {
  EXPECT_EQ(BindLoops(env()), nullptr);
  EXPECT_EQ(BindLuaLanguage(env()), nullptr);
  EXPECT_EQ(BindScreenBinder(env()), nullptr);
  EXPECT_EQ(BindExtensionBinder(env()), nullptr);
  EXPECT_EQ(BindSDKMsg<TestSdkMsg>(env()), nullptr);

  Run("screenbinder = 5");
  try {
    BindScreenBinder(env());
    ADD_FAILURE() << "a number is not a table";
  } catch (const ScriptError& e) {
    EXPECT_STREQ(e.what(), "global 'screenbinder' is a number, not a table");
  }

  Run("extensionBinder = {} LuaLanguage = { Replace = function() error('bad marker') end } SDK = {}");
  // This bridge is bound once and reused by three cases, whereas the SDK and LuaLanguage cases
  // bind again on each attempt. Both ways have to give the same error text.
  auto ext = BindExtensionBinder(env());
  struct Case {
    const char* expected;
    std::function<void()> call;
  };
  const Case cases[] = {
      {"no such function RegisterExtensionTypes", [&] { ext->RegisterExtensionTypes(); }},
      {"no such function GetExtensionParams", [&] { ext->GetExtensionParams("u"); }},
      {"no such function Bind", [&] { ext->Bind("u", nullptr); }},
      {"no such function OnZQSDKMsg", [&] { BindSDKMsg<TestSdkMsg>(env())->OnZQSDKMsg({}); }},
      {"test:1: bad marker", [&] { BindLuaLanguage(env())->Replace("[[x]]"); }},
  };
  for (const Case& c : cases) {
    for (int attempt = 0; attempt < 2; ++attempt) {  // nothing is cached: the next call fails alike
      try {
        c.call();
        ADD_FAILURE() << c.expected << ": no error";
      } catch (const ScriptError& e) {
        EXPECT_STREQ(e.what(), c.expected);
      }
    }
  }
  // Five cases with two attempts each make ten failed calls. An empty stack afterwards shows that
  // the error paths leave no values behind on it.
  EXPECT_EQ(lua_gettop(env().L()), 0);
}

}  // namespace
