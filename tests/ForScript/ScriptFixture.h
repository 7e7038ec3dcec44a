#pragma once
// A clean engine with LuaManager's environment initialised; errors that the environment
// reports (routines, callbacks) are collected instead of logged.
#include <string>
#include <vector>

#include "Engine/Lua/Env.h"
#include "T7Framework/ForScript/LuaManager.h"
#include "tests/support/EngineFixture.h"

namespace t7test {

class ScriptTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    manager().Init();
    env().SetErrorHandler([this](const Engine::Lua::ScriptError& e) { errors.push_back(e.Describe()); });
  }
  void TearDown() override {
    EngineTest::TearDown();
    manager().Dispose();
  }
  static T7Framework::ForScript::LuaManager& manager() { return T7Framework::ForScript::LuaManager::Instance(); }
  static Engine::Lua::Env& env() { return *manager().Env; }
  void Run(const std::string& text) { env().Run(text, "test"); }
  template <class R>
  R Eval(const std::string& text) {
    return env().Eval<R>(text, "test");
  }
  // How many logged errors contain the text.
  int ErrorsLogged(const std::string& text) const {
    int n = 0;
    for (auto& l : logs) n += (l.type == Engine::LogType::Error || l.type == Engine::LogType::Exception) &&
                              l.condition.find(text) != std::string::npos;
    return n;
  }

  std::vector<std::string> errors;
};

}  // namespace t7test
