// The hot update from the scripts' side: every exposed member of the manifests, the
// download tasks and the download queue once, with a real pass against the loopback
// server, awaited in a script coroutine.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "Engine/Core/Application.h"
#include "Engine/Core/ProcessState.h"
#include "Engine/Lua/Env.h"
#include "Engine/Lua/Error.h"
#include "Engine/Storage/Settings.h"
#include "T7Framework/Asset/AssetHotfixManager.h"
#include "T7Framework/Asset/DownloadTask.h"
#include "T7Framework/Utils/MD5Helper.h"
#include "tests/support/HotUpdateFixture.h"
#include "tests/support/LuaTestEnv.h"

namespace hotupdate {
namespace {

// Has one Lua script use the manifests, the download tasks and the queue, while the C++ test
// prepares the server and checks the disk. The test publishes its files, passes addresses, hashes
// and sizes in as Lua globals and runs the script. Plain records are checked at once; the rest
// happens in a coroutine that advances as the test steps frames and sets `done` as its last act.
// Order matters there: the compare fills UpdateBundles, the queue downloads them, and only after
// that are the bundles looked up as installed.
const char* kScript = R"lua(
  local A = T7Framework.Asset
  local N = T7Framework.Network
  local M = A.AssetVersionManager
  local avm = M.Instance
  local hfm = A.AssetHotfixManager.Instance

  -- The constants the scripts read are the ones the services work with.
  eq(A.AssetHotfixManager.ONE_MB, shellOneMb, "ONE_MB")
  eq(A.AssetHotfixManager.CHECK_SPEED_TIME_INTERVAL, shellSpeedInterval, "speed interval")
  eq(N.DownloadTask.HEAD_TIME_OUT, shellHeadTimeOut, "HEAD time-out")

  local bv = M.BundleVersion()
  bv.relativePath = "x/y" bv.variant = "hd" bv.size = 3 bv.crc = 4294967295 bv.md5 = string.rep("a", 32)
  local copy = bv:Clone()
  copy.size = 9
  eq(bv.size .. copy.size .. copy.relativePath .. copy.variant .. copy.md5:sub(1, 1) .. copy.crc, "39x/yhda4294967295", "Clone")
  local file = M.BundleVersionFile()
  file.bundleVersions = {bv, copy}
  eq(#file.bundleVersions, 2, "bundleVersions")
  local r = M.RemoteResVersion()
  r.relativePath = "voice/a.ogg" r.crc = 7
  local list = M.RemoteResVersionList()
  list.list = {r}
  eq(list.list[1].relativePath .. list.list[1].crc, "voice/a.ogg7", "audio records")

  local info = N.DownloadInfo("http://x/a.bundle", "d/a.bundle")
  eq(info.TempPath, "d/a.bundle.tmp", "TempPath")
  eq(rawequal(info:SetRemoteUrl("http://y/a.bundle"):SetLocalPath(""), info), true, "setters chain")
  eq(info.RemoteUrl .. " " .. info.LocalPath, "http://y/a.bundle d/a.bundle", "setters")
  info.LocalPath = "e/a.bundle"

  Engine.Async.Start(function()
    avm:Init()
    await(avm:Analysis())
    await(avm:AnalysisInternalBundle())
    clientVersionKey = M.LS_CLIENT_VERSION
    eq(await(avm:CompareLocalAndRemote("")), A.CompareErrorType.ParamError, "compare without an address")
    eq(await(avm:CompareLocalAndRemote(missing)), A.CompareErrorType.FileEmpty, "compare where no manifest is")
    eq(await(avm:CompareLocalAndRemote(refused)), A.CompareErrorType.ConnectError, "compare with a closed port")
    eq(await(avm:CompareLocalAndRemote(location)), A.CompareErrorType.None, "compare")
    local updates = avm.UpdateBundles
    eq(#updates, 2, "updates")
    avm.UpdateBundles = updates
    hfm:Add(host, updates[1])
    hfm:AddRange(host, {updates[2]})
    eq(hfm:CalculateTotalSize(), updates[1].size + updates[2].size, "total")
    eq(hfm.TotalSize, updates[1].size + updates[2].size, "TotalSize")
    local percent, finished = 0, false
    hfm:Start(function(p) percent = p end, function() finished = true end)
    eq(hfm.IsRunning, true, "running")
    while not finished do coroutine.yield() end
    eq(percent, 100, "progress")
    eq(hfm.DownloadedSize, hfm.TotalSize, "DownloadedSize")
    eq(hfm.CDNUrl, host, "CDNUrl")
    eq(hfm.DownloadSpeed:match("^%d+%.?%d* [KM]B/S$") ~= nil, true, "DownloadSpeed " .. hfm.DownloadSpeed)
    hfm:Reset()
    eq(hfm.DownloadedSize, 0, "Reset")
    avm:UpdateBundleVersion("b/one")
    avm:RefreshBundleVersionFile()
    eq(avm:ContainsBundle("B/One"), true, "ContainsBundle")
    eq(avm:FindInstalled("b/two").md5, twoMd5, "FindInstalled")
    eq(avm:FindInstalled("nothing"), nil, "not installed")
    eq(#avm:InstalledBundles(), 2, "InstalledBundles")

    eq(hfm:IsNeedUpdateLanguage("zh-CN"), true, "language needed")
    eq(hfm:IsNeedUpdateLanguage(), true, "stored language")
    local languageOk
    eq(await(hfm:UpdateLanguage("zh-CN", function(p) end, function(ok) languageOk = ok end)), true, "UpdateLanguage")
    eq(languageOk, true, "language callback")

    eq(await(avm:HasInvalidFile()), false, "HasInvalidFile")
    await(avm:AssetRepair())
    eq(await(avm:ProcAudioCache(audioRoot)), true, "ProcAudioCache")
    await(avm:CopyFileFromStreamingToPersistent(copyTarget, packagedManifest))

    local head, got, completed = nil, 0, nil
    local t = N.DownloadTask.Create(fileUrl, fileTarget, function(task, n) head = n end,
                                    function(task, n) got = got + n end, function(task) completed = task end)
    t:SetExpected(fileSize, fileMd5)
    eq(t.onHeadRequest and t.onReceiveData and t.onComplete, true, "handlers set")
    t:Start()
    eq(t.IsRunning, true, "task running")
    while not completed do coroutine.yield() end
    eq(rawequal(completed, t), true, "completion gets the task")
    eq(t.error .. tostring(t.isDone) .. t.LoadedLength .. head .. got, "true" .. fileSize .. fileSize .. fileSize, "task state")
    eq(t.mInfo.LocalPath, fileTarget, "record")
    t.onHeadRequest = nil t.onReceiveData = nil t.onComplete = nil
    eq(t.onComplete, false, "handler cleared")
    N.DownloadTask.Remove(t)
    eq(N.DownloadTask.PoolSize, 1, "pooled")
    local again = N.DownloadTask.Create(info, nil, nil, nil)
    eq(rawequal(again, t), true, "from the pool")
    eq(again.mInfo.LocalPath, "e/a.bundle", "record from DownloadInfo")
    again:Init("http://z/a.bundle", "")
    again:Init(info)
    again.mInfo = info
    again.error = "" again.isDone = false again.LoadedLength = 0
    again:Dispose()
    eq(again.mInfo, nil, "disposed")
    done = true
  end)
)lua";

class HotUpdateLuaTest : public HotUpdateTest {};

TEST_F(HotUpdateLuaTest, ScriptsReachTheManifestsTasksAndQueue) {
  LoadClientConfig();
  // Nothing is packaged, so both bundles published below are new, and the script counts exactly
  // two updates.
  Package({});
  Publish("h1", {{"b/one", "first bundle"}, {"b/two", "second bundle"}});
  Put("h1/lang7/pc/languages/zh_cn", "language tables");
  // An empty list is a valid manifest with nothing to fetch, and the script expects true for it.
  Put("audio/version.json", R"({"list":[]})");
  // These 26 bytes return in the script's task check: an empty error, then true, then the loaded,
  // announced and received lengths, giving true262626.
  const std::string file = "payload of the single task";
  Put("files/single.bin", file);
  // Read by the script's IsNeedUpdateLanguage call without an argument, which falls back on the
  // stored type.
  Engine::Settings::SetString("LS_KEY_LANGUAGE_TYPE", "zh-CN");

  {
    Engine::Lua::Env env;
    try {
      // Long brackets take the value literally, so quotes and backslashes in paths need no
      // escaping; a value must not contain the closing ]==] itself. Assigned without `local`, the
      // names are globals and stay visible to the chunks run later.
      auto set = [&](const std::string& name, const std::string& value) {
        env.Run(name + " = [==[" + value + "]==]", "setup");
      };
      set("location", LocationUrl("h1"));
      set("host", Host("h1"));
      set("audioRoot", Origin() + "/audio/");
      set("copyTarget", (persistent / "copy/internal.json").string());
      set("packagedManifest", (streaming / "internal.json").string());
      set("missing", Origin() + "/nowhere");
      set("refused", "http://127.0.0.1:1/res");
      set("fileUrl", Origin() + "/files/single.bin");
      set("fileTarget", (persistent / "dl/single.bin").string());
      set("fileMd5", T7Framework::Utils::MD5Helper::ToMD5(file));
      set("twoMd5", EntryOf({"b/two", "second bundle"}).md5);
      // Set apart from the others because it must be a number: `set` makes strings, and in Lua the
      // string "26" does not equal the number 26.
      env.Run("fileSize = " + std::to_string(file.size()), "setup");
      // The C++ constants are handed over under other names, so the script can compare them with
      // the values bound to its own classes without either being repeated here.
      env.Run(fmt::format("shellOneMb, shellSpeedInterval, shellHeadTimeOut = {}, {}, {}",
                          T7Framework::Asset::AssetHotfixManager::ONE_MB,
                          static_cast<double>(T7Framework::Asset::AssetHotfixManager::CHECK_SPEED_TIME_INTERVAL),
                          T7Framework::Asset::DownloadTask::HEAD_TIME_OUT),
              "setup");
      // The script calls `eq` without defining it, so the checks have to be installed before it
      // runs.
      t7test::InstallLuaChecks(env);
      // Returns while the coroutine is still waiting; the downloads it awaits need frames, which
      // come from the StepUntil below.
      env.Run(kScript, "hotupdate");
      // Until the coroutine ends `done` is nil, and the comparison turns that into a plain false.
      // If the script stalls, the wait runs out and the next check reports it.
      StepUntil([&] { return env.Eval<bool>("return done == true", "poll"); });
      EXPECT_TRUE(env.Eval<bool>("return done == true", "done"));
      // A fresh install records the client version under the key the scripts see.
      EXPECT_EQ(Engine::Settings::GetString(env.Eval<std::string>("return clientVersionKey", "key"), "<none>"),
                Engine::Application::version());
    } catch (const Engine::Lua::ScriptError& e) {
      // Turned into a test failure with the Lua traceback, so the checks and the clean-up after it
      // still run.
      ADD_FAILURE() << e.what() << "\n" << e.traceback();
    }
    // An error inside the coroutine can come up during a later frame and end up in the log instead
    // of in the catch above.
    for (auto& l : logs)
      if (l.type == Engine::LogType::Exception) ADD_FAILURE() << l.condition;
    EXPECT_EQ(ReadFile(persistent / "dl/single.bin"), file);
    EXPECT_EQ(ReadFile(persistent / "copy/internal.json"), ReadFile(streaming / "internal.json"));
    EXPECT_EQ(ReadFile(persistent / "languages/zh_cn"), "language tables");
    // Has to come before the collection, while the Lua state is alive: the queue was given script
    // functions in Start, and references still held would keep their objects from being collected.
    Engine::ResetProcessState({"AssetHotfixManager"});  // lets go of the script's callbacks
    EXPECT_EQ(t7test::CollectAndDispose(env), 0);
  }
}

}  // namespace
}  // namespace hotupdate
