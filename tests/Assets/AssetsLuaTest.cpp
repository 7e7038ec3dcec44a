// The loader, the lookup tables and the bundles from the scripts' side: every exposed
// member once, assets arriving as their own classes, tasks awaited in a coroutine.
#include <gtest/gtest.h>

#include "Engine/Core/ProcessState.h"
#include "Engine/Lua/Env.h"
#include "Engine/Lua/Error.h"
#include "T7Framework/Asset/PreloadAtlasPackageConfig.h"
#include "T7Framework/Asset/SpriteIdToURLConfig.h"
#include "tests/support/AssetsFixture.h"
#include "tests/support/LuaTestEnv.h"
#include "tools/pack/Pack.h"

namespace {

// The steps depend on their order, because the reference counts add up. fonts reaches 3 through
// two full-name gets from ui/main and one LoadBundle; the gets that pass bundle and asset
// separately add nothing. In the coroutine, after everything is unloaded, ui/main brings fonts to
// 1 and the direct open to 2. Unloading ui/main and then fonts closes it, and the two synchronous
// opens bring it back to 2. The globals got and done carry the results out to the C++ side.
const char* kScript = R"lua(
  local A = T7Framework.Asset
  local assets = A.Assets.Instance
  assets:Init()

  local t = assets:Get("ui/main/m.txt")
  eq(t.text, "main", "text")
  eq(t.bytes, "main", "bytes")
  eq(t.typeName, "TextAsset", "own class")
  eq(t.name, "m.txt", "name")
  eq(t.destroyed, false, "alive")
  eq(rawequal(assets:Get("ui/main", "m.txt"), t), true, "one identity")
  local p = assets:GetTyped("ui/main/p.prefab", "JsonAsset")
  eq(p.kind, "prefab", "kind")
  eq(p.text, '{"root":"Main"}', "json")
  eq(assets:GetTyped("ui/main", "m.txt", "JsonAsset"), nil, "other type")
  local info = assets:LoadBundle("fonts")
  eq(info.Name, "fonts", "info name")
  eq(info.RefCount, 3, "two gets through ui/main and one direct load")
  eq(info.Bundle:Contains("f.txt"), true, "info bundle")
  eq(assets:GetDependencies("ui/main")[1], "fonts", "dependencies")
  eq(assets:Contains("ui/main", "m.txt"), true, "cached")
  assets:CacheAsset("ui/main", "alias", t)
  eq(assets:Get("ui/main", "alias"), t, "cache")
  local ok, err = pcall(function() return assets:Get("gone/x.txt") end)
  eq(ok, false, "missing bundle")
  eq(tostring(err):find("is not loaded", 1, true) ~= nil, true, "missing-key error: " .. tostring(err))

  local manifest = assets:GetTyped("internal", "AssetBundleManifest", "AssetBundleManifest")
  eq(manifest:GetAllDependencies("ui/main")[1], "fonts", "manifest closure")
  eq(#manifest:GetDirectDependencies("fonts"), 0, "manifest direct")
  eq(#manifest:GetAllAssetBundles(), 2, "manifest bundles")

  local U = A.AssetBundleUtil
  eq(U.ToLow("Ui/Main"), "ui/main", "ToLow")
  eq(U.ToPath("fonts"):sub(-6), "/fonts", "ToPath")
  eq(U.CalculateCRC32("abc"), 0xC4213FE5, "crc")
  local ai = A.AssetInfo("Ui/Main/m.txt", "ui/main", "m.txt")
  eq(ai.path .. "|" .. ai.assetBundleName .. "|" .. ai.name, "Ui/Main/m.txt|ui/main|m.txt", "asset info")
  eq(A.AssetInfo("b", "n").name, "n", "short asset info")

  local P = A.PreloadAtlasPackageConfig
  eq(P.IsValid(), false, "before Init")
  P.Init()
  eq(P.Count, 2, "count")
  local found, row = P.TryGetByIndex(0)
  eq(found and row.Id, 1, "by index")
  eq(row.PackageName, "a", "package name")
  eq(row:GetPackageNameBytes(), "a", "bytes slice")
  eq(row:GetPackageNameArray(), "a", "bytes copy")
  found, row = P.TryGetByKey(2)
  eq(found and row.PackageName, nil, "row without a name")
  eq(P.TryGetByKey(3), false, "absent key")
  local S = A.SpriteIdToURLConfig
  S.Init()
  found, row = S.TryGetByKey(7)
  eq(row.Url .. row:GetUrlBytes() .. row:GetUrlArray(), "ui://xui://xui://x", "sprite row")
  eq(S.Count, 1, "sprite count")
  eq(select(1, S.TryGetByIndex(1)), false, "sprite index")

  local B = Engine.Bundle.AssetBundle
  local b = B.LoadFromFile(fontsPath)
  eq(b:GetAllAssetNames()[1], "f.txt", "names")
  eq(b:LoadAsset("f.txt").text, "font", "engine load")
  eq(#b:LoadAllAssets(), 1, "load all")
  eq(b.path, fontsPath, "path")
  b:Unload(true)
  eq(b.unloaded, true, "unloaded")

  got = nil
  assets:GetAsync("fonts/f.txt", function(a) got = a.text end)
  Engine.Async.Start(function()
    eq(await(assets:GetAsync("fonts/f.txt")).text, "font", "GetAsync")
    eq(await(assets:GetAsyncTyped("fonts/f.txt", "TextAsset")).text, "font", "GetAsyncTyped")
    assets:UnloadAllBundles(true)
    eq(t.destroyed, true, "destroyed with its bundle")
    assets:Init()
    eq(await(assets:LoadBundleAsync("ui/main")).RefCount, 1, "LoadBundleAsync")
    eq(await(assets:LoadBundleWithoutDependenciesAsync("fonts")).RefCount, 2, "without dependencies")
    await(assets:UnloadBundleAsync("ui/main", false))
    assets:UnloadBundleWithoutDependencies("fonts", false)
    assets:LoadBundleWithoutDependencies("fonts")
    eq(assets:LoadBundle("fonts").RefCount, 2, "reopened")
    local lb = await(B.LoadFromFileAsync(fontsPath))
    eq(lb:LoadAsset("f.txt").text, "font", "async engine open")
    eq(await(lb:LoadAssetAsync("f.txt")).text, "font", "async engine load")
    B.UnloadAllAssetBundles(false)
    eq(lb.unloaded, true, "all bundles closed")
    assets:UnloadAllBundles(false)
    done = true
  end)
)lua";

// Adds nothing to the shared fixture; a class of its own gives the test its own suite name.
class AssetsLuaTest : public t7test::AssetsTest {};

TEST_F(AssetsLuaTest, ScriptsReachTheLoaderTablesAndBundles) {
  // Maps a bundle to the bundles it needs directly. Both bundles are listed, which is why the
  // script counts two and finds no direct dependencies for fonts.
  Packaged("internal", {{"AssetBundleManifest", R"({"ui/main": ["fonts"], "fonts": []})"}});
  Packaged("ui/main", {{"m.txt", "main"}, {"p.prefab", R"({"root":"Main"})"}});
  // The path is kept because the script also opens this file directly through the engine, past the
  // loader.
  auto fonts = Packaged("fonts", {{"f.txt", "font"}});
  t7test::TempDir tables;
  // Id 2 is listed first, yet the script expects Id 1 at index 0, so the built table has to be
  // ordered by Id. Id 2 has no PackageName, which the script must see as nil and not as an empty
  // string.
  tables.Write("PreloadAtlasPackage.json", R"({"Datas":[{"Id":2},{"Id":1,"PackageName":"a"}]})");
  tables.Write("SpriteIdToURL.json", R"({"Datas":[{"Id":7,"Url":"ui://x"}]})");
  std::map<std::string, std::string> built;
  // Built from an iterator pair, so zero bytes inside the binary table are kept.
  for (auto& [name, bytes] : Tools::Pack::BuildTables(tables.path())) built[name] = std::string(bytes.begin(), bytes.end());
  Packaged("configs/bytes", built);
  // The script expects IsValid() to be false before Init(), so a table filled by an earlier test
  // in the same process would fail it. The same reset at the end keeps this test's rows from later
  // ones.
  Engine::ResetProcessState({"PreloadAtlasPackageConfig", "SpriteIdToURLConfig"});

  {
    // The inner block destroys the Lua environment before the tables are reset.
    Engine::Lua::Env env;
    try {
      // The long bracket keeps Lua from reading backslashes in the path as escapes. The path must
      // be set before the script, which reads it as a global.
      env.Run("fontsPath = [==[" + fonts.string() + "]==]", "setup");
      t7test::InstallLuaChecks(env);
      env.Run(kScript, "assets");
      // Run returns while the coroutine is still waiting on its tasks, so frames are advanced by
      // hand until it sets done. If it never reaches that line, the loop gives up after 30 frames
      // and the next check fails.
      for (int i = 0; i < 30 && !env.Eval<bool>("return done == true", "poll"); ++i) Frames(1);
      EXPECT_TRUE(env.Eval<bool>("return done == true", "done"));
      // Set by the callback form of GetAsync, which has no task for the script to await.
      EXPECT_EQ(env.Eval<std::string>("return got", "callback"), "font");
    } catch (const Engine::Lua::ScriptError& e) {
      ADD_FAILURE() << e.what() << "\n" << e.traceback();
    }
    // An exception that was logged and did not come out of Run or Eval as a ScriptError still
    // fails the test here, with its message.
    for (auto& l : logs)
      if (l.type == Engine::LogType::Exception) ADD_FAILURE() << l.condition;
    // Clears these globals first, so that they keep nothing reachable during the collection that
    // follows.
    env.Run("got = nil fontsPath = nil", "drop");
    EXPECT_EQ(t7test::CollectAndDispose(env), 0);
  }
  Engine::ResetProcessState({"PreloadAtlasPackageConfig", "SpriteIdToURLConfig"});
}

}  // namespace
