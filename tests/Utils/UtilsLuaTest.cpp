// The utilities from the scripts' side: dotted names, byte arrays as strings, callbacks
// as Lua functions, variadic items with nil holes, and errors a script can catch.
#include <gtest/gtest.h>

#include <string>

#include "Engine/Core/Application.h"
#include "Engine/Core/FrameLoop.h"
#include "Engine/Lua/Env.h"
#include "Engine/Lua/Error.h"
#include "tests/support/LuaTestEnv.h"
#include "tests/support/TempDir.h"

struct lua_State;
namespace T7Framework::Utils {
void BindFileUtility(lua_State* L);
void BindStringUtility(lua_State* L);
void BindSerializablePropDictionary(lua_State* L);
}  // namespace T7Framework::Utils

namespace {

// Taking these addresses makes the program refer to the three binders, so a linker that picks
// objects out of a static library by need brings theirs in.
[[maybe_unused]] void (*volatile g_keep[])(lua_State*) = {&T7Framework::Utils::BindFileUtility,
                                                          &T7Framework::Utils::BindStringUtility,
                                                          &T7Framework::Utils::BindSerializablePropDictionary};


// One subtest. The name labels failures and is also the chunk name handed to Lua, so it turns up
// in both kinds of message.
struct Case {
  const char* name;
  const char* script;
};

// Scripts rely on the globals U and root and on the check functions eq and fails, which the test
// installs first. In the folder copy, a filter that returns true leaves the entry out, so of four
// files only keep.txt and sub/x.txt arrive. 1999 prints as 2.00K because 1.999 is rounded to two
// decimals, and 0xFFFFFFFF comes back as -1 because the bit functions work on signed 32-bit
// values.
const Case kCases[] = {
    {"files, checksums and digests", R"lua(
      local F = U.FileUtility
      local file = root .. "/a/b/data.bin"
      F.SaveByte(file, "abc\0\255")
      eq(F.IsFileExist(file), true, "saved")
      eq(F.GetByte(root .. "/a/b/data.bin"):sub(1, 3), "abc", "bytes back")
      F.SaveByte(root .. "/t.txt", {104, 105})
      eq(F.GetTxt(root .. "/t.txt"), "hi", "table of bytes")
      eq(F.GetTxt(root .. "/none.txt"), "", "missing text")
      eq(F.CalculateCRC32("abc"), 0xC4213FE5, "crc of a string")
      eq(F.CalculateCRC32({97, 98, 99}), 0xC4213FE5, "crc of a table")
      eq(F.GetFileRelativePath("/a/b", "/a/b/c/d.txt"), "c/d.txt", "relative")
      eq(U.MD5Helper.ToMD5(""), "d41d8cd98f00b204e9800998ecf8427e", "md5")
      eq(U.MD5Helper.FileMD5(root .. "/t.txt"), U.MD5Helper.ToMD5("hi"), "file md5")
      eq(U.MD5Helper.ToHex("\1\171", "x2"), "01ab", "hex")
      fails(function() F.GetByte(root .. "/none.txt") end, "none.txt", "missing bytes")
    )lua"},
    {"tree operations with Lua filters", R"lua(
      local F = U.FileUtility
      F.SaveByte(root .. "/src/keep.txt", "k")
      F.SaveByte(root .. "/src/skip.meta", "m")
      F.SaveByte(root .. "/src/sub/x.txt", "x")
      F.SaveByte(root .. "/src/ignored/y.txt", "y")
      F.CopyFolderTo(root .. "/src", root .. "/dst",
        function(path) return path:sub(-5) == ".meta" end,
        function(name) return name == "ignored" end)
      local seen = {}
      F.DirectoryForeach(root .. "/dst", function(path) seen[#seen + 1] = F.GetFileRelativePath(root .. "/dst", path) end)
      eq(table.concat(seen, ","), "keep.txt,sub/x.txt", "copied files")
      F.MoveFolderTo(root .. "/src", root .. "/moved")
      eq(F.IsFileExist(root .. "/moved/ignored/y.txt"), true, "moved without filters")
      fails(function() F.CopyFolderTo(root .. "/moved", root .. "/x", function() error("filter broke") end) end,
            "filter broke", "a failing filter reaches the script")
      F.DeleteDirectory(root .. "/moved")
      eq(F.IsDirectoryExist(root .. "/moved"), false, "deleted")
    )lua"},
    {"text utilities", R"lua(
      local S = U.StringUtility
      eq(S.Contact("a", nil, 3), "a3", "contact")
      eq(S.Format("{0}-{1:D2}-{2}", "x", 5, nil), "x-05-", "format")
      fails(function() S.Format("{1}", "only one") end, "argument {1}", "format error")
      eq(S.FirstUpper("abc"), "Abc", "first upper")
      eq(S.UnicodeToString("\\u4F60\\u597D"), "\u{4F60}\u{597D}", "unicode")
      eq(S.ToMD5x2("abc"), "900150983cd24fb0d6963f7d28e17f72", "md5x2")
      eq(S.FormatNumberWithSuffix(1999), "2.00K", "suffix")
      eq(S.IsRu(0x416), true, "code unit")
      eq(S.IsRu("\u{416}"), true, "first unit of a text")
      eq(S.IsDe("a"), false, "not german")
      eq(S.IsLa(-1), false, "no such unit")
      local colors = U.RegexUtility.GetColorsInUBB("[color=#FF0000]a[color=#00ff00]")
      eq(#colors, 2, "colour count") eq(colors[2], "#00ff00", "second colour")
      eq(#U.RegexUtility.GetColorsInUBB(nil), 0, "absent input")
      eq(U.RegexUtility.IsSpecialChar("a b"), true, "space")
      eq(U.EngineUtils.IsNull(nil), true, "nil")
      eq(U.EngineUtils.IsNull("Null"), true, "Null text")
      eq(U.EngineUtils.IsNull({}), false, "a table")
      eq(U.EngineUtils.Replace("a.b.c", ".", "/"), "a/b/c", "replace")
    )lua"},
    {"bits and dates", R"lua(
      local G = U.GameUtilCS
      eq(G.BitMove(8, 2), 2, "right") eq(G.BitMove(8, -2), 32, "left")
      eq(G.BitOr(0xFFFFFFFF, 0), -1, "32-bit wrap")
      eq(G.BitXOr(6, 3), 5, "xor") eq(G.BitAnd(6, 3), 2, "and")
      local d = G.GetDateTime(1, 1614834367)
      eq(d.Year, 2021, "year") eq(d.Month, 3, "month") eq(d.Hour, 5, "hour") eq(d.Second, 7, "second")
      eq(d.Kind, U.DateTimeKind.Utc, "kind")
      eq(G.GetUtcTimeStamp(2021, 3, 4, 5, 6, 7), 1614834367, "utc stamp")
      fails(function() G.GetUtcTimeStamp(2021, 2, 30, 0, 0, 0) end, "no such date-time", "bad date")
    )lua"},
    {"property dictionary", R"lua(
      local d = U.SerializablePropDictionary()
      local p = U.Property()
      p.Type = U.PropertyValueType.Text
      p.TextValue = "hero"
      d:Add("name", p)
      eq(p.Key, "name", "key written")
      eq(d:Get("name").TextValue, "hero", "get")
      eq(d:Get("none"), nil, "missing")
      local q = U.Property()
      q.NumberValue = 2
      q.ColorValue = U.Color32(255, 0, 0, 255)
      d:Set("speed", q)
      eq(d:Count(), 2, "count")
      eq(d.keys[2], "speed", "keys table")
      eq(d.properties[2].ColorValue.r, 255, "colour")
      d:Get("name").TextValue = "villain"
      eq(p.TextValue, "villain", "one property, not a copy")
      d:Remove("name")
      eq(d:Count(), 1, "removed")
      d:Clear()
      eq(#d.properties, 0, "cleared")
    )lua"},
};

TEST(UtilsLua, ScriptsReachTheUtilities) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Declared before env, so it is destroyed after it and the folder outlives the Lua state. A
    // new folder and a new state per case keep one script's files and globals away from the next.
    t7test::TempDir dir;
    // The scripts' files live in the persistent data folder, where they may write.
    Engine::Application::SetDirectories(dir.str(), dir.str(), dir.str());
    Engine::Lua::Env env;
    try {
      // The checks and both globals must be in place before the case's script runs. They sit
      // inside the try block, so an error in the setup is reported like one in the script.
      t7test::InstallLuaChecks(env);
      env.Run("U = T7Framework.Utils", "prelude");
      // The long bracket form takes the path as it is, with no escapes to process.
      env.Run("root = [==[" + dir.str() + "]==]", "root");
      env.Run(c.script, c.name);
    } catch (const Engine::Lua::ScriptError& e) {
      // Records the failure without leaving the loop, so the disposal check below still runs and
      // the remaining cases get their turn.
      ADD_FAILURE() << e.what();
    }
    EXPECT_EQ(t7test::CollectAndDispose(env), 0);
  }
}

TEST(UtilsLua, PackagedFilesFromScripts) {
  t7test::TempDir dir;
  dir.Write("packaged/version.txt", "42");
  std::filesystem::create_directories(dir / "persistent");
  // Here the persistent and packaged folders differ, so a file found in the packaged one cannot
  // have come from the persistent one.
  Engine::Application::SetDirectories((dir / "persistent").string(), (dir / "packaged").string(), dir.str());
  Engine::Lua::Env env;
  env.Run("F = T7Framework.Utils.FileUtility root = [==[" + dir.str() + "]==]", "setup");
  EXPECT_TRUE(env.Eval<bool>("return F.IsExistInStreamingAssets(root .. '/packaged/version.txt')", "exists"));
  EXPECT_FALSE(env.Eval<bool>("return F.IsExistInStreamingAssets(root .. '/packaged/none.txt')", "missing"));
  // The read hands back a task, not the text. It is kept in a global because each Run and Eval is
  // a separate chunk, and a local would be gone by the next call.
  env.Run("task = F.ReadTextFromStreamingAssets(root .. '/packaged/version.txt')", "read");
  // Asks before stepping, so a finished task costs no further frame. The cap of 10000 frames turns
  // a read that never ends into a failed check below, not a hang.
  for (int i = 0; i < 10000 && !env.Eval<bool>("return task:IsDone()", "poll"); ++i)
    Engine::FrameLoop::Main().Step(0.016);
  EXPECT_EQ(env.Eval<std::string>("return task:GetResult()", "result"), "42");
  // Clears the global so that the collection that follows no longer finds the task reachable
  // through it.
  env.Run("task = nil", "drop");
  EXPECT_EQ(t7test::CollectAndDispose(env), 0);
}

}  // namespace
