// What scripts may reach: the sandbox leaves no way to start processes, touch files, load
// native code or read other functions' internals, and no loader of either environment
// takes a precompiled chunk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Engine/Lua/Lua.h"
#include "tests/support/TempDir.h"

using namespace Engine::Lua;
namespace fs = std::filesystem;

namespace {

Env Trusted() { return Env(Env::Options{.trusted = true}); }

// A valid precompiled chunk, and one damaged past its header, made where string.dump exists.
std::string Bytecode() {
  Env tool(Env::Options{.trusted = true});
  return tool.Eval<std::string>("return string.dump(function(a) return (a or 0) + 1 end)", "dump");
}
std::string Mutated() {
  std::string b = Bytecode();
  for (std::size_t i = b.size() / 2; i < b.size(); i += 3) b[i] = static_cast<char>(b[i] ^ 0x5a);
  return b;
}

// Every call that would leave the sandbox fails with an error a script can catch. The
// marker file stands for anything outside: none of them may create, move or remove it.
TEST(LuaSandbox, ForbiddenCallsRaiseCatchableErrors) {
  t7test::TempDir dir;
  const fs::path victim = dir.Write("victim.txt", "keep");
  const char* forbidden[] = {
      "os.execute(\"touch \" .. D .. \"made\")",
      "os.exit(3)",  // would end this test process
      "os.remove(D .. 'victim.txt')",
      "os.rename(D .. 'victim.txt', D .. 'moved')",
      "os.tmpname()",
      "os.getenv('HOME')",
      "os.setlocale('C')",
      "io.popen('touch ' .. D .. 'made')",
      "io.open(D .. 'made', 'w')",
      "io.lines(D .. 'victim.txt')",
      "package.loadlib('libc.so.6', 'system')",
      "package.searchpath('x', './?.so')",
      "package.cpath:len()",
      "dofile(D .. 'victim.txt')",
      "loadfile(D .. 'victim.txt')",
      "string.dump(print)",
      "('x'):dump()",
      "debug.getinfo(1)",
      "debug.getregistry()",
      "debug.getlocal(1, 1)",
      "debug.getupvalue(print, 1)",
      "debug.setmetatable(1, {})",
      "debug.sethook(print, 'l')",
      "require('io')",
      "require('debug').getinfo(1)",
  };
  Env env;
  env.Global().Set("D", dir.str() + "/");
  for (const char* call : forbidden) {
    SCOPED_TRACE(call);
    auto r = env.Eval<std::tuple<bool, std::string>>(
        std::string("local ok, err = pcall(function() return ") + call + " end) return ok, tostring(err)", "probe");
    EXPECT_FALSE(std::get<0>(r)) << std::get<1>(r);
  }
  EXPECT_TRUE(fs::exists(victim));
  EXPECT_FALSE(fs::exists(dir / "made"));
  EXPECT_FALSE(fs::exists(dir / "moved"));
  EXPECT_EQ(env.Eval<int>("return #package.searchers", "searchers"), 2);  // preload and the shell's loader

  // What the scripts' libraries do need is still there.
  EXPECT_TRUE(env.Eval<bool>(
      "return type(debug.traceback()) == 'string' and os.time() > 0 and os.clock() >= 0"
      " and os.date('!%Y', 0) == '1970' and os.difftime(2, 1) == 1 and utf8.char(72) == 'H'"
      " and coroutine.wrap(function() coroutine.yield(5) end)() == 5 and load('return 4')() == 4",
      "kept"));
}

TEST(LuaSandbox, BytecodeIsRefusedByEveryLoader) {
  const std::string valid = Bytecode(), mutated = Mutated();
  for (bool trusted : {false, true}) {
    SCOPED_TRACE(trusted ? "trusted" : "sandbox");
    Env env(Env::Options{.trusted = trusted});
    env.SetLoader([&](const std::string& name) {
      return LoadResult::Found(name == "valid" ? valid : mutated, "Lua/" + name + ".lua.txt");
    });
    env.Global().Set("valid", Bytes(valid.begin(), valid.end()));
    env.Global().Set("mutated", Bytes(mutated.begin(), mutated.end()));
    const char* attempts[] = {
        "load(valid)", "load(mutated)", "load(valid, 'x', 'b')", "load(valid, 'x', 'bt', {})",
        // A reader function hands the chunk over in pieces.
        "load(coroutine.wrap(function() coroutine.yield(valid:sub(1, 4)) coroutine.yield(valid:sub(5)) end))",
    };
    for (const char* a : attempts) {
      SCOPED_TRACE(a);
      auto r = env.Eval<std::tuple<bool, std::string>>(std::string("local f, err = ") + a + " return f == nil, tostring(err)",
                                                       "probe");
      EXPECT_TRUE(std::get<0>(r));
      EXPECT_NE(std::get<1>(r).find("binary chunk"), std::string::npos) << std::get<1>(r);
    }
    for (const char* module : {"valid", "mutated"}) {
      auto r = env.Eval<std::tuple<bool, std::string>>(
          std::string("return pcall(require, '") + module + "')", "probe");
      EXPECT_FALSE(std::get<0>(r));
      EXPECT_NE(std::get<1>(r).find("binary chunk"), std::string::npos) << std::get<1>(r);
    }
    try {
      env.Run(mutated, "chunk");
      ADD_FAILURE() << "a precompiled chunk ran";
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::Syntax);
    }
    // A text chunk is still fine, whatever mode is asked for.
    EXPECT_EQ(env.Eval<int>("return load('return 9', 'x', 'b')()", "text"), 9);
  }
}

// The trusted environment keeps its file loaders for tools, text only.
TEST(LuaSandbox, TrustedFileLoadersTakeTextOnly) {
  t7test::TempDir dir;
  dir.Write("text.lua", "return 41 + 1");
  {
    std::ofstream(dir / "compiled.lua", std::ios::binary) << Mutated();
    std::ofstream(dir / "valid.lua", std::ios::binary) << Bytecode();
  }
  Env env = Trusted();
  env.Global().Set("D", dir.str() + "/");
  EXPECT_EQ(env.Eval<int>("return dofile(D .. 'text.lua')", "dofile"), 42);
  EXPECT_EQ(env.Eval<int>("return loadfile(D .. 'text.lua')()", "loadfile"), 42);
  env.Run("package.path = D .. '?.lua'", "path");
  EXPECT_EQ(env.Eval<int>("return require('text')", "require"), 42);
  for (const char* call : {"dofile(D .. 'valid.lua')", "assert(loadfile(D .. 'valid.lua', 'b'))",
                           "assert(loadfile(D .. 'compiled.lua'))", "require('valid')", "require('compiled')"}) {
    SCOPED_TRACE(call);
    auto r = env.Eval<std::tuple<bool, std::string>>(std::string("return pcall(function() return ") + call + " end)",
                                                     "probe");
    EXPECT_FALSE(std::get<0>(r));
    EXPECT_NE(std::get<1>(r).find("binary chunk"), std::string::npos) << std::get<1>(r);
  }
}

}  // namespace
