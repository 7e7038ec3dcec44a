#pragma once
// The asset loader: every asset bundle of the game is opened and closed here.
//
// An asset is addressed by its full name "dir/.../asset": the directory part, lower-cased,
// names the bundle, the last segment the asset inside it ("Lua/core/main.lua.txt" is asset
// main.lua.txt of bundle lua/core). A bundle is opened from the persistent data directory
// when a downloaded copy is there and from the packaged data directory otherwise; its
// dependencies (from the dependency manifest in the bundle "internal") are opened first.
// Each open counts one reference on the bundle and on each dependency; a bundle closes when
// its count falls to zero. Loaded assets are cached per bundle while it is open.
//
// Failures are logged to the engine log; operations that must hand back an open bundle
// (LoadBundle, Get and typed Get by full name, and GetAsync in bundle mode) then throw
// MissingBundleError, the others answer null.
//
// Overlapping asynchronous opens of one bundle share one open: whoever asks while the file
// is being opened waits for that open and takes its own reference when it completes.
//
// Frame thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Engine/Core/ProcessState.h"
#include "Engine/Async/Task.h"
#include "Engine/Bundle/AssetBundle.h"
#include "Engine/Bundle/AssetBundleManifest.h"
#include "T7Framework/Utils/Singleton.h"

namespace T7Framework::Asset {

using AssetPtr = std::shared_ptr<Engine::Bundle::Asset>;

// A bundle that should be open is not (its load failed and was logged).
struct MissingBundleError : std::out_of_range {
  explicit MissingBundleError(const std::string& bundle)
      : std::out_of_range("asset bundle '" + bundle + "' is not loaded: the key was not present in the bundle lookup") {}
};

// Name and path rules, memoised so that the per-asset path does no string work beyond
// splitting the full name.
class AssetBundleUtil {
 public:
  // Lower-case form, computed once per distinct text.
  static const std::string& ToLow(const std::string& text);
  // The file to open for a bundle: the downloaded copy when one exists (remembered from
  // then on), else the packaged one (not remembered, so a later download is found). A name
  // that would lead outside the data directories is refused with std::invalid_argument.
  static std::string ToPath(const std::string& bundleName);
  static std::uint32_t CalculateCRC32(std::span<const std::uint8_t> bytes);

  static inline std::unordered_map<std::string, std::string> toLowLookup;
  static inline std::unordered_map<std::string, std::string> fullNameLookup;
};

// Where an asset lives; a plain record.
struct AssetInfo {
  std::string assetBundleName;
  std::string name;
  std::string path;

  AssetInfo() = default;
  AssetInfo(std::string assetPath, std::string bundleName, std::string assetName)
      : assetBundleName(std::move(bundleName)), name(std::move(assetName)), path(std::move(assetPath)) {}
  AssetInfo(std::string bundleName, std::string assetName)
      : assetBundleName(std::move(bundleName)), name(std::move(assetName)) {}
};

class Assets : public Utils::Singleton<Assets> {
 public:
  struct BundleInfo {
    std::string Name;
    std::int32_t RefCount = 0;
    Engine::Bundle::AssetBundle::Ptr Bundle;
  };
  using BundleInfoPtr = std::shared_ptr<BundleInfo>;
  // Typed retrieval: whether an asset is of the wanted type.
  using TypeFilter = std::function<bool(const Engine::Bundle::Asset&)>;
  template <class T>
  static TypeFilter TypeOf() {
    return [](const Engine::Bundle::Asset& a) { return dynamic_cast<const T*>(&a) != nullptr; };
  }
  // By the asset class name scripts use ("TextAsset", "JsonAsset", ...).
  static TypeFilter TypeNamed(std::string typeName);

  // Opens the dependency manifest (asset-bundle mode only).
  void Init();

  BundleInfoPtr LoadBundle(const std::string& bundleName);
  Engine::Async::Task<BundleInfoPtr> LoadBundleAsync(std::string bundleName);
  void LoadBundleWithoutDependencies(const std::string& bundleName);
  Engine::Async::Task<BundleInfoPtr> LoadBundleWithoutDependenciesAsync(std::string bundleName);
  const std::vector<std::string>& GetDependencies(const std::string& bundleName);

  AssetPtr Get(const std::string& fullName);
  AssetPtr Get(const std::string& bundleName, const std::string& assetName);
  AssetPtr GetTyped(const std::string& fullName, const TypeFilter& type);
  AssetPtr GetTyped(const std::string& bundleName, const std::string& assetName, const TypeFilter& type);
  template <class T>
  std::shared_ptr<T> Get(const std::string& fullName) {
    return std::dynamic_pointer_cast<T>(GetTyped(fullName, TypeOf<T>()));
  }
  template <class T>
  std::shared_ptr<T> Get(const std::string& bundleName, const std::string& assetName) {
    return std::dynamic_pointer_cast<T>(GetTyped(bundleName, assetName, TypeOf<T>()));
  }

  Engine::Async::Task<AssetPtr> GetAsync(std::string fullName);
  // The callback runs only with a found asset.
  void GetAsync(std::string fullName, std::function<void(AssetPtr)> onLoaded);
  Engine::Async::Task<AssetPtr> GetAsyncTyped(std::string fullName, TypeFilter type);
  template <class T>
  Engine::Async::Task<std::shared_ptr<T>> GetAsync(std::string fullName) {
    auto found = co_await GetAsyncTyped(std::move(fullName), TypeOf<T>());
    co_return std::dynamic_pointer_cast<T>(found);
  }

  bool Contains(const std::string& bundleName, const std::string& assetName) const;
  void CacheAsset(const std::string& bundleName, const std::string& assetName, AssetPtr asset);

  void UnloadBundle(const std::string& bundleName, bool unloadAll);
  void UnloadBundleWithoutDependencies(const std::string& bundleName, bool unloadAll);
  Engine::Async::Task<void> UnloadBundleAsync(std::string bundleName, bool unloadAll);
  void UnloadAllBundles(bool unloadAll);

  // Read-only views of the state, for diagnostics and tests.
  const std::shared_ptr<Engine::Bundle::AssetBundleManifest>& bundleManifest() const { return mBundleManifest; }
  const std::unordered_map<std::string, std::vector<std::string>>& dependenciesLookup() const {
    return mDependenciesLookup;
  }
  const std::unordered_map<std::string, BundleInfoPtr>& bundleLookup() const { return mBundleLookup; }
  const std::unordered_map<std::string, std::unordered_map<std::string, AssetPtr>>& assetLookup() const {
    return mAssetLookup;
  }
  // The open bundle's record, or null.
  BundleInfoPtr Find(const std::string& bundleName) const;

 private:
  friend class Utils::Singleton<Assets>;
  Assets() = default;

  const BundleInfoPtr& Lookup(const std::string& bundleName) const;  // throws MissingBundleError
  BundleInfoPtr Register(const std::string& name, Engine::Bundle::AssetBundle::Ptr bundle);
  AssetPtr Cached(const std::string& bundleName, const std::string& assetName, bool* present = nullptr) const;

  std::shared_ptr<Engine::Bundle::AssetBundleManifest> mBundleManifest;
  std::unordered_map<std::string, std::vector<std::string>> mDependenciesLookup;
  std::unordered_map<std::string, BundleInfoPtr> mBundleLookup;
  std::unordered_map<std::string, std::unordered_map<std::string, AssetPtr>> mAssetLookup;
  // Opens in flight, by bundle name: later asynchronous requests wait for these.
  std::unordered_map<std::string, Engine::Async::Task<Engine::Bundle::AssetBundle::Ptr>> mOpening;

 private:
  // Back to what a fresh process has; run by Engine::ResetProcessState.
  void ResetState();
  static const Engine::ProcessStateReset processReset_;
};

// Defined after the class: the reset reaches members that its own body could not yet see.
inline const Engine::ProcessStateReset Assets::processReset_{
    "Assets", Engine::ResetStage::Services, [] { Instance().ResetState(); }};

}  // namespace T7Framework::Asset
