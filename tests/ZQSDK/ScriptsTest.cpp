// Unsolicited messages reaching the scripts' global "SDK" through the game's logic: only
// logged while the scripts have no such table, then handed over as the message record; a
// script that fails on one does not stop the next.
#include <gtest/gtest.h>

#include "Engine/Core/ProcessState.h"
#include "T7Framework/ForScript/LuaManager.h"
#include "tests/ZQSDK/SdkFixture.h"

namespace sdktest {
namespace {

using T7Framework::ForScript::LuaManager;

class SdkScriptsTest : public SdkTest {
 protected:
  void SetUp() override {
    SdkTest::SetUp();
    LuaManager::Instance().Init();
  }
  void TearDown() override {
    Engine::ResetProcessState({"ZQSDK"});  // the logic lets go of its "SDK" table first
    EXPECT_EQ(LuaManager::Instance().Env->LiveRefs(), 0);
    LuaManager::Instance().Dispose();
    SdkTest::TearDown();
  }
  void Run(const std::string& text) { LuaManager::Instance().Env->Run(text, "test"); }
  std::string Eval(const std::string& text) { return LuaManager::Instance().Env->Eval<std::string>(text, "test"); }
};

TEST_F(SdkScriptsTest, MessagesReachTheSDKTableOnceTheScriptsHaveOne) {
  ZQSDK_DealLogic game;
  game.onZQSDKMsg(ZQSDK_SDKMsg{"early", "one", "1"});
  EXPECT_TRUE(Logged(Engine::LogType::Log, "ZQSDK Msg:early-one msg: 1"));

  Run(R"(heard = {}
         SDK = { OnZQSDKMsg = function(self, m)
           if m.msg == "bad" then error("cannot read it") end
           heard[#heard + 1] = m.mainOrder .. "-" .. m.subOrder .. ":" .. m.msg
         end })");
  game.onZQSDKMsg(ZQSDK_SDKMsg{"user", "kick", "{\"why\":\"x\"}"});
  game.onZQSDKMsg(ZQSDK_SDKMsg{"user", "kick", "bad"});
  game.onZQSDKMsg(ZQSDK_SDKMsg{"pay", "done", ""});
  EXPECT_EQ(Eval("return table.concat(heard, '|')"), R"(user-kick:{"why":"x"}|pay-done:)");
  EXPECT_TRUE(Logged(Engine::LogType::Error, "cannot read it"));
}

}  // namespace
}  // namespace sdktest
