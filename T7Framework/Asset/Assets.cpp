#include "T7Framework/Asset/Assets.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "Engine/Async/Scheduler.h"
#include "Engine/Core/Application.h"
#include "Engine/Core/Ascii.h"
#include "Engine/Core/Log.h"
#include "T7Framework/Utils/FileUtility.h"
#include "T7Framework/Config/GameConfig.h"

namespace T7Framework::Asset {

namespace fs = std::filesystem;
using Engine::Debug;
using Engine::Bundle::AssetBundle;
using Engine::Bundle::AssetBundleManifest;

namespace {

bool BundleMode() { return GameConfig::AssetLoadMode == EnumAssetLoadMode::AssetBundle; }

bool FileExists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool PackagedOnlyPath(const std::string& path) { return path.rfind("jar:", 0) == 0; }

// Bundle part (lower-cased, memoised) and asset part of a full name.
std::pair<const std::string&, std::string> Split(const std::string& fullName) {
  auto slash = fullName.rfind('/');
  if (slash == std::string::npos || slash == 0)
    throw std::invalid_argument("asset name '" + fullName + "' has no bundle part (expected bundle/asset)");
  return {AssetBundleUtil::ToLow(fullName.substr(0, slash)), fullName.substr(slash + 1)};
}

}  // namespace

// ---- AssetBundleUtil ----

const std::string& AssetBundleUtil::ToLow(const std::string& text) {
  auto it = toLowLookup.find(text);
  if (it != toLowLookup.end()) return it->second;
  return toLowLookup.emplace(text, Engine::Ascii::ToLower(text)).first->second;
}

std::string AssetBundleUtil::ToPath(const std::string& bundleName) {
  if (auto it = fullNameLookup.find(bundleName); it != fullNameLookup.end()) return it->second;
  // Bundle names come from scripts and manifests that arrive with downloaded content.
  fs::path rel(bundleName);
  if (bundleName.empty() || rel.is_absolute() || rel.has_root_name() ||
      std::any_of(rel.begin(), rel.end(), [](const fs::path& part) { return part == ".."; }))
    throw std::invalid_argument("asset bundle name '" + bundleName + "' leads outside the data directories");
  std::string candidate = (fs::path(Engine::Application::persistentDataPath()) / rel).string();
  if (FileExists(candidate)) {
    fullNameLookup.emplace(bundleName, candidate);
    return candidate;
  }
  return (fs::path(Engine::Application::streamingAssetsPath()) / rel).string();
}

std::uint32_t AssetBundleUtil::CalculateCRC32(std::span<const std::uint8_t> bytes) {
  return Utils::FileUtility::CalculateCRC32(bytes);
}

// ---- Assets: opening ----

Assets::TypeFilter Assets::TypeNamed(std::string typeName) {
  return [typeName = std::move(typeName)](const Engine::Bundle::Asset& a) { return typeName == a.TypeName(); };
}

void Assets::Init() {
  if (!BundleMode()) return;
  UnloadBundle("internal", true);
  LoadBundleWithoutDependencies("internal");
  mBundleManifest = Get<AssetBundleManifest>("internal", "AssetBundleManifest");
}

Assets::BundleInfoPtr Assets::Find(const std::string& bundleName) const {
  auto it = mBundleLookup.find(bundleName);
  return it == mBundleLookup.end() ? nullptr : it->second;
}

const Assets::BundleInfoPtr& Assets::Lookup(const std::string& bundleName) const {
  auto it = mBundleLookup.find(bundleName);
  if (it == mBundleLookup.end()) throw MissingBundleError(bundleName);
  return it->second;
}

Assets::BundleInfoPtr Assets::Register(const std::string& name, AssetBundle::Ptr bundle) {
  auto info = std::make_shared<BundleInfo>();
  info->Name = name;
  info->RefCount = 1;
  info->Bundle = std::move(bundle);
  mBundleLookup[name] = info;
  return info;
}

void Assets::LoadBundleWithoutDependencies(const std::string& bundleName) {
  const std::string& name = AssetBundleUtil::ToLow(bundleName);
  if (auto info = Find(name)) {
    ++info->RefCount;
    return;
  }
  try {
    std::string path = AssetBundleUtil::ToPath(name);
    if (!FileExists(path) && !PackagedOnlyPath(path)) {
      Debug::LogError("AssetBundle:[" + name + "] load error: " + path + " it's no exist!");
      return;
    }
    auto bundle = AssetBundle::LoadFromFile(path);
    if (!bundle) {
      Debug::LogError("AssetBundle:[" + name + "] load error: Can't load assetBundle at " + path + "!");
      return;
    }
    Register(name, std::move(bundle));
  } catch (const std::exception& e) {
    Debug::LogError("AssetBundle:[" + name + "] load error: " + e.what());
  }
}

const std::vector<std::string>& Assets::GetDependencies(const std::string& bundleName) {
  if (auto it = mDependenciesLookup.find(bundleName); it != mDependenciesLookup.end()) return it->second;
  std::vector<std::string> deps;
  if (mBundleManifest) deps = mBundleManifest->GetAllDependencies(bundleName.substr(0, bundleName.find('.')));
  return mDependenciesLookup.emplace(bundleName, std::move(deps)).first->second;
}

Assets::BundleInfoPtr Assets::LoadBundle(const std::string& bundleName) {
  const std::string& name = AssetBundleUtil::ToLow(bundleName);
  for (const auto& dep : std::vector<std::string>(GetDependencies(name)))
    if (!dep.empty()) LoadBundleWithoutDependencies(dep);
  LoadBundleWithoutDependencies(name);
  return Lookup(name);
}

Engine::Async::Task<Assets::BundleInfoPtr> Assets::LoadBundleWithoutDependenciesAsync(std::string bundleName) {
  const std::string name = AssetBundleUtil::ToLow(bundleName);
  if (auto info = Find(name)) {
    ++info->RefCount;
    co_return info;
  }
  Engine::Async::Task<AssetBundle::Ptr> opening;
  if (auto it = mOpening.find(name); it != mOpening.end()) {
    opening = it->second;
  } else {
    std::string path;
    try {
      path = AssetBundleUtil::ToPath(name);
    } catch (const std::exception& e) {
      Debug::LogError(name + " load error: " + e.what());
      co_return nullptr;
    }
    if (!FileExists(path) && !PackagedOnlyPath(path)) {
      Debug::LogError(name + " with path:" + path + " load error: no exist or empty");
      co_return nullptr;
    }
    opening = AssetBundle::LoadFromFileAsync(path);
    if (!opening.IsDone()) {
      mOpening.emplace(name, opening);
      opening.Then([this, name] { mOpening.erase(name); });
    }
  }
  co_await Engine::Async::Finished(opening);
  AssetBundle::Ptr bundle = opening.Result();
  if (!bundle) {
    Debug::LogError(name + " load error: no exist or empty");
    co_return nullptr;
  }
  if (auto info = Find(name)) {
    // Another request registered the bundle while this open ran: one open copy is enough.
    if (info->Bundle != bundle) bundle->Unload(false);
    ++info->RefCount;
    co_return info;
  }
  if (bundle->unloaded()) {
    // A request that shared this open has already released it again; open afresh.
    BundleInfoPtr fresh = co_await LoadBundleWithoutDependenciesAsync(name);
    co_return fresh;
  }
  co_return Register(name, std::move(bundle));
}

Engine::Async::Task<Assets::BundleInfoPtr> Assets::LoadBundleAsync(std::string bundleName) {
  const std::string name = AssetBundleUtil::ToLow(bundleName);
  std::vector<Engine::Async::Task<BundleInfoPtr>> deps;
  for (const auto& dep : std::vector<std::string>(GetDependencies(name)))
    if (!dep.empty()) deps.push_back(LoadBundleWithoutDependenciesAsync(dep));
  co_await Engine::Async::WhenAll(std::move(deps));
  BundleInfoPtr info = co_await LoadBundleWithoutDependenciesAsync(name);
  co_return info;
}

// ---- Assets: retrieval ----

AssetPtr Assets::Cached(const std::string& bundleName, const std::string& assetName, bool* present) const {
  if (present) *present = false;
  auto b = mAssetLookup.find(bundleName);
  if (b == mAssetLookup.end()) return nullptr;
  auto a = b->second.find(assetName);
  if (a == b->second.end()) return nullptr;
  if (present) *present = true;
  return a->second;
}

AssetPtr Assets::Get(const std::string& fullName) {
  auto [bundle, asset] = Split(fullName);
  const BundleInfoPtr& info = LoadBundle(bundle);
  if (BundleMode()) mAssetLookup[bundle][asset] = info->Bundle->LoadAsset(asset);
  if (auto found = Cached(bundle, asset)) return found;
  Debug::LogError(bundle + "/" + asset + " not found!");
  return nullptr;
}

AssetPtr Assets::Get(const std::string& bundleName, const std::string& assetName) {
  bool present = false;
  AssetPtr found = Cached(bundleName, assetName, &present);
  if (present) return found;
  auto info = Find(bundleName);
  if (!info) return nullptr;
  found = info->Bundle->LoadAsset(assetName);
  mAssetLookup[bundleName][assetName] = found;
  return found;
}

AssetPtr Assets::GetTyped(const std::string& fullName, const TypeFilter& type) {
  auto [bundle, asset] = Split(fullName);
  LoadBundle(bundle);
  AssetPtr found = Get(bundle, asset);
  if (!found) {
    Debug::LogError("bundleName:" + bundle + ", assetName:" + asset);
    return nullptr;
  }
  return type(*found) ? found : nullptr;
}

AssetPtr Assets::GetTyped(const std::string& bundleName, const std::string& assetName, const TypeFilter& type) {
  AssetPtr found = Get(bundleName, assetName);
  return found && type(*found) ? found : nullptr;
}

Engine::Async::Task<AssetPtr> Assets::GetAsync(std::string fullName) {
  auto [bundleRef, asset] = Split(fullName);
  const std::string bundle = bundleRef;
  if (!Find(bundle)) co_await LoadBundleAsync(bundle);
  if (BundleMode()) {
    auto source = Lookup(bundle)->Bundle;
    AssetPtr loaded = co_await source->LoadAssetAsync(asset);
    mAssetLookup[bundle][asset] = loaded;
  }
  if (auto found = Cached(bundle, asset)) co_return found;
  Debug::LogError(bundle + "/" + asset + " not found!");
  co_return nullptr;
}

void Assets::GetAsync(std::string fullName, std::function<void(AssetPtr)> onLoaded) {
  auto run = [](Assets* self, std::string name, std::function<void(AssetPtr)> cb) -> Engine::Async::Task<void> {
    AssetPtr found = co_await self->GetAsync(std::move(name));
    if (found && cb) cb(found);
  };
  std::string what = "Assets.GetAsync " + fullName;
  Engine::Async::Forget(run(this, std::move(fullName), std::move(onLoaded)), std::move(what));
}

Engine::Async::Task<AssetPtr> Assets::GetAsyncTyped(std::string fullName, TypeFilter type) {
  auto [bundleRef, asset] = Split(fullName);
  const std::string bundle = bundleRef;
  if (!Find(bundle)) co_await LoadBundleAsync(bundle);
  co_return GetTyped(bundle, asset, type);
}

bool Assets::Contains(const std::string& bundleName, const std::string& assetName) const {
  bool present = false;
  Cached(bundleName, assetName, &present);
  return present;
}

void Assets::CacheAsset(const std::string& bundleName, const std::string& assetName, AssetPtr asset) {
  mAssetLookup[bundleName][assetName] = std::move(asset);
}

// ---- Assets: release ----

void Assets::UnloadBundleWithoutDependencies(const std::string& bundleName, bool unloadAll) {
  const std::string& name = AssetBundleUtil::ToLow(bundleName);
  auto it = mBundleLookup.find(name);
  if (it == mBundleLookup.end()) return;
  BundleInfoPtr info = it->second;
  if (--info->RefCount > 0) return;
  mBundleLookup.erase(it);
  mAssetLookup.erase(name);
  info->Bundle->Unload(unloadAll);
}

void Assets::UnloadBundle(const std::string& bundleName, bool unloadAll) {
  const std::string& name = AssetBundleUtil::ToLow(bundleName);
  if (!Find(name)) return;
  for (const auto& dep : std::vector<std::string>(GetDependencies(name))) UnloadBundleWithoutDependencies(dep, unloadAll);
  UnloadBundleWithoutDependencies(name, unloadAll);
}

Engine::Async::Task<void> Assets::UnloadBundleAsync(std::string bundleName, bool unloadAll) {
  const std::string name = AssetBundleUtil::ToLow(bundleName);
  for (const auto& dep : std::vector<std::string>(GetDependencies(name))) {
    UnloadBundleWithoutDependencies(dep, unloadAll);
    co_await Engine::Async::NextFrame();
  }
  UnloadBundleWithoutDependencies(name, unloadAll);
}

void Assets::UnloadAllBundles(bool unloadAll) {
  mAssetLookup.clear();
  for (auto& [name, info] : mBundleLookup) info->Bundle->Unload(unloadAll);
  AssetBundle::UnloadAllAssetBundles(true);
  mBundleLookup.clear();
  mDependenciesLookup.clear();
  mBundleManifest = nullptr;
}

void Assets::ResetState() {
  UnloadAllBundles(true);
  mOpening.clear();
  AssetBundleUtil::toLowLookup.clear();
  AssetBundleUtil::fullNameLookup.clear();
}

}  // namespace T7Framework::Asset
