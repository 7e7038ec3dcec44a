// T7Framework.Asset.AssetVersionManager, its records and CompareErrorType as the scripts
// see them. Awaitable operations return script tasks; records cross as copies. The
// addresses and the target a script gives are checked as in Engine/Core/ScriptPaths.h.
#include "Engine/Core/ScriptPaths.h"
#include "Engine/Lua/Class.h"
#include "Engine/Lua/Tasks.h"
#include "Engine/Net/ScriptAddress.h"
#include "T7Framework/Asset/AssetVersionManager.h"

namespace T7Framework::Asset {
namespace {

void BindAssetVersionManager(lua_State* L) {
  using M = AssetVersionManager;
  Engine::Lua::Enum<CompareErrorType>(L, "T7Framework.Asset.CompareErrorType",
                                      {{"None", CompareErrorType::None},
                                       {"ParamError", CompareErrorType::ParamError},
                                       {"FileEmpty", CompareErrorType::FileEmpty},
                                       {"ConnectError", CompareErrorType::ConnectError}});

  Engine::Lua::Class<M>(L, "T7Framework.Asset.AssetVersionManager")
      .StaticProperty("Instance", [] { return &M::Instance(); })
      .Constant("LS_CLIENT_VERSION", std::string(M::LS_CLIENT_VERSION))
      .Property(
          "UpdateBundles", [](M& m) { return m.UpdateBundles; },
          [](M& m, std::vector<BundleVersion> list) { m.UpdateBundles = std::move(list); })
      .Method("Init", &M::Init)
      .Method("Analysis", &M::Analysis)
      .Method("AnalysisInternalBundle", &M::AnalysisInternalBundle)
      .Method("CompareLocalAndRemote",
              [](M& m, std::string remoteUrl) {
                Engine::Net::CheckScriptAddress("AssetVersionManager.CompareLocalAndRemote", remoteUrl,
                                                Engine::Net::BareAddress::Network);
                return m.CompareLocalAndRemote(std::move(remoteUrl));
              })
      .Method("UpdateBundleVersion", &M::UpdateBundleVersion)
      .Method("RefreshBundleVersionFile", &M::RefreshBundleVersionFile)
      .Method("ContainsBundle", &M::ContainsBundle)
      .Method("HasInvalidFile", &M::HasInvalidFile)
      .Method("AssetRepair", &M::AssetRepair)
      .Method("ProcAudioCache",
              [](M& m, std::string remoteUrl) {
                Engine::Net::CheckScriptAddress("AssetVersionManager.ProcAudioCache", remoteUrl,
                                                Engine::Net::BareAddress::Network);
                return m.ProcAudioCache(std::move(remoteUrl));
              })
      .Method("CopyFileFromStreamingToPersistent",
              [](M& m, std::string targetPath, std::string packagedPath) {
                constexpr std::string_view what = "AssetVersionManager.CopyFileFromStreamingToPersistent";
                Engine::CheckScriptPath(what, targetPath, Engine::ScriptAccess::Write);
                Engine::Net::CheckScriptAddress(what, packagedPath, Engine::Net::BareAddress::File);
                return m.CopyFileFromStreamingToPersistent(std::move(targetPath), std::move(packagedPath));
              })
      .Method("FindInstalled",
              [](M& m, const std::string& path) -> std::optional<BundleVersion> {
                if (const BundleVersion* bv = m.FindInstalled(path)) return *bv;
                return std::nullopt;
              })
      .Method("InstalledBundles", &M::InstalledBundles);

  // The records are nested in the manager, as the scripts name them.
  Engine::Lua::Class<BundleVersion>(L, "T7Framework.Asset.AssetVersionManager.BundleVersion")
      .Constructor<>()
      .Property("relativePath", &BundleVersion::relativePath)
      .Property("variant", &BundleVersion::variant)
      .Property("size", &BundleVersion::size)
      .Property("crc", &BundleVersion::crc)
      .Property("md5", &BundleVersion::md5)
      .Method("Clone", &BundleVersion::Clone);
  Engine::Lua::Class<BundleVersionFile>(L, "T7Framework.Asset.AssetVersionManager.BundleVersionFile")
      .Constructor<>()
      .Property("bundleVersions", &BundleVersionFile::bundleVersions);
  Engine::Lua::Class<RemoteResVersion>(L, "T7Framework.Asset.AssetVersionManager.RemoteResVersion")
      .Constructor<>()
      .Property("relativePath", &RemoteResVersion::relativePath)
      .Property("crc", &RemoteResVersion::crc);
  Engine::Lua::Class<RemoteResVersionList>(L, "T7Framework.Asset.AssetVersionManager.RemoteResVersionList")
      .Constructor<>()
      .Property("list", &RemoteResVersionList::list);
}

const Engine::Lua::AutoBind g_bind("AssetVersionManager", &BindAssetVersionManager);

}  // namespace
}  // namespace T7Framework::Asset
