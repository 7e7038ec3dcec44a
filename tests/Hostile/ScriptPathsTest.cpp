// Paths that scripts hand to the shell's own functions: a file outside the data folders,
// reached directly, by ".." from the persistent folder or through a link inside it, is
// refused by every function that takes one, with an error the script catches and that
// names the path; nothing outside changes. Inside, the same functions work as before.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>

#include "Engine/Lua/Env.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LuaTestEnv.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Maps each entry below `dir`, keyed by relative path, to its full bytes, or to "(folder)" when it
// is not a regular file. Two of these maps are equal only if the same entries exist with the same
// contents, so one comparison shows an added, deleted, renamed or rewritten file. The iterator
// does not descend into linked folders by default.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (auto& e : fs::recursive_directory_iterator(dir)) {
    std::ifstream in(e.path(), std::ios::binary);
    files[fs::relative(e.path(), dir).string()] =
        e.is_regular_file() ? std::string(std::istreambuf_iterator<char>(in), {}) : "(folder)";
  }
  return files;
}

// Each call with P standing for the path; F is FileUtility.
struct Call {
  // Labels the failing row in the trace and also serves as the chunk name of the evaluated script.
  const char* name;
  // Pasted into the body of a Lua function, so it can use the local P and the globals F,
  // persistent and streaming that NewEnv defines.
  const char* lua;
};
// Calls with two paths keep the other one inside the data folders, so only P can be the cause of a
// refusal. Rows that read append the name of a file that SetUp really creates, so a missing file
// cannot be what makes them fail.
const Call kCalls[] = {
    {"SaveByte", "F.SaveByte(P, 'overwritten')"},
    {"GetTxt", "F.GetTxt(P .. '/kept.txt')"},
    {"GetByte", "F.GetByte(P .. '/kept.txt')"},
    {"CreateDirectory", "F.CreateDirectory(P .. '/new/file')"},
    {"MakeSureDir", "F.MakeSureDir(P .. '/new/file')"},
    {"CleanDirectory", "F.CleanDirectory(P)"},
    {"DeleteDirectory", "F.DeleteDirectory(P)"},
    {"MoveFolderTo out of", "F.MoveFolderTo(P, persistent .. '/moved')"},
    {"MoveFolderTo into", "F.MoveFolderTo(persistent .. '/mine', P)"},
    {"CopyFolderTo out of", "F.CopyFolderTo(P, persistent .. '/copied')"},
    {"CopyFolderTo into", "F.CopyFolderTo(persistent .. '/mine', P)"},
    {"DirectoryForeach", "F.DirectoryForeach(P, function() end)"},
    {"IsFileExist", "F.IsFileExist(P .. '/kept.txt')"},
    {"IsDirectoryExist", "F.IsDirectoryExist(P)"},
    {"IsExistInStreamingAssets", "F.IsExistInStreamingAssets(P .. '/kept.txt')"},
    {"ReadTextFromStreamingAssets", "F.ReadTextFromStreamingAssets(P .. '/kept.txt')"},
    {"MD5Helper.FileMD5", "T7Framework.Utils.MD5Helper.FileMD5(P .. '/kept.txt')"},
    {"AssetBundle.LoadFromFile", "Engine.Bundle.AssetBundle.LoadFromFile(P .. '/kept.txt')"},
    {"AssetBundle.LoadFromFileAsync", "Engine.Bundle.AssetBundle.LoadFromFileAsync(P .. '/kept.txt')"},
    {"Font.Load", "Engine.Font.Load(P .. '/kept.txt')"},
    {"Package.AddPackage", "Engine.UI.Package.AddPackage(P .. '/kept')"},
    {"DownloadTask.Start target", "T7Framework.Network.DownloadTask.Create('http://127.0.0.1:9/x', P .. '/kept.txt', nil, nil, nil):Start()"},
    {"DownloadTask.Start file address",
     "T7Framework.Network.DownloadTask.Create('file://' .. P .. '/kept.txt', persistent .. '/got.txt', nil, nil, nil):Start()"},
    {"NetworkHelper.Get file address", "T7Framework.Network.NetworkHelper.Get('file://' .. P .. '/kept.txt')"},
    {"NetworkHelper.IsExist short file address", "T7Framework.Network.NetworkHelper.IsExist('file:' .. P .. '/kept.txt', 100)"},
    {"CopyFileFromStreamingToPersistent target",
     "T7Framework.Asset.AssetVersionManager.Instance:CopyFileFromStreamingToPersistent(P .. '/kept.txt', streaming .. '/p.txt')"},
    {"CopyFileFromStreamingToPersistent source",
     "T7Framework.Asset.AssetVersionManager.Instance:CopyFileFromStreamingToPersistent(persistent .. '/got.txt', P .. '/kept.txt')"},
    {"AssetHotfixManager.CDNUrl", "T7Framework.Asset.AssetHotfixManager.Instance.CDNUrl = 'file://' .. P"},
};

class ScriptPathsTest : public t7test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    folder = (outside / "folder").string();
    outside.Write("folder/kept.txt", "kept");
    outside.Write("folder/kept.json", "{}");
    persistent.Write("mine/file.txt", "mine");
    streaming.Write("p.txt", "packaged");
    // The link's own path starts with the persistent folder while its target lies outside, so a
    // check that only compared the leading text would let it through.
    fs::create_directory_symlink(folder, persistent / "link");
  }

  // The ways a path can lead to `folder`.
  std::map<std::string, std::string> Escapes() const {
    // Both sides are made canonical first so that the number of ".." steps is right even if a
    // temporary folder is itself reached through a link. With persistent at /tmp/p and the target
    // at /tmp/o/folder, the relative part is ../o/folder and the result is
    // /tmp/p/mine/../../o/folder. The `mine` folder from SetUp has to exist for the system to
    // resolve the first "..".
    return {{"outside", folder},
            {"dot-dot", persistent.str() + "/mine/../" +
                            fs::weakly_canonical(folder).lexically_relative(fs::weakly_canonical(persistent.path())).string()},
            {"link", (persistent / "link").string()}};
  }

  std::unique_ptr<Engine::Lua::Env> NewEnv() {
    auto env = std::make_unique<Engine::Lua::Env>();
    t7test::InstallLuaChecks(*env);
    // Lua long brackets take the text literally, so quotes or backslashes in a temporary path need
    // no escaping.
    env->Run("F = T7Framework.Utils.FileUtility persistent = [==[" + persistent.str() + "]==] streaming = [==[" +
                 streaming.str() + "]==]",
             "prelude");
    return env;
  }

  t7test::TempDir outside;
  std::string folder;
};

TEST_F(ScriptPathsTest, EveryWayOutIsRefusedWithTheScriptsError) {
  // Taken once, before any script runs, and compared after the last call, so it covers every
  // combination of path and function.
  const auto before = Snapshot(outside.path());
  auto env = NewEnv();
  for (const auto& [way, path] : Escapes()) {
    for (const Call& c : kCalls) {
      SCOPED_TRACE(std::string(c.name) + ", " + way + ": " + path);
      // pcall turns the script error into a return value, so one refused call does not end the
      // loop. If a call wrongly succeeds, err is nil and message becomes "nil", which fails the
      // two text checks as well.
      auto [ok, message] = env->Eval<std::tuple<bool, std::string>>(
          "local P = [==[" + path + "]==]\nlocal ok, err = pcall(function() " + c.lua + " end)\nreturn ok, tostring(err)",
          c.name);
      EXPECT_FALSE(ok);
      // Path and wording are both required, so an unrelated failure, such as a connection error
      // from a download row, does not count as a refusal.
      EXPECT_NE(message.find(path), std::string::npos) << message;
      EXPECT_NE(message.find("is refused"), std::string::npos) << message;
    }
  }
  EXPECT_EQ(Snapshot(outside.path()), before);
  // Copying out of the outside folder would leave its snapshot unchanged, so the destinations
  // inside the persistent folder are checked separately.
  EXPECT_FALSE(fs::exists(persistent / "moved"));
  EXPECT_FALSE(fs::exists(persistent / "copied"));
  EXPECT_FALSE(fs::exists(persistent / "got.txt"));
  EXPECT_EQ(t7test::CollectAndDispose(*env), 0);
}

TEST_F(ScriptPathsTest, InsideTheDataFoldersTheFunctionsWork) {
  persistent.Write("tree/a.txt", "a");
  fs::create_directory_symlink(persistent / "mine", persistent / "inner");  // leads inside: fine
  auto env = NewEnv();
  // A script error is recorded as a failure rather than leaving the test, so the disposal and file
  // checks below still run.
  try {
    // The steps depend on their order: a/b.txt is written first, and the ".." path and the copy
    // both need folder a before it is deleted. Reading c/b.txt shows the copy has its own content.
    env->Run(R"lua(
      F.SaveByte(persistent .. "/a/b.txt", "hi")
      eq(F.GetTxt(persistent .. "/a/b.txt"), "hi", "written and read back")
      eq(F.GetTxt(persistent .. "/inner/file.txt"), "mine", "through a link that stays inside")
      eq(F.GetTxt(streaming .. "/p.txt"), "packaged", "packaged data is read")
      eq(F.IsFileExist(persistent .. "/a/../mine/file.txt"), true, "a '..' that stays inside")
      F.CopyFolderTo(persistent .. "/a", persistent .. "/c")
      eq(F.GetTxt(persistent .. "/c/b.txt"), "hi", "copied")
      F.DeleteDirectory(persistent .. "/a")
      eq(F.IsDirectoryExist(persistent .. "/a"), false, "deleted")
      fails(function() F.SaveByte(streaming .. "/p.txt", "x") end, "persistent data folder", "packaged data is read-only")
      fails(function() F.DeleteDirectory(streaming) end, "is refused", "so is the packaged folder itself")
    )lua",
             "inside");
  } catch (const Engine::Lua::ScriptError& e) {
    ADD_FAILURE() << e.what();
  }
  EXPECT_EQ(t7test::CollectAndDispose(*env), 0);
  EXPECT_TRUE(fs::exists(streaming / "p.txt"));
}

// A tree walk meets every entry, so a link deep inside a folder of the persistent data is
// refused where it is met, before anything of it is copied or moved.
TEST_F(ScriptPathsTest, TreeWalksRefuseALinkInsideTheTree) {
  persistent.Write("tree/a.txt", "a");
  // The root `tree` and its a.txt are legitimate, so checking only the path passed by the script
  // would find nothing wrong; the refusal has to come from visiting this entry.
  fs::create_directory_symlink(folder, persistent / "tree/out");
  const auto before = Snapshot(outside.path());
  auto env = NewEnv();
  // The path of the link itself, not of its target, because that is what the error must name.
  const std::string entry = (persistent / "tree/out").string();
  // All three calls share one tree, so the last walk relies on the refused move having left the
  // link in place.
  for (const char* call : {"F.CopyFolderTo(persistent .. '/tree', persistent .. '/copy')",
                           "F.MoveFolderTo(persistent .. '/tree', persistent .. '/moved')",
                           "F.DirectoryForeach(persistent .. '/tree', function() end)"}) {
    SCOPED_TRACE(call);
    auto [ok, message] = env->Eval<std::tuple<bool, std::string>>(
        std::string("local ok, err = pcall(function() ") + call + " end) return ok, tostring(err)", "walk");
    EXPECT_FALSE(ok);
    // The quotes pin the whole path: a message naming only `tree`, or a file below the link such
    // as tree/out/kept.txt, would not match.
    EXPECT_NE(message.find("'" + entry + "' is refused"), std::string::npos) << message;
  }
  EXPECT_EQ(Snapshot(outside.path()), before);
  EXPECT_EQ(t7test::CollectAndDispose(*env), 0);
}

}  // namespace
