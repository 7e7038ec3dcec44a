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
      .Static("Init", &Table::Init)
      .Static("IsValid", &Table::IsValid)
      .StaticProperty("Count", [] { return Table::Count(); })
      .Static("TryGetByKey",
              [](std::int32_t key) {
                Row row;
                bool found = Table::TryGetByKey(key, row);
                return std::make_tuple(found, row);
              })
      .Static("TryGetByIndex", [](int index) {
        Row row;
        bool found = Table::TryGetByIndex(index, row);
        return std::make_tuple(found, row);
      });
}

void BindAssets(lua_State* L) {
  using Engine::Lua::Class;
  using Info = Assets::BundleInfo;
  Class<Info>(L, "T7Framework.Asset.BundleInfo")
      .Property("Name", [](Info& i) { return i.Name; })
      .Property("RefCount", [](Info& i) { return i.RefCount; })
      .Property("Bundle", [](Info& i) { return i.Bundle; });

  Class<Assets>(L, "T7Framework.Asset.Assets")
      .StaticProperty("Instance", [] { return &Assets::Instance(); })
      .Method("Init", &Assets::Init)
      .Method("LoadBundle", &Assets::LoadBundle)
      .Method("LoadBundleAsync", &Assets::LoadBundleAsync)
      .Method("LoadBundleWithoutDependencies", &Assets::LoadBundleWithoutDependencies)
      .Method("LoadBundleWithoutDependenciesAsync", &Assets::LoadBundleWithoutDependenciesAsync)
      .Method("GetDependencies", [](Assets& a, const std::string& b) { return a.GetDependencies(b); })
      .Method("Get", [](Assets& a, const std::string& fullName) { return AnyAsset{a.Get(fullName)}; })
      .Method("Get", [](Assets& a, const std::string& b, const std::string& n) { return AnyAsset{a.Get(b, n)}; })
      .Method("GetTyped",
              [](Assets& a, const std::string& fullName, const std::string& type) {
                return AnyAsset{a.GetTyped(fullName, Assets::TypeNamed(type))};
              })
      .Method("GetTyped",
              [](Assets& a, const std::string& b, const std::string& n, const std::string& type) {
                return AnyAsset{a.GetTyped(b, n, Assets::TypeNamed(type))};
              })
      .Method("GetAsync", [](Assets& a, const std::string& fullName) { return Wrap(a.GetAsync(fullName)); })
      .Method("GetAsync",
              [](Assets& a, const std::string& fullName, std::function<void(AnyAsset)> onLoaded) {
                a.GetAsync(fullName, [onLoaded](AssetPtr found) { onLoaded(AnyAsset{found}); });
              })
      .Method("GetAsyncTyped",
              [](Assets& a, const std::string& fullName, const std::string& type) {
                return Wrap(a.GetAsyncTyped(fullName, Assets::TypeNamed(type)));
              })
      .Method("Contains", &Assets::Contains)
      .Method("CacheAsset",
              [](Assets& a, const std::string& b, const std::string& n, AnyAsset asset) {
                a.CacheAsset(b, n, asset.asset);
              })
      .Method("UnloadBundle", &Assets::UnloadBundle)
      .Method("UnloadBundleWithoutDependencies", &Assets::UnloadBundleWithoutDependencies)
      .Method("UnloadBundleAsync", &Assets::UnloadBundleAsync)
      .Method("UnloadAllBundles", &Assets::UnloadAllBundles);

  Engine::Lua::StaticClass(L, "T7Framework.Asset.AssetBundleUtil")
      .Static("ToLow", [](const std::string& text) { return AssetBundleUtil::ToLow(text); })
      .Static("ToPath", &AssetBundleUtil::ToPath)
      .Static("CalculateCRC32", [](const Engine::Lua::Bytes& bytes) { return AssetBundleUtil::CalculateCRC32(bytes); });

  Class<AssetInfo>(L, "T7Framework.Asset.AssetInfo")
      .Constructor<std::string, std::string, std::string>()
      .Constructor<std::string, std::string>()
      .Property("assetBundleName", &AssetInfo::assetBundleName)
      .Property("name", &AssetInfo::name)
      .Property("path", &AssetInfo::path);

  Class<PreloadAtlasPackage>(L, "T7Framework.Asset.PreloadAtlasPackage")
      .Property("Id", [](PreloadAtlasPackage& r) { return r.Id(); })
      .Property("PackageName", [](PreloadAtlasPackage& r) { return Text(r.PackageName()); })
      .Method("GetPackageNameBytes", [](PreloadAtlasPackage& r) { return Text(r.PackageName()); })
      .Method("GetPackageNameArray", [](PreloadAtlasPackage& r) { return r.GetPackageNameArray(); });
  BindTable<PreloadAtlasPackageConfig>(L, "T7Framework.Asset.PreloadAtlasPackageConfig");

  Class<SpriteIdToURL>(L, "T7Framework.Asset.SpriteIdToURL")
      .Property("Id", [](SpriteIdToURL& r) { return r.Id(); })
      .Property("Url", [](SpriteIdToURL& r) { return Text(r.Url()); })
      .Method("GetUrlBytes", [](SpriteIdToURL& r) { return Text(r.Url()); })
      .Method("GetUrlArray", [](SpriteIdToURL& r) { return r.GetUrlArray(); });
  BindTable<SpriteIdToURLConfig>(L, "T7Framework.Asset.SpriteIdToURLConfig");
}

const Engine::Lua::AutoBind g_bind("Assets", &BindAssets);

}  // namespace
}  // namespace T7Framework::Asset
