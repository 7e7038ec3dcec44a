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
      .Property("name", [](Asset& a) { return a.name(); })
      .Property("typeName", [](Asset& a) { return std::string(a.TypeName()); })
      .Property("destroyed", [](Asset& a) { return a.IsDestroyed(); });
  Class<TextAsset, Asset>(L, "Engine.Bundle.TextAsset")
      .Property("text", [](TextAsset& t) { return t.text(); })
      .Property("bytes", [](TextAsset& t) { return Bytes(t.bytes().begin(), t.bytes().end()); });
  Class<JsonAsset, Asset>(L, "Engine.Bundle.JsonAsset")
      .Property("kind", [](JsonAsset& j) { return j.kind(); })
      .Property("text", [](JsonAsset& j) { return j.data().dump(); });
  Class<AssetBundleManifest, Asset>(L, "Engine.Bundle.AssetBundleManifest")
      .Method("GetAllAssetBundles", &AssetBundleManifest::GetAllAssetBundles)
      .Method("GetAllDependencies", &AssetBundleManifest::GetAllDependencies)
      .Method("GetDirectDependencies", &AssetBundleManifest::GetDirectDependencies);
  Class<AssetBundle>(L, "Engine.Bundle.AssetBundle")
      .Static("LoadFromFile",
              [](const std::string& path) {
                CheckScriptPath("AssetBundle.LoadFromFile", path, ScriptAccess::Read);
                return AssetBundle::LoadFromFile(path);
              })
      .Static("LoadFromFileAsync",
              [](const std::string& path) {
                CheckScriptPath("AssetBundle.LoadFromFileAsync", path, ScriptAccess::Read);
                return AssetBundle::LoadFromFileAsync(path);
              })
      .Static("UnloadAllAssetBundles", &AssetBundle::UnloadAllAssetBundles)
      .Property("path", [](AssetBundle& b) { return b.path(); })
      .Property("unloaded", [](AssetBundle& b) { return b.unloaded(); })
      .Method("GetAllAssetNames", &AssetBundle::GetAllAssetNames)
      .Method("Contains", &AssetBundle::Contains)
      .Method("LoadAsset", [](AssetBundle& b, const std::string& name) { return AnyAsset{b.LoadAsset(name)}; })
      .Method("LoadAssetAsync",
              [](AssetBundle& b, const std::string& name) {
                return LoadAssetAsync(std::static_pointer_cast<AssetBundle>(b.shared_from_this()), name);
              })
      .Method("LoadAllAssets", [](AssetBundle& b) { return Wrap(b.LoadAllAssets()); })
      .Method("Unload", &AssetBundle::Unload);
}

const Engine::Lua::AutoBind g_bind("AssetBundle", &BindBundles);

}  // namespace
}  // namespace Engine::Bundle
