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

std::vector<AnyAsset> Wrap(const std::vector<std::shared_ptr<Asset>>& assets) {
  std::vector<AnyAsset> out;
  out.reserve(assets.size());
  for (auto& a : assets) out.push_back({a});
  return out;
}

Async::Task<AnyAsset> LoadAssetAsync(std::shared_ptr<AssetBundle> bundle, std::string name) {
  // A named result: GCC 12 destroys a co_await temporary inside a braced initialiser twice.
  std::shared_ptr<Asset> loaded = co_await bundle->LoadAssetAsync(std::move(name));
  co_return AnyAsset{std::move(loaded)};
}

void BindBundles(lua_State* L) {
  using Engine::Lua::Class;
  Class<Asset>(L, "Engine.Bundle.Asset")
      .Property("name", [](Asset& a) { return a.name(); }, "`destroyed` once its bundle was unloaded with its objects")
      .Property("typeName", [](Asset& a) { return std::string(a.TypeName()); },
          "`destroyed` once its bundle was unloaded with its objects")
      .Property("destroyed", [](Asset& a) { return a.IsDestroyed(); },
          "`destroyed` once its bundle was unloaded with its objects");
  Class<TextAsset, Asset>(L, "Engine.Bundle.TextAsset")
      .Property("text", [](TextAsset& t) { return t.text(); }, "the stored bytes (both as Lua strings)")
      .Property("bytes", [](TextAsset& t) { return Bytes(t.bytes().begin(), t.bytes().end()); },
          "the stored bytes (both as Lua strings)");
  Class<JsonAsset, Asset>(L, "Engine.Bundle.JsonAsset")
      .Property("kind", [](JsonAsset& j) { return j.kind(); },
          "`kind`: \"prefab\", \"mat\", \"asset\", \"sound\"; `text`: the JSON")
      .Property("text", [](JsonAsset& j) { return j.data().dump(); },
          "`kind`: \"prefab\", \"mat\", \"asset\", \"sound\"; `text`: the JSON");
  Class<AssetBundleManifest, Asset>(L, "Engine.Bundle.AssetBundleManifest")
      .Method("GetAllAssetBundles", &AssetBundleManifest::GetAllAssetBundles, "arrays of bundle names")
      .Method("GetAllDependencies", &AssetBundleManifest::GetAllDependencies, "(b) -- arrays of bundle names")
      .Method("GetDirectDependencies", &AssetBundleManifest::GetDirectDependencies, "(b) -- arrays of bundle names");
  Class<AssetBundle>(L, "Engine.Bundle.AssetBundle")
      .Static("LoadFromFile",
              [](const std::string& path) {
                CheckScriptPath("AssetBundle.LoadFromFile", path, ScriptAccess::Read);
                return AssetBundle::LoadFromFile(path);
              }, "(path) -- the bundle, or nil (error logged)")
      .Static("LoadFromFileAsync",
              [](const std::string& path) {
                CheckScriptPath("AssetBundle.LoadFromFileAsync", path, ScriptAccess::Read);
                return AssetBundle::LoadFromFileAsync(path);
              }, "(path) -- task: the bundle or nil")
      .Static("UnloadAllAssetBundles", &AssetBundle::UnloadAllAssetBundles,
          "(unloadAllObjects) -- closes every open bundle; unloadAllObjects: also drops the assets loaded from them")
      .Property("path", [](AssetBundle& b) { return b.path(); }, "the file it was opened from")
      .Property("unloaded", [](AssetBundle& b) { return b.unloaded(); }, "whether Unload ran")
      .Method("GetAllAssetNames", &AssetBundle::GetAllAssetNames, "`LoadAssetAsync`: task; a damaged entry raises")
      .Method("Contains", &AssetBundle::Contains, "(name) -- `LoadAssetAsync`: task; a damaged entry raises")
      .Method("LoadAsset", [](AssetBundle& b, const std::string& name) { return AnyAsset{b.LoadAsset(name)}; },
          "(name) -- `LoadAssetAsync`: task; a damaged entry raises")
      .Method("LoadAssetAsync",
              [](AssetBundle& b, const std::string& name) {
                return LoadAssetAsync(std::static_pointer_cast<AssetBundle>(b.shared_from_this()), name);
              }, "(name) -- `LoadAssetAsync`: task; a damaged entry raises")
      .Method("LoadAllAssets", [](AssetBundle& b) { return Wrap(b.LoadAllAssets()); },
          "`LoadAssetAsync`: task; a damaged entry raises")
      .Method("Unload", &AssetBundle::Unload, "(unloadAllObjects) -- `LoadAssetAsync`: task; a damaged entry raises");
}

const Engine::Lua::AutoBind g_bind("AssetBundle", &BindBundles);

}  // namespace
}  // namespace Engine::Bundle
