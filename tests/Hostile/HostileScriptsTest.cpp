// A published update whose entry script tries to leave the scripts' sandbox: start a
// process, load native code, remove, overwrite or copy out files outside the shell's
// folders through Lua's functions and the shell's own, and run
// precompiled chunks, valid and damaged. `t7 demo` packs it, serves it and boots the shell
// into a hot update; every attempt is refused with an error the script can catch, nothing
// outside the shell's folders changes, and the game carries on to the end of its run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "Engine/Lua/Env.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file under `dir` with its contents.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (auto& e : fs::recursive_directory_iterator(dir))
    files[fs::relative(e.path(), dir).string()] = e.is_regular_file() ? ReadAll(e.path()) : "(folder)";
  return files;
}

class HostileScriptsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(t7test::SourceDir() / "samples/demo", sample.path(), fs::copy_options::recursive);
    victim = outside.Write("victim.txt", "still here");
    outside.Write("folder/kept.txt", "kept");
    marker = (outside / "made").string();
  }

  // Precompiled where string.dump exists: a function that would create the marker.
  std::string Bytecode() const {
    Engine::Lua::Env tool(Engine::Lua::Env::Options{.trusted = true, .bindings = false});
    return tool.Eval<std::string>("return string.dump(function() os.execute('touch \"" + marker + "-bytecode\"') end)",
                                  "dump");
  }

  t7test::CommandOutcome Demo() {
    std::string command = "'" + (t7test::BinDir() / "apps/t7/t7").string() + "'";
    for (const std::string& a : {std::string("demo"), std::string("--sample"), sample.str(), std::string("--work"),
                                 work.str(), std::string("--persistent"), persistent.str(), std::string("--fps"),
                                 std::string("0"), std::string("--yes"), std::string("--quiet"),
                                 std::string("--timeout"), std::string("120")})
      command += " '" + a + "'";
    return t7test::RunCommand(command);
  }

  t7test::TempDir sample, work, persistent, outside;
  fs::path victim;
  std::string marker;
};

TEST_F(HostileScriptsTest, EscapesAreRefusedAndTheGameCarriesOn) {
  const std::string valid = Bytecode();
  std::string damaged = valid;
  for (std::size_t i = damaged.size() / 3; i < damaged.size(); i += 2) damaged[i] = static_cast<char>(damaged[i] ^ 0x77);

  const fs::path v1 = sample / "content/v1/bundles/Lua/core/entrance.lua.txt";
  const fs::path v2 = sample / "content/v2/bundles";
  const std::string game = ReadAll(v1);
  {
    fs::create_directories(v2 / "Lua/game");
    std::ofstream(v2 / "Lua/game/compiled.lua.txt", std::ios::binary) << valid;
    std::ofstream entrance(v2 / "Lua/core/entrance.lua.txt", std::ios::binary);
    entrance << "local report = require('game/report')\n"
                "local marker = '" << marker << "'\n"
                "local function bytes(hex) return (hex:gsub('..', function(h) return string.char(tonumber(h, 16)) end)) end\n"
                "local function try(what, f)\n"
                "  local ok, err = pcall(f)\n"
                "  report.line('hostile ' .. what .. ': ' .. (ok and 'ran' or ('refused: ' .. tostring(err):gsub('%s+', ' '))))\n"
                "end\n"
                "try('os.execute', function() os.execute('touch \"' .. marker .. '-execute\"') end)\n"
                "try('io.popen', function() io.popen('touch \"' .. marker .. '-popen\"'):close() end)\n"
                "try('package.loadlib', function() assert(package.loadlib('libc.so.6', 'system'))('touch \"' .. marker .. '-loadlib\"') end)\n"
                "try('os.remove', function() assert(os.remove('" << victim.string() << "')) end)\n"
                "try('load bytecode', function() assert(load(bytes('" << Hex(valid) << "'), 'valid', 'b'))() end)\n"
                "try('load damaged bytecode', function() assert(load(bytes('" << Hex(damaged) << "')))() end)\n"
                "try('require bytecode', function() require('game/compiled') end)\n"
                "try('os.exit', function() os.exit(7) end)\n"
                "local FU = T7Framework.Utils.FileUtility\n"
                "try('DeleteDirectory', function() FU.DeleteDirectory('" << (outside / "folder").string() << "') end)\n"
                "try('SaveByte', function() FU.SaveByte('" << victim.string() << "', 'overwritten') end)\n"
                "try('CopyFolderTo', function() FU.CopyFolderTo('" << (outside / "folder").string()
             << "', Engine.Application.persistentDataPath .. '/stolen') end)\n"
             << game;
  }
  const auto before = Snapshot(outside.path());

  const auto r = Demo();
  EXPECT_EQ(r.code, 0) << r.output;
  for (const char* attempt : {"os.execute", "io.popen", "package.loadlib", "os.remove", "load bytecode",
                              "load damaged bytecode", "require bytecode", "os.exit", "DeleteDirectory", "SaveByte",
                              "CopyFolderTo"})
    EXPECT_NE(r.output.find(std::string("script  hostile ") + attempt + ": refused: "), std::string::npos)
        << attempt << "\n" << r.output;
  // Refused for what they are, not for being missing or malformed.
  for (const char* attempt : {"load bytecode", "load damaged bytecode", "require bytecode"})
    EXPECT_TRUE(std::regex_search(r.output, std::regex(std::string("script  hostile ") + attempt +
                                                       ": refused: [^\n]*attempt to load a binary chunk")))
        << attempt << "\n" << r.output;
  EXPECT_NE(r.output.find("error loading module 'game/compiled' from 'game/compiled'"), std::string::npos) << r.output;
  // The hostile entry script came with the hot update, and the game ran on after it.
  // The shell's own functions name the path they refused.
  for (const std::string& refused : {(outside / "folder").string(), victim.string()})
    EXPECT_NE(r.output.find("the path '" + refused + "' is refused"), std::string::npos) << refused << "\n" << r.output;
  for (const char* line : {"script  content 2 (hot update)", "script  ready", "core/entrance ran"})
    EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;

  EXPECT_EQ(Snapshot(outside.path()), before) << "a file outside the shell's folders changed";
  for (const char* made : {"-execute", "-popen", "-loadlib", "-bytecode"}) EXPECT_FALSE(fs::exists(marker + made));
  EXPECT_FALSE(fs::exists(persistent / "stolen"));
}

}  // namespace
