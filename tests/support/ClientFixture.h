#pragma once
// A clean engine with a Lua environment owned by LuaManager (where the clients find
// "ClientLS" and "ClientGS"), and both clients emptied after each test.
#include <memory>
#include <string>
#include <vector>

#include "BRXGame/GSClient.h"
#include "BRXGame/LSClient.h"
#include "Engine/Lua/Env.h"
#include "T7Framework/ForScript/LuaManager.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/StepUntil.h"

namespace t7test {

// The script names of each client class.
template <class C>
struct ClientNames;
template <>
struct ClientNames<BRXGame::LSClient> {
  static constexpr const char* lua = "BRXGame.LSClient";
  static constexpr const char* tag = "LS";
};
template <>
struct ClientNames<BRXGame::GSClient> {
  static constexpr const char* lua = "BRXGame.GSClient";
  static constexpr const char* tag = "GS";
};

class ClientTest : public EngineTest {
 protected:
  // `script` runs once the environment exists.
  void StartLua(const char* script) {
    env = std::make_shared<Engine::Lua::Env>();
    T7Framework::ForScript::LuaManager::Instance().Env = env;
    env->Run(script, "setup");
  }
  void TearDown() override {
    Reset<BRXGame::LSClient>();
    Reset<BRXGame::GSClient>();
    Frames(2);
    if (env) {
      T7Framework::ForScript::LuaManager::Instance().Env.reset();
      env->Dispose();
    }
    EngineTest::TearDown();
  }
  template <class C>
  static void Reset() {
    C::Instance.reset();
    C::mActiveConn.clear();
    C::mRecycleConn.clear();
  }

  void Lua(const std::string& text) { env->Run(text, "test"); }
  // A global list of texts.
  std::vector<std::string> List(const char* global) {
    return env->Eval<std::vector<std::string>>(std::string("return ") + global, "test");
  }
  template <class F>
  bool Until(F done, double seconds = 5) {
    return StepUntil(done, seconds);
  }

  std::shared_ptr<Engine::Lua::Env> env;
};

}  // namespace t7test
