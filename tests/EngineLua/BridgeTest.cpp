// Script tables implementing C++ interfaces: lookup through the index chain, the
// "no such function" rule, method-style calls, results, errors, and stack balance.
#include <gtest/gtest.h>

#include "Engine/Lua/Lua.h"

using namespace Engine::Lua;

namespace {

enum class LoopsFn { Update, LateUpdate, Replace, Bind };
constexpr const char* kLoopsNames[] = {"Update", "LateUpdate", "Replace", "Bind"};

class LuaBridge : public ::testing::Test {
 protected:
  void SetUp() override {
    L = env.L();
    env.Run(
        "local base = {}\n"
        "function base:Bind(pkg, name) if name == 'none' then return nil end return { pkg = pkg, owner = self } end\n"
        "loops = setmetatable({ updates = 0 }, { __index = base })\n"
        "function loops:Update() self.updates = self.updates + 1 end\n"
        "function loops:Replace(text) if text == 'fail' then error('cannot replace') end return text:gsub('%[%[x%]%]', 'X') end",
        "scripts");
    top = lua_gettop(L);
    loops = BindGlobal<LoopsFn>(env, "loops", kLoopsNames);
    ASSERT_TRUE(loops);
  }
  void TearDown() override { EXPECT_EQ(lua_gettop(L), top); }

  Env env;
  lua_State* L = nullptr;
  int top = 0;
  std::optional<Bridge<LoopsFn>> loops;
};

TEST_F(LuaBridge, CallsInMethodStyleWithResults) {
  loops->Call(LoopsFn::Update);
  loops->Call(LoopsFn::Update);
  EXPECT_EQ(loops->table().Get<int>("updates"), 2);
  EXPECT_EQ(loops->Call<std::string>(LoopsFn::Replace, std::string("a [[x]] b")), "a X b");

  // Inherited through __index; a table result is a handle, nil is none.
  Table bound = loops->Call<Table>(LoopsFn::Bind, std::string("Main"), std::string("Button"));
  ASSERT_TRUE(bound.Valid());
  EXPECT_EQ(bound.Get<std::string>("pkg"), "Main");
  EXPECT_TRUE(bound.Get<Table>("owner") == loops->table());
  EXPECT_FALSE(loops->Call<Table>(LoopsFn::Bind, std::string("Main"), std::string("none")).Valid());
}

TEST_F(LuaBridge, MissingFunctionIsAnErrorEveryTimeWhileOthersWork) {
  for (int frame = 0; frame < 3; ++frame) {
    loops->Call(LoopsFn::Update);
    try {
      loops->Call(LoopsFn::LateUpdate);
      FAIL() << "no error";
    } catch (const ScriptError& e) {
      EXPECT_STREQ(e.what(), "no such function LateUpdate");
      EXPECT_EQ(e.kind(), ErrorKind::Contract);
    }
  }
  EXPECT_EQ(loops->table().Get<int>("updates"), 3);
  EXPECT_FALSE(loops->Has(LoopsFn::LateUpdate));
  EXPECT_TRUE(loops->Has(LoopsFn::Bind));
  // Defined later, found by the next call: nothing is cached.
  env.Run("function loops:LateUpdate() self.late = true end", "later");
  loops->Call(LoopsFn::LateUpdate);
  EXPECT_TRUE(loops->table().Get<bool>("late"));
}

TEST_F(LuaBridge, ScriptErrorsArriveAtTheCallSite) {
  try {
    loops->Call<std::string>(LoopsFn::Replace, std::string("fail"));
    FAIL() << "no error";
  } catch (const ScriptError& e) {
    EXPECT_STREQ(e.what(), "scripts:5: cannot replace");
    EXPECT_NE(e.traceback().find("scripts:5"), std::string::npos);
  }
  // A result of the wrong type is the script's fault too.
  env.Run("function loops:Replace() return {} end", "later");
  EXPECT_THROW(loops->Call<std::string>(LoopsFn::Replace, std::string("x")), ScriptError);
}

TEST_F(LuaBridge, BindingAGlobal) {
  EXPECT_FALSE(BindGlobal<LoopsFn>(env, "undefinedGlobal", kLoopsNames));
  env.Run("notATable = 3", "g");
  try {
    BindGlobal<LoopsFn>(env, "notATable", kLoopsNames);
    FAIL() << "no error";
  } catch (const ScriptError& e) {
    EXPECT_STREQ(e.what(), "global 'notATable' is a number, not a table");
  }
  // A strict-globals guard that raises on unknown names comes back as an exception.
  env.Run("setmetatable(_G, { __index = function(_, k) error('undefined global ' .. k) end })", "strict");
  EXPECT_THROW(BindGlobal<LoopsFn>(env, "other", kLoopsNames), ScriptError);
}

}  // namespace
