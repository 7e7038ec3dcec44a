// The environment: chunks, the protected-call entry point and its error branches,
// module loading, handle accounting and disposal.
#include <gtest/gtest.h>

#include "Engine/Lua/Lua.h"

using namespace Engine::Lua;

namespace {

// Returns a copy of the error so that callers can inspect it after the catch. If the chunk
// succeeds, the test is marked failed but goes on with an empty Runtime error; exceptions of other
// types pass through.
ScriptError RunExpectingError(Env& env, const std::string& text, const std::string& chunk = "test") {
  try {
    env.Run(text, chunk);
  } catch (const ScriptError& e) {
    return e;
  }
  ADD_FAILURE() << "no error from: " << text;
  return ScriptError(ErrorKind::Runtime, "");
}

TEST(LuaEnv, RunsChunksUnderTheirName) {
  Env env;
  // The assignment makes a global, which outlives the chunk and can be read from C++ through
  // Global().
  env.Run("x = 40 + 2", "setup");
  EXPECT_EQ(env.Global().Get<int>("x"), 42);
  EXPECT_EQ(env.Eval<std::string>("return 'a' .. 'b'", "concat"), "ab");

  // The error is raised on the second line of the text, so its position reads "core.entrance:2:"
  // with the chunk name exactly as given.
  auto e = RunExpectingError(env, "local a = 1\nerror('boom')", "core.entrance");
  EXPECT_EQ(e.kind(), ErrorKind::Runtime);
  EXPECT_STREQ(e.what(), "core.entrance:2: boom");
  EXPECT_NE(e.traceback().find("stack traceback:"), std::string::npos);
  EXPECT_NE(e.traceback().find("core.entrance:2"), std::string::npos);
  // Finding the text at offset 0 proves that the description starts with the message, followed
  // directly by the traceback.
  EXPECT_EQ(e.Describe().find("core.entrance:2: boom\nstack traceback:"), 0u);
}

TEST(LuaEnv, ErrorFiftyFramesDeepKeepsMessageAndTraceback) {
  Env env;
  lua_State* L = env.L();
  // The stack height is taken before the failure and compared afterwards, so a value left behind
  // on the error path shows up.
  int top = lua_gettop(L);
  // The parentheses around dive(n - 1) prevent a tail call. Without them each call would replace
  // its caller's frame and the traceback would have no depth to show.
  auto e = RunExpectingError(env,
                             "local function dive(n)\n"
                             "  if n == 0 then error('deep failure ' .. string.rep('x', 300)) end\n"
                             "  return (dive(n - 1))\n"
                             "end\n"
                             "dive(50)",
                             "deep");
  // The 300 added characters check that a long message arrives whole.
  EXPECT_EQ(std::string(e.what()), "deep:2: deep failure " + std::string(300, 'x'));
  // The three positions are the raising line, the recursive call and the call from the main chunk,
  // so both ends of the deep stack must survive.
  EXPECT_NE(e.traceback().find("deep:2: in"), std::string::npos);
  EXPECT_NE(e.traceback().find("deep:3: in"), std::string::npos);
  EXPECT_NE(e.traceback().find("deep:5: in main chunk"), std::string::npos);
  EXPECT_NE(e.traceback().find("..."), std::string::npos);  // the middle frames are elided, not lost
  EXPECT_EQ(lua_gettop(L), top);
  EXPECT_EQ(env.Eval<int>("return 1", "still-usable"), 1);
}

TEST(LuaEnv, ErrorBranches) {
  Env env;
  lua_State* L = env.L();
  int top = lua_gettop(L);

  // The addition after the call keeps f from being a tail call, which would loop forever without
  // using up the stack.
  auto overflow = RunExpectingError(env, "local function f() return 1 + f() end f()");
  EXPECT_EQ(overflow.kind(), ErrorKind::Runtime);
  EXPECT_NE(std::string(overflow.what()).find("stack overflow"), std::string::npos);

  auto syntax = RunExpectingError(env, "x = = 1", "broken");
  EXPECT_EQ(syntax.kind(), ErrorKind::Syntax);
  EXPECT_NE(std::string(syntax.what()).find("broken:1:"), std::string::npos);

  // A table without __tostring has no text of its own, so the message only names its type.
  auto table = RunExpectingError(env, "error({code = 3})");
  EXPECT_STREQ(table.what(), "(error object is a table value)");

  auto described = RunExpectingError(env, "error(setmetatable({}, {__tostring = function() return 'custom' end}))");
  EXPECT_STREQ(described.what(), "custom");

  // A handler that fails once reports its own failure; one that fails every time it is
  // asked stops at Lua's limit for nested handlers instead of recursing without end.
  auto once = RunExpectingError(env, "error(setmetatable({}, {__tostring = function() error('again') end}))");
  EXPECT_NE(std::string(once.what()).find("again"), std::string::npos);
  // The handler raises the same object again, so each attempt to describe the error causes the
  // next one.
  auto always = RunExpectingError(env,
                                  "local bad\n"
                                  "bad = setmetatable({}, {__tostring = function() error(bad) end})\n"
                                  "error(bad)");
  EXPECT_TRUE(always.kind() == ErrorKind::Handler || std::string(always.what()).find("stack overflow") != std::string::npos)
      << always.what();

  // Precompiled chunks could crash the VM; only source is accepted.
  auto binary = RunExpectingError(env, "\x1bLua\x54", "bin");
  EXPECT_EQ(binary.kind(), ErrorKind::Syntax);
  EXPECT_NE(std::string(binary.what()).find("binary"), std::string::npos);

  EXPECT_EQ(lua_gettop(L), top);
}

TEST(LuaEnv, OutOfMemoryIsItsOwnBranchAndRecoverable) {
  Env env;
  // The table is global so that it still holds its strings after the chunk fails, which keeps
  // memory full until it is released below.
  env.Run("keep = {}", "setup");
  // The limit is set relative to current use, leaving 262144 bytes of room, far too little for ten
  // million strings.
  env.SetMemoryLimit(env.MemoryUsed() + 256 * 1024);
  auto e = RunExpectingError(env, "for i = 1, 1e7 do keep[i] = tostring(i) .. 'padding' end");
  EXPECT_EQ(e.kind(), ErrorKind::Memory);
  EXPECT_STREQ(e.what(), "not enough memory");
  EXPECT_TRUE(e.traceback().empty());
  // The order matters: the limit is lifted first so that the releasing chunk can run, then the
  // table is dropped, and only then can the collector free it.
  env.SetMemoryLimit(0);
  env.Run("keep = nil", "release");
  env.FullGc();
  EXPECT_EQ(env.Eval<int>("return 7", "after"), 7);
}

TEST(LuaEnv, RequireAsksTheLoaderAndNamesEveryPlace) {
  Env env;
  std::vector<std::string> asked;
  // The loader has three outcomes here: source text with the place it came from, a list of places
  // tried, or a C++ exception.
  env.SetLoader([&](const std::string& name) {
    asked.push_back(name);
    if (name == "game.hero") return LoadResult::Found("return { name = ..., hp = 10 }", "Lua/game/hero.lua.txt");
    if (name == "game.bad") return LoadResult::Found("return {", "Lua/game/bad.lua.txt");
    if (name == "game.throws") throw std::runtime_error("asset loader is not ready");
    return LoadResult::NotFound({"no file 'T7Framework/Lua/" + name + ".lua.txt'", "no asset 'Lua/" + name + ".lua.txt'"});
  });
  // require passes the module name to the chunk as its first argument, which is how the "..." in
  // the source fills the name field.
  EXPECT_EQ(env.Eval<int>("return require('game.hero').hp", "a"), 10);
  EXPECT_EQ(env.Eval<std::string>("return require('game.hero').name", "b"), "game.hero");
  EXPECT_EQ(asked.size(), 1u);  // cached by require after the first load

  auto missing = RunExpectingError(env, "require('game.none')");
  std::string m = missing.what();
  EXPECT_NE(m.find("module 'game.none' not found"), std::string::npos);
  EXPECT_NE(m.find("no field package.preload['game.none']"), std::string::npos);
  EXPECT_NE(m.find("no file 'T7Framework/Lua/game.none.lua.txt'"), std::string::npos);
  EXPECT_NE(m.find("no asset 'Lua/game.none.lua.txt'"), std::string::npos);
  // Lua's own path search would turn the dot into a slash, so the absence of that form shows it
  // was not asked.
  EXPECT_EQ(m.find("game/none.lua"), std::string::npos);  // no search of the file system

  // The loader did find this module, so the message names the place given with the source and not
  // a list of places tried.
  auto bad = RunExpectingError(env, "require('game.bad')");
  EXPECT_NE(std::string(bad.what()).find("error loading module 'game.bad' from 'Lua/game/bad.lua.txt'"),
            std::string::npos);

  // An exception thrown in C++ crosses require and reaches the caller as a ScriptError that keeps
  // its text.
  auto thrown = RunExpectingError(env, "require('game.throws')");
  EXPECT_NE(std::string(thrown.what()).find("asset loader is not ready"), std::string::npos);
}

TEST(LuaEnv, HandlesAreCountedAndGivenBackByDispose) {
  // The environment is held by pointer so that it can be destroyed while a handle to it still
  // exists.
  auto env = std::make_unique<Env>();
  {
    Table t = env->NewTable();
    t.Set("a", 1);
    // A copied handle is counted separately although it refers to the same table, so t, copy and f
    // make three.
    Table copy = t;
    Function f = env->Eval<Function>("return function(x) return x * 2 end", "f");
    EXPECT_EQ(env->LiveRefs(), 3);
    EXPECT_EQ(f.Call<int>(21), 42);
    EXPECT_TRUE(copy == t);
  }
  EXPECT_EQ(env->LiveRefs(), 0);

  Table leaked = env->NewTable();
  // Dispose returns the number of handles still held, here the one in leaked, and brings the count
  // to zero.
  EXPECT_EQ(env->Dispose(), 1);  // reported, then settled
  EXPECT_EQ(env->LiveRefs(), 0);
  EXPECT_FALSE(leaked.Valid());
  EXPECT_THROW(leaked.Length(), DisposedError);
  EXPECT_THROW(env->L(), DisposedError);
  env.reset();  // the handle outlives its environment harmlessly
  leaked.Reset();
}

TEST(LuaEnv, DisposeFromInsideAScriptWaitsUntilTheCallReturns) {
  Env env;
  StaticClass(env.L(), "Host").Static("Dispose", [&env] { env.Dispose(); });
  // The assignment after Dispose still has to run, so the state must stay open while the script is
  // using it.
  env.Run("Host.Dispose() x = 1", "self-dispose");
  EXPECT_TRUE(env.DisposePending());
  EXPECT_FALSE(env.Disposed());
  // Returning from Run leaves the disposal pending; it is Tick that carries it out.
  env.Tick();
  EXPECT_TRUE(env.Disposed());
}

}  // namespace
