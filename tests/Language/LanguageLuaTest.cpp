// The language service through the scripts: statics, the record, the parameter forms of
// Format, and the "LuaLanguage" bridge.
#include <gmock/gmock.h>

#include "Engine/Core/ProcessState.h"
#include "T7Framework/ForScript/LuaManager.h"
#include "tests/support/LanguageFixture.h"

using T7Framework::ForScript::LuaManager;

namespace {

class LanguageLuaTest : public t7test::LanguageTest {
 protected:
  void SetUp() override {
    LanguageTest::SetUp();
    Downloaded("en", {{"en", {{"hello", "Hello {0}"}, {"count", "{0} |mul[0,item]|"}, {"item", "item"},
                              {"item#two", "items"}, {"marked", "[[who]] waves"}}}});
    Downloaded("ru", {{"ru", {{"hello", "Привет {0}"}}}});
    LuaManager::Instance().Init();
  }
  void TearDown() override {
    Engine::ResetProcessState({"Language"});  // drops the bridge into the environment first
    // Checked between the reset and Dispose: by then the C++ side must have released its
    // references to script values, and the environment must still exist to count them.
    EXPECT_EQ(LuaManager::Instance().Env->LiveRefs(), 0);
    LuaManager::Instance().Dispose();
    LanguageTest::TearDown();
  }
  template <class R>
  R Eval(const std::string& text) {
    return LuaManager::Instance().Env->Eval<R>(text, "test");
  }
};

TEST_F(LanguageLuaTest, StaticsAndTheRecord) {
  // The key is given in upper case and still found, since lookups use lower case.
  EXPECT_EQ(Eval<std::string>("local L = T7Framework.ForScreen.Language; return L.Get('HELLO')"), "Hello {0}");
  EXPECT_EQ(Eval<std::string>("return T7Framework.ForScreen.Language.Format('hello', 'Ann')"), "Hello Ann");
  EXPECT_EQ(Eval<std::string>("return T7Framework.ForScreen.Language.Format('count', 3)"), "3 items");
  // Format takes its parameters one by one, FormatWithArray takes them as a Lua table. Both reach
  // the same plural rule: 3 gives "items" and 1 gives "item".
  EXPECT_EQ(Eval<std::string>("return T7Framework.ForScreen.Language.FormatWithArray('count', {1})"), "1 item");
  EXPECT_EQ(Eval<std::string>("return T7Framework.ForScreen.Language.GetQueryTableName('zh-TW')"), "zh_TW");
  EXPECT_EQ(Eval<int>("return T7Framework.ForScreen.Language.GetLanguageTypeInt()"), 1);
  // Calling the class creates a record whose Id is trimmed and put in lower case, so ' Some_Key '
  // becomes some_key.
  EXPECT_EQ(Eval<std::string>("local r = T7Framework.ForScreen.Language(' Some_Key '); r.Langugae = 'x';"
                              "return r.Id .. '=' .. r.Langugae"),
            "some_key=x");
  EXPECT_EQ(Eval<int>("local L = T7Framework.ForScreen.Language; L.ActiveLanguages = {'en', 'ru'};"
                      "return #L.ActiveLanguages"),
            2);
  // The Lua table assigned above must arrive in the C++ static as a list in the same order.
  EXPECT_EQ(Language::ActiveLanguages, (std::vector<std::string>{"en", "ru"}));
}

TEST_F(LanguageLuaTest, SwitchLanguageTellsTheScripts) {
  // The callback runs inside SwitchLanguage, after the new table is in use. That is why "seen"
  // already holds the Russian code and text when the switch returns.
  EXPECT_EQ(Eval<std::string>(R"(
    local L = T7Framework.ForScreen.Language
    local seen
    L.onLanguageChange = function() seen = L.GetLanguageTypeString() .. ':' .. L.Get('hello') end
    L.SwitchLanguage('ru')
    return seen)"),
            "ru:Привет {0}");
  Eval<bool>("T7Framework.ForScreen.Language.onLanguageChange = nil; return true");
  // Assigning nil must leave the C++ callback empty, not holding a wrapper around nil.
  EXPECT_FALSE(Language::onLanguageChange);
}

TEST_F(LanguageLuaTest, MarkedTextsGoThroughLuaLanguage) {
  // gsub returns the text and a count, and the extra parentheses keep only the text. The brackets
  // are escaped with % because they are special in Lua patterns.
  EXPECT_EQ(Eval<std::string>(R"(
    LuaLanguage = { Replace = function(self, text) return (text:gsub('%[%[who%]%]', 'Bob')) end }
    local L = T7Framework.ForScreen.Language
    L.RegLuaLanguage()
    return L.Get('marked') .. '|' .. L.Format('marked'))"),
            "Bob waves|Bob waves");

  // A table without Replace breaks the contract: the text falls back to its key.
  Eval<bool>("LuaLanguage = {}; T7Framework.ForScreen.Language.RegLuaLanguage(); return true");
  EXPECT_EQ(Language::Get("marked"), "marked");
  Eval<bool>("LuaLanguage = nil; T7Framework.ForScreen.Language.RegLuaLanguage(); return true");
  // With the global set to nil, registering again removes the bridge, and marked texts come back
  // with their markers untouched.
  EXPECT_EQ(Language::luaLanguage, nullptr);
  EXPECT_EQ(Language::Get("marked"), "[[who]] waves");
}

}  // namespace
