// The recording switch as scripts use it: the flag written before the overlay is asked for.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "BRXGame/DebugProtocolsUI.h"
#include "BRXGame/ProtocolsListener.h"
#include "Engine/Core/ProcessState.h"
#include "Engine/Lua/Env.h"
#include "T7Framework/ForScript/LuaManager.h"
#include "tests/support/EngineFixture.h"

namespace {

using BRXGame::DebugProtocolsUI;
using BRXGame::ProtocolsListener;
using T7Framework::ForScript::LuaManager;

// Each test gets its own Lua environment, shared with the LuaManager singleton. The flag and the
// recorded list are static and outlive a test, so TearDown puts them back before the next one
// runs.
class ProtocolsListenerTest : public t7test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    env = std::make_shared<Engine::Lua::Env>();
    LuaManager::Instance().Env = env;
    LuaManager::protocolList.clear();
  }
  void TearDown() override {
    Engine::ResetProcessState({"Scene"});
    ProtocolsListener::enabled = false;
    LuaManager::protocolViewEnabled = nullptr;
    LuaManager::protocolList.clear();
    // The singleton gives up its share first; the fixture's own pointer keeps the environment
    // alive so that Dispose still has an object to act on.
    LuaManager::Instance().Env.reset();
    env->Dispose();
    EngineTest::TearDown();
  }
  void Watch(const std::string& name) {
    // The name is spliced into a single-quoted Lua string, so it must hold no quote or backslash.
    auto t = env->Eval<Engine::Lua::Table>("return {class = {__cname = '" + name + "'}}", "msg");
    LuaManager::Instance().Watch(7, t);
  }
  std::size_t Overlays() { return Engine::Scene::Active().FindObjectsOfType<DebugProtocolsUI>().size(); }

  std::shared_ptr<Engine::Lua::Env> env;
};

TEST_F(ProtocolsListenerTest, FlagSetBeforeEnableRecordsAndEnableStillMakesTheOverlay) {
  env->Run("BRXGame.ProtocolsListener.enabled = true", "test");
  Watch("R_001_002_Login");
  EXPECT_EQ(LuaManager::protocolList.size(), 1u) << "recording follows the flag alone";
  EXPECT_EQ(Overlays(), 0u);

  env->Run("BRXGame.ProtocolsListener.Enable()", "test");
  EXPECT_EQ(Overlays(), 1u);
  Watch("A_001_002_LoginAck");
  EXPECT_EQ(LuaManager::protocolList.size(), 2u);

  // The flag goes to false and Enable has to set it back to true, without adding a second overlay
  // to the one made above.
  env->Run("BRXGame.ProtocolsListener.enabled = false BRXGame.ProtocolsListener.Enable()", "test");
  EXPECT_EQ(Overlays(), 1u) << "one overlay however often it is asked for";
  EXPECT_TRUE(env->Eval<bool>("return BRXGame.ProtocolsListener.enabled", "test"));
}

}  // namespace
