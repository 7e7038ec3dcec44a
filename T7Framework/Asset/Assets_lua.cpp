// The asset loader and the packed UI lookup tables for the scripts:
// T7Framework.Asset.Assets.Instance, AssetBundleUtil, AssetInfo, and the tables
// PreloadAtlasPackageConfig and SpriteIdToURLConfig with their rows. Typed look-ups take
// the asset class name ("TextAsset", "JsonAsset", ...) under their own names (GetTyped,
// GetAsyncTyped), since a bundle name and an asset name are texts too.
#include "Engine/Bundle/AssetBundle_lua.h"
#include "Engine/Lua/Class.h"
#include "Engine/Lua/Tasks.h"
#include "T7Framework/Asset/Assets.h"
#include "T7Framework/Asset/PreloadAtlasPackageConfig.h"
#include "T7Framework/Asset/SpriteIdToURLConfig.h"

namespace T7Framework::Asset {
namespace {

using Engine::Async::Task;
using Engine::Bundle::AnyAsset;

Task<AnyAsset> Wrap(Task<AssetPtr> task) {
  // A named result: GCC 12 destroys a co_await temporary inside a braced initialiser twice.
  AssetPtr found = co_await task;
  co_return AnyAsset{std::move(found)};
}

std::optional<std::string> Text(std::optional<std::string_view> v) {
  return v ? std::optional<std::string>(std::string(*v)) : std::nullopt;
}

template <class Table>
void BindTable(lua_State* L, const std::string& name) {
  using Row = typename Table::Row;
  Engine::Lua::StaticClass(L, name)
      .Static("Init", &Table::Init, "reads and verifies the table's file, once; a missing or bad file leaves it invalid")
      .Static("IsValid", &Table::IsValid, "true once `Init` read a good file")
      .StaticProperty("Count", [] { return Table::Count(); }, "0 before `Init` or without the file")
      .Static("TryGetByKey",
              [](std::int32_t key) {
                Row row;
                bool found = Table::TryGetByKey(key, row);
                return std::make_tuple(found, row);
              }, "(id) -- two results: found, row")
      .Static("TryGetByIndex", [](int index) {
        Row row;
        bool found = Table::TryGetByIndex(index, row);
        return std::make_tuple(found, row);
      }, "(i) -- two results: found, row");
}

void BindAssets(lua_State* L) {
  using Engine::Lua::Class;
  using Info = Assets::BundleInfo;
  Class<Info>(L, "T7Framework.Asset.BundleInfo")
      .Property("Name", [](Info& i) { return i.Name; }, "the bundle's name")
      .Property("RefCount", [](Info& i) { return i.RefCount; }, "loads not yet matched by an unload; 0 unloads it")
      .Property("Bundle", [](Info& i) { return i.Bundle; }, "the open bundle");

  Class<Assets>(L, "T7Framework.Asset.Assets")
      .StaticProperty("Instance", [] { return &Assets::Instance(); }, "the one loader")
      .Method("Init", &Assets::Init, "opens the dependency manifest (bundle mode only)")
      .Method("LoadBundle", &Assets::LoadBundle,
          "(bundle) -- opens the bundle and its dependencies (one reference each); an error when it could not be "
          "opened")
      .Method("LoadBundleAsync", &Assets::LoadBundleAsync,
          "(bundle) -- the same over frames; the task gives nil when it could not be opened")
      .Method("LoadBundleWithoutDependencies", &Assets::LoadBundleWithoutDependencies,
          "(bundle) -- opens the bundle alone (one reference)")
      .Method("LoadBundleWithoutDependenciesAsync", &Assets::LoadBundleWithoutDependenciesAsync,
          "(bundle) -- the same over frames; the task gives nil when it could not be opened")
      .Method("GetDependencies", [](Assets& a, const std::string& b) { return a.GetDependencies(b); },
          "(bundle) -- the bundles it depends on, from the dependency manifest")
      .Method("Get", [](Assets& a, const std::string& fullName) { return AnyAsset{a.Get(fullName)}; },
          "(fullName) -- \"dir/.../asset\": opens the bundle \"dir/...\" (lower-cased) if needed; the asset or nil; an "
          "error when the bundle could not be opened")
      .Method("Get", [](Assets& a, const std::string& b, const std::string& n) { return AnyAsset{a.Get(b, n)}; },
          "(bundle, asset) -- the asset of an open bundle, or nil")
      .Method("GetTyped",
              [](Assets& a, const std::string& fullName, const std::string& type) {
                return AnyAsset{a.GetTyped(fullName, Assets::TypeNamed(type))};
              }, "(fullName, type) -- `Get`, but nil for an asset of another class (`type`: \"TextAsset\", ...)")
      .Method("GetTyped",
              [](Assets& a, const std::string& b, const std::string& n, const std::string& type) {
                return AnyAsset{a.GetTyped(b, n, Assets::TypeNamed(type))};
              }, "(bundle, asset, type) -- the same within an open bundle")
      .Method("GetAsync", [](Assets& a, const std::string& fullName) { return Wrap(a.GetAsync(fullName)); },
          "(fullName) -- `Get` over frames: the task gives the asset or nil")
      .Method("GetAsync",
              [](Assets& a, const std::string& fullName, std::function<void(AnyAsset)> onLoaded) {
                a.GetAsync(fullName, [onLoaded](AssetPtr found) { onLoaded(AnyAsset{found}); });
              }, "(fullName, fn) -- calls `fn(asset)` once loaded, only with a found asset")
      .Method("GetAsyncTyped",
              [](Assets& a, const std::string& fullName, const std::string& type) {
                return Wrap(a.GetAsyncTyped(fullName, Assets::TypeNamed(type)));
              }, "(fullName, type) -- `GetTyped` over frames")
      .Method("Contains", &Assets::Contains, "(bundle, asset) -- whether the asset is in the open bundle's cache")
      .Method("CacheAsset",
              [](Assets& a, const std::string& b, const std::string& n, AnyAsset asset) {
                a.CacheAsset(b, n, asset.asset);
              }, "(bundle, asset, a) -- puts an asset into the open bundle's cache")
      .Method("UnloadBundle", &Assets::UnloadBundle,
          "(bundle, all) -- lets go of one reference on the bundle and its dependencies; `all`: destroy the objects "
          "loaded from those that close")
      .Method("UnloadBundleWithoutDependencies", &Assets::UnloadBundleWithoutDependencies,
          "(bundle, all) -- lets go of one reference on the bundle alone")
      .Method("UnloadBundleAsync", &Assets::UnloadBundleAsync,
          "(bundle, all) -- `UnloadBundle` over frames: one dependency per frame, then the bundle")
      .Method("UnloadAllBundles", &Assets::UnloadAllBundles, "(all) -- closes every bundle");

  Engine::Lua::StaticClass(L, "T7Framework.Asset.AssetBundleUtil")
      .Static("ToLow", [](const std::string& text) { return AssetBundleUtil::ToLow(text); },
          "(text) -- lower-cased (remembered per distinct text)")
      .Static("ToPath", &AssetBundleUtil::ToPath,
          "(bundle) -- the file to open: the downloaded copy when there is one, else the packaged one; an error for "
          "a name leading outside the data directories")
      .Static("CalculateCRC32", [](const Engine::Lua::Bytes& bytes) { return AssetBundleUtil::CalculateCRC32(bytes); },
          "(bytes) -- the CRC-32 of the bytes");

  Class<AssetInfo>(L, "T7Framework.Asset.AssetInfo")
      .Constructor<std::string, std::string, std::string>(
          "(path, bundle, asset) -- an asset by its path, bundle and name")
      .Constructor<std::string, std::string>("(bundle, asset) -- the same without a path")
      .Property("assetBundleName", &AssetInfo::assetBundleName, "the bundle holding the asset")
      .Property("name", &AssetInfo::name, "the asset's name in it")
      .Property("path", &AssetInfo::path, "the asset's path, \"\" when made from bundle and name");

  Class<PreloadAtlasPackage>(L, "T7Framework.Asset.PreloadAtlasPackage")
      .Property("Id", [](PreloadAtlasPackage& r) { return r.Id(); }, "`PackageName` nil when absent")
      .Property("PackageName", [](PreloadAtlasPackage& r) { return Text(r.PackageName()); },
          "`PackageName` nil when absent")
      .Method("GetPackageNameBytes", [](PreloadAtlasPackage& r) { return Text(r.PackageName()); },
          "the name's bytes as a string, or nil")
      .Method("GetPackageNameArray", [](PreloadAtlasPackage& r) { return r.GetPackageNameArray(); },
          "the name's bytes as a string, or nil");
  BindTable<PreloadAtlasPackageConfig>(L, "T7Framework.Asset.PreloadAtlasPackageConfig");

  Class<SpriteIdToURL>(L, "T7Framework.Asset.SpriteIdToURL")
      .Property("Id", [](SpriteIdToURL& r) { return r.Id(); }, "`Url` nil when absent")
      .Property("Url", [](SpriteIdToURL& r) { return Text(r.Url()); }, "`Url` nil when absent")
      .Method("GetUrlBytes", [](SpriteIdToURL& r) { return Text(r.Url()); }, "the url's bytes as a string, or nil")
      .Method("GetUrlArray", [](SpriteIdToURL& r) { return r.GetUrlArray(); }, "the url's bytes as a string, or nil");
  BindTable<SpriteIdToURLConfig>(L, "T7Framework.Asset.SpriteIdToURLConfig");
}

const Engine::Lua::AutoBind g_bind("Assets", &BindAssets);

}  // namespace
}  // namespace T7Framework::Asset
