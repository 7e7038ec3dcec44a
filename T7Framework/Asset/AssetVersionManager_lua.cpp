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
                                      {{"None", CompareErrorType::None, "the comparison ran"},
                                       {"ParamError", CompareErrorType::ParamError, "no update address was given"},
                                       {"FileEmpty", CompareErrorType::FileEmpty,
                                        "the host has no manifest there (404) or sent an empty one"},
                                       {"ConnectError", CompareErrorType::ConnectError,
                                        "the host or the manifest's signature could not be reached"}});

  Engine::Lua::Class<M>(L, "T7Framework.Asset.AssetVersionManager")
      .StaticProperty("Instance", [] { return &M::Instance(); },
          "the one manager of the installed bundle manifest (internal.json in the persistent data folder)")
      .Constant("LS_CLIENT_VERSION", std::string(M::LS_CLIENT_VERSION),
          "the settings key of the client build last started")
      .Property(
          "UpdateBundles", [](M& m) { return m.UpdateBundles; },
          [](M& m, std::vector<BundleVersion> list) { m.UpdateBundles = std::move(list); },
          "the bundles that differ from the published manifest, in published order (filled by "
          "CompareLocalAndRemote)")
      .Method("Init", &M::Init, "empties UpdateBundles")
      .Method("Analysis", &M::Analysis,
          "loads the installed manifest (made from the packaged one on the first start; downloaded bundles wiped "
          "after a new client build) and checks each entry cheaply")
      .Method("AnalysisInternalBundle", &M::AnalysisInternalBundle,
          "Analysis without first forgetting the entries already loaded")
      .Method("CompareLocalAndRemote",
              [](M& m, std::string remoteUrl) {
                Engine::Net::CheckScriptAddress("AssetVersionManager.CompareLocalAndRemote", remoteUrl,
                                                Engine::Net::BareAddress::Network);
                return m.CompareLocalAndRemote(std::move(remoteUrl));
              },
          "(remoteUrl) -- fetches the published manifest of the update location (no trailing \"/\") and fills "
          "UpdateBundles; FileEmpty or ConnectError for transport problems; a manifest that does not parse, or "
          "fails its signature when a content key is set, is an error")
      .Method("UpdateBundleVersion", &M::UpdateBundleVersion, "(relativePath) -- records one finished download")
      .Method("RefreshBundleVersionFile", &M::RefreshBundleVersionFile,
          "records all of UpdateBundles and writes internal.json; an error when it cannot be written (the old file "
          "stays)")
      .Method("ContainsBundle", &M::ContainsBundle,
          "(bundleName) -- whether the installed manifest lists it (name lower-cased)")
      .Method("HasInvalidFile", &M::HasInvalidFile,
          "compares the downloaded copies with the published manifest's MD5s, deleting those that differ; true "
          "when an installed entry's CRC differs")
      .Method("AssetRepair", &M::AssetRepair,
          "HasInvalidFile; when true the installed manifest is removed, otherwise every installed copy is checked "
          "against its entry and failures are dropped (fetched again at the next start)")
      .Method("ProcAudioCache",
              [](M& m, std::string remoteUrl) {
                Engine::Net::CheckScriptAddress("AssetVersionManager.ProcAudioCache", remoteUrl,
                                                Engine::Net::BareAddress::Network);
                return m.ProcAudioCache(std::move(remoteUrl));
              },
          "(remoteUrl) -- the audio manifest \"version.json\" under the audio root (ending with \"/\"); false for "
          "\"\"")
      .Method("CopyFileFromStreamingToPersistent",
              [](M& m, std::string targetPath, std::string packagedPath) {
                constexpr std::string_view what = "AssetVersionManager.CopyFileFromStreamingToPersistent";
                Engine::CheckScriptPath(what, targetPath, Engine::ScriptAccess::Write);
                Engine::Net::CheckScriptAddress(what, packagedPath, Engine::Net::BareAddress::File);
                return m.CopyFileFromStreamingToPersistent(std::move(targetPath), std::move(packagedPath));
              }, "(targetPath, packagedPath) -- copies a packaged file into the persistent data folder")
      .Method("FindInstalled",
              [](M& m, const std::string& path) -> std::optional<BundleVersion> {
                if (const BundleVersion* bv = m.FindInstalled(path)) return *bv;
                return std::nullopt;
              }, "(relativePath) -- a copy of the installed entry, nil when absent")
      .Method("InstalledBundles", &M::InstalledBundles, "the installed entries in manifest order");

  // The records are nested in the manager, as the scripts name them.
  Engine::Lua::Class<BundleVersion>(L, "T7Framework.Asset.AssetVersionManager.BundleVersion")
      .Constructor<>("() -- an empty bundle entry")
      .Property("relativePath", &BundleVersion::relativePath,
          "the bundle's path under the update location (and the persistent data folder)")
      .Property("variant", &BundleVersion::variant, "the manifest's variant text, carried along")
      .Property("size", &BundleVersion::size, "bytes")
      .Property("crc", &BundleVersion::crc, "the published CRC")
      .Property("md5", &BundleVersion::md5, "of the whole file, lower-case hex")
      .Method("Clone", &BundleVersion::Clone, "a copy");
  Engine::Lua::Class<BundleVersionFile>(L, "T7Framework.Asset.AssetVersionManager.BundleVersionFile")
      .Constructor<>("() -- an empty bundle manifest")
      .Property("bundleVersions", &BundleVersionFile::bundleVersions, "its entries, in manifest order");
  Engine::Lua::Class<RemoteResVersion>(L, "T7Framework.Asset.AssetVersionManager.RemoteResVersion")
      .Constructor<>("() -- an empty audio manifest entry")
      .Property("relativePath", &RemoteResVersion::relativePath, "the file's path below the data directory")
      .Property("crc", &RemoteResVersion::crc, "the published CRC");
  Engine::Lua::Class<RemoteResVersionList>(L, "T7Framework.Asset.AssetVersionManager.RemoteResVersionList")
      .Constructor<>("() -- an empty audio manifest")
      .Property("list", &RemoteResVersionList::list, "its entries, in document order");
}

const Engine::Lua::AutoBind g_bind("AssetVersionManager", &BindAssetVersionManager);

}  // namespace
}  // namespace T7Framework::Asset
