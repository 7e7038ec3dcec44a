// What the binding layer does with script values of the wrong type or size: a catchable
// script error naming the field or argument and what it expected, never a crash and never
// a silently changed value; and the stack checks that report a binding leaking slots.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Lua/Lua.h"

using namespace Engine::Lua;

namespace {

class LuaChecks : public ::testing::Test {
 protected:
  void SetUp() override {
    L = env.L();
    StaticClass(L, "Sized")
        .Static("i8", [](std::int8_t v) { return static_cast<int>(v); })
        .Static("u8", [](std::uint8_t v) { return static_cast<int>(v); })
        .Static("i16", [](std::int16_t v) { return static_cast<int>(v); })
        .Static("u16", [](std::uint16_t v) { return static_cast<int>(v); })
        .Static("i32", [](std::int32_t v) { return static_cast<lua_Integer>(v); })
        .Static("u32", [](std::uint32_t v) { return static_cast<lua_Integer>(v); })
        .Static("i64", [](std::int64_t v) { return v; })
        .Static("at", [](const std::string&, std::uint16_t) { return true; })
        .Static("bytes", [](const Bytes& b) { return static_cast<int>(b.size()); })
        .Static("sum", [](const std::vector<int>& v) { return static_cast<int>(v.size()); })
        .Static("count", [](const std::map<std::string, int>& m) { return static_cast<int>(m.size()); })
        .Static("flag", [](bool b) { return b; })
        .Static("ratio", [](float f) { return static_cast<double>(f); })
        .StaticProperty("small", [] { return small; }, [](std::uint8_t v) { small = v; })
        // Leaves one value behind: the fault the stack checks are for.
        .Static("leak", [](lua_State* S) { lua_pushinteger(S, 1); })
        .Static("tidy", [](lua_State* S) {
          lua_pushinteger(S, 1);
          lua_pop(S, 1);
        });
    logId = Engine::Debug::Subscribe([this](const std::string& m, const std::string&, Engine::LogType t) {
      if (t == Engine::LogType::Error) errors.push_back(m);
    });
    SetStackChecks(true);
  }
  void TearDown() override {
    Engine::Debug::Unsubscribe(logId);
    SetStackChecks(StackChecksByDefault());
  }
  // The error a protected call of `call` reports, or its result as text.
  std::string Outcome(const std::string& call) {
    return env.Eval<std::string>("local ok, r = pcall(function() return " + call + " end)\n"
                                 "return ok and 'ok ' .. tostring(r) or r",
                                 "test");
  }

  Env env;
  lua_State* L = nullptr;
  static inline std::uint8_t small = 0;
  std::vector<std::string> errors;
  int logId = 0;
};

TEST_F(LuaChecks, WrongTypedFieldsAreNamedScriptErrors) {
  Table t = env.Eval<Table>("return { class = 'x', n = 'z', f = 1, [2] = true, sub = {} }", "test");
  struct Case {
    std::function<void()> read;
    const char* message;
  };
  const Case cases[] = {
      {[&] { t.Get<Table>("class"); }, "bad field 'class' (table expected, got string)"},
      {[&] { t.Get<int>("n"); }, "bad field 'n' (number expected, got string)"},
      {[&] { t.Get<Function>("f"); }, "bad field 'f' (function expected, got number)"},
      {[&] { t.Get<std::string>(2); }, "bad item 2 (string expected, got boolean)"},
      {[&] { t.Get<std::vector<int>>("class"); }, "bad field 'class' (table expected, got string)"},
      {[&] { t.Get<std::optional<Table>>("n"); }, "bad field 'n' (table expected, got string)"},
      // A handle made from a plain value that is not a table.
      {[&] { Table(t.Get<Ref>("f")).Get<int>("x"); }, "table expected, got number"},
  };
  for (const auto& c : cases) {
    try {
      c.read();
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::Contract);
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // Absent fields stay allowed where nothing or an empty handle is a valid answer.
  EXPECT_FALSE(t.Get<std::optional<int>>("missing"));
  EXPECT_FALSE(t.Get<Table>("missing").Valid());
  EXPECT_FALSE(t.Get<Function>("missing").Valid());
  EXPECT_EQ(t.Get<Table>("sub").Length(), 0u);
}

TEST_F(LuaChecks, WrongTypedArgumentsNameThePartThatIsWrong) {
  struct Case {
    const char* call;
    const char* message;
  };
  const Case cases[] = {
      {"Sized.sum({1, 'x'})", "bad argument #1 to 'sum' (item 2: number expected, got string)"},
      {"Sized.count({a = 1, b = {}})", "bad argument #1 to 'count' (field 'b': number expected, got table)"},
      {"Sized.bytes({1, 300})", "bad argument #1 to 'bytes' (byte table holds 300 at index 2 (accepted -128..255))"},
      {"Sized.flag(0)", "bad argument #1 to 'flag' (boolean expected, got number)"},
      {"Sized.flag('false')", "bad argument #1 to 'flag' (boolean expected, got string)"},
  };
  for (const auto& c : cases) EXPECT_NE(Outcome(c.call).find(c.message), std::string::npos) << Outcome(c.call);
  EXPECT_EQ(Outcome("Sized.flag(nil)"), "ok false");
  EXPECT_EQ(Outcome("Sized.bytes({255, -1, 0})"), "ok 3");
  EXPECT_EQ(Outcome("Sized.ratio(1e300)"), "ok inf");
}

TEST_F(LuaChecks, SizedIntegersAcceptTheUnionOfTheirSignedAndUnsignedRange) {
  struct Case {
    const char* call;
    const char* outcome;  // "ok <result>" or a part of the error
  };
  const Case cases[] = {
      {"Sized.u8(255)", "ok 255"},
      {"Sized.u8(-1)", "ok 255"},
      {"Sized.i8(255)", "ok -1"},
      {"Sized.i8(-128)", "ok -128"},
      {"Sized.u8(300)", "bad argument #1 to 'u8' (number 300 out of range -128..255)"},
      {"Sized.i8(-129)", "bad argument #1 to 'i8' (number -129 out of range -128..255)"},
      {"Sized.i16(70000)", "bad argument #1 to 'i16' (number 70000 out of range -32768..65535)"},
      {"Sized.u16(65535)", "ok 65535"},
      {"Sized.i16(65535)", "ok -1"},
      {"Sized.at('x', 65536)", "bad argument #2 to 'at' (number 65536 out of range -32768..65535)"},
      {"Sized.i32(2^32 + 3)", "bad argument #1 to 'i32' (number 4294967299 out of range -2147483648..4294967295)"},
      {"Sized.u32(4294967295)", "ok 4294967295"},
      {"Sized.u32(-2147483648)", "ok 2147483648"},
      {"Sized.u32(-2147483649)", "out of range -2147483648..4294967295"},
      {"Sized.i64(math.mininteger)", "ok -9223372036854775808"},
      {"Sized.i64(2^53)", "ok 9007199254740992"},
      {"Sized.i64(2^63)", "bad argument #1 to 'i64' (number has no integer representation)"},
      {"Sized.u8(1.5)", "bad argument #1 to 'u8' (number has no integer representation)"},
      {"Sized.u8(0/0)", "number has no integer representation"},
      {"Sized.u8(math.huge)", "number has no integer representation"},
      {"Sized.u8('7')", "ok 7"},
      {"Sized.u8(7.0)", "ok 7"},
  };
  for (const auto& c : cases) {
    std::string got = Outcome(c.call);
    if (std::string(c.outcome).starts_with("ok "))
      EXPECT_EQ(got, c.outcome) << c.call;
    else
      EXPECT_NE(got.find(c.outcome), std::string::npos) << c.call << ": " << got;
  }
  // Property setters check the same way and keep the old value.
  small = 9;
  EXPECT_NE(Outcome("(function() Sized.small = 256 end)()").find("bad value for property 'small' (number 256 out of range"),
            std::string::npos);
  EXPECT_EQ(small, 9);
}

TEST_F(LuaChecks, StackChecksReportABindingThatLeavesValuesBehind) {
  EXPECT_EQ(Outcome("Sized.tidy()"), "ok nil");
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(Outcome("Sized.leak()"), "ok nil");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Lua stack: 'leak' left 1 value on the stack");

  // A balanced guard (what a binder runs under) reports before it restores; leaving by an
  // exception relies on the restore and is no leak.
  errors.clear();
  int top = lua_gettop(L);
  {
    StackGuard guard(L, "leaky binder");
    lua_pushnil(L);
    lua_pushnil(L);
  }
  EXPECT_EQ(lua_gettop(L), top);
  try {
    StackGuard guard(L, "throwing binder");
    lua_pushnil(L);
    throw std::runtime_error("stop");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(lua_gettop(L), top);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Lua stack: 'leaky binder' left 2 values on the stack");

  // Off (an optimised build outside the tests), the guard only restores.
  errors.clear();
  SetStackChecks(false);
  EXPECT_EQ(Outcome("Sized.leak()"), "ok nil");
  EXPECT_TRUE(errors.empty());
}

}  // namespace
