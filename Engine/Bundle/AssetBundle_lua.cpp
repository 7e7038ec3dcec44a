// Asset bundles and their assets for the scripts: Engine.Bundle.AssetBundle and the asset
// classes (see AssetBundle_lua.h for how an asset reaches a script as its own class). A
// bundle a script opens by path must lie in the data folders (Engine/Core/ScriptPaths.h).
#include "Engine/Bundle/AssetBundle.h"
#include "Engine/Bundle/AssetBundleManifest.h"
#include "Engine/Bundle/AssetBundle_lua.h"
#include "Engine/Core/ScriptPaths.h"
#include "Engine/Lua/Class.h"
#include "Engine/Lua/Tasks.h"

namespace Engine::Bundle {
namespace {

// Puts each asset into an AnyAsset so that it is pushed as its own class; a plain
// shared_ptr<Asset> would be pushed under the base class.
std::vector<AnyAsset> Wrap(const std::vector<std::shared_ptr<Asset>>& assets) {
  std::vector<AnyAsset> out;
  out.reserve(assets.size());
  for (auto& a : assets) out.push_back({a});
  return out;
}

// Both parameters are taken by value, so the coroutine frame owns the bundle and the name while it
// is suspended; references could outlive the script call that supplied them.
Async::Task<AnyAsset> LoadAssetAsync(std::shared_ptr<AssetBundle> bundle, std::string name) {
  // A named result: GCC 12 destroys a co_await temporary inside a braced initialiser twice.
  std::shared_ptr<Asset> loaded = co_await bundle->LoadAssetAsync(std::move(name));
  co_return AnyAsset{std::move(loaded)};
}

// Binds the asset classes first, then the bundle class whose methods hand them out. Of the opening
// calls scripts get LoadFromFile and LoadFromFileAsync, where a BundleError ends as a log line and
// nil; the throwing Open forms and the memory forms are not bound here.
void BindBundles(lua_State* L) {
  using Engine::Lua::Class;
  Class<Asset>(L, "Engine.Bundle.Asset")
      .Property("name", [](Asset& a) { return a.name(); }, "the asset's name in its bundle")
      .Property("typeName", [](Asset& a) { return std::string(a.TypeName()); },
          "its class name (\"TextAsset\", \"JsonAsset\", ...)")
      .Property("destroyed", [](Asset& a) { return a.IsDestroyed(); },
          "true once its bundle was unloaded with its objects");
  // Reading bytes builds a new copy of the content each time, so a script that needs it repeatedly
  // does better to keep the value.
  Class<TextAsset, Asset>(L, "Engine.Bundle.TextAsset")
      .Property("text", [](TextAsset& t) { return t.text(); }, "the stored bytes as a string")
      .Property("bytes", [](TextAsset& t) { return Bytes(t.bytes().begin(), t.bytes().end()); },
          "the same bytes (both are Lua strings)");
  // text is serialised afresh from the parsed data at each read, so its spacing can differ from
  // what the bundle stores.
  Class<JsonAsset, Asset>(L, "Engine.Bundle.JsonAsset")
      .Property("kind", [](JsonAsset& j) { return j.kind(); },
          "\"prefab\", \"mat\", \"asset\" or \"sound\"")
      .Property("text", [](JsonAsset& j) { return j.data().dump(); },
          "the JSON text");
  Class<AssetBundleManifest, Asset>(L, "Engine.Bundle.AssetBundleManifest")
      .Method("GetAllAssetBundles", &AssetBundleManifest::GetAllAssetBundles, "every bundle name")
      .Method("GetAllDependencies", &AssetBundleManifest::GetAllDependencies,
          "(b) -- the bundles it depends on, directly or not")
      .Method("GetDirectDependencies", &AssetBundleManifest::GetDirectDependencies,
          "(b) -- the bundles it names itself");
  Class<AssetBundle>(L, "Engine.Bundle.AssetBundle")
      .Static("LoadFromFile",
              [](const std::string& path) {
                // Runs before the file is touched. Its result is not used, so a refusal can stop
                // the load only by not returning normally.
                CheckScriptPath("AssetBundle.LoadFromFile", path, ScriptAccess::Read);
                return AssetBundle::LoadFromFile(path);
              }, "(path) -- the bundle, or nil (error logged)")
      .Static("LoadFromFileAsync",
              [](const std::string& path) {
                // Checked at the call itself rather than inside the task, so a refused path fails
                // before a task exists.
                CheckScriptPath("AssetBundle.LoadFromFileAsync", path, ScriptAccess::Read);
                return AssetBundle::LoadFromFileAsync(path);
              }, "(path) -- task: the bundle or nil")
      .Static("UnloadAllAssetBundles", &AssetBundle::UnloadAllAssetBundles,
          "(unloadAllObjects) -- closes every open bundle; unloadAllObjects: also drops the assets loaded from them")
      .Property("path", [](AssetBundle& b) { return b.path(); }, "the file it was opened from")
      .Property("unloaded", [](AssetBundle& b) { return b.unloaded(); }, "whether Unload ran")
      .Method("GetAllAssetNames", &AssetBundle::GetAllAssetNames, "the names of its assets")
      .Method("Contains", &AssetBundle::Contains, "(name) -- whether it holds an asset of that name")
      .Method("LoadAsset", [](AssetBundle& b, const std::string& name) { return AnyAsset{b.LoadAsset(name)}; },
          "(name) -- the asset, or nil; a damaged entry is an error")
      .Method("LoadAssetAsync",
              [](AssetBundle& b, const std::string& name) {
                // This is the free coroutine above, not the member. It receives a shared_ptr made
                // from b, so the bundle survives even if the script drops its last reference while
                // the task is pending.
                return LoadAssetAsync(std::static_pointer_cast<AssetBundle>(b.shared_from_this()), name);
              }, "(name) -- the same over frames: the task gives the asset or nil")
      .Method("LoadAllAssets", [](AssetBundle& b) { return Wrap(b.LoadAllAssets()); },
          "every asset it holds, loaded")
      .Method("Unload", &AssetBundle::Unload,
          "(unloadAllObjects) -- closes the bundle; unloadAllObjects: the assets loaded from it are destroyed too");
}

// Constructed during static initialisation with the address of BindBundles, which nothing else in
// this namespace calls.
const Engine::Lua::AutoBind g_bind("AssetBundle", &BindBundles);

}  // namespace
}  // namespace Engine::Bundle
