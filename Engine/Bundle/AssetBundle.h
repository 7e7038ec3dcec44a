#pragma once
// An asset bundle: a zip archive of named assets, opened from a file or from memory.
//
// Opening reads the archive's directory only; an asset is read and decompressed when it
// is first loaded, and the bundle keeps it, so loading a name twice gives the same object.
// Unload(false) closes the archive and forgets the loaded objects (their holders keep
// them); Unload(true) also destroys them, so every Ref to one reads as null.
//
// Open/OpenAsync throw (or fail their task with) a BundleError that names the file and
// the fault; LoadFromFile/LoadFromFileAsync are the quiet forms that log that error to
// the engine log and answer null. The asynchronous forms complete at the next frame's
// update point. Everything here belongs to the frame thread.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Engine/Async/Task.h"
#include "Engine/Bundle/Asset.h"

namespace Engine::Bundle {

struct Archive;

class AssetBundle : public Object {
 public:
  using Ptr = std::shared_ptr<AssetBundle>;

  static Ptr Open(const std::string& path);
  static Ptr OpenFromMemory(Bytes bytes, const std::string& label = "<memory>");
  static Async::Task<Ptr> OpenAsync(std::string path);

  static Ptr LoadFromFile(const std::string& path);
  static Ptr LoadFromMemory(Bytes bytes, const std::string& label = "<memory>");
  static Async::Task<Ptr> LoadFromFileAsync(std::string path);

  // Every bundle opened and not yet unloaded, oldest first.
  static std::vector<Ptr> GetAllLoadedAssetBundles();
  static void UnloadAllAssetBundles(bool unloadAllObjects);

  explicit AssetBundle(std::unique_ptr<Archive> archive);
  ~AssetBundle() override;
  AssetBundle(const AssetBundle&) = delete;
  AssetBundle& operator=(const AssetBundle&) = delete;

  // The file it was opened from (or the label of a memory bundle).
  const std::string& path() const;
  bool unloaded() const { return archive_ == nullptr; }

  // Entry names in archive order; names are matched exactly first, then without regard
  // to case.
  std::vector<std::string> GetAllAssetNames() const;
  bool Contains(const std::string& name) const;

  // The asset, or null when the bundle has no such entry. A damaged entry, or one its
  // factory refuses, is a BundleError; so is any load after Unload.
  std::shared_ptr<Asset> LoadAsset(const std::string& name);
  template <class T>
  std::shared_ptr<T> LoadAsset(const std::string& name) {
    return std::dynamic_pointer_cast<T>(LoadAsset(name));
  }
  // The same, completed at the next frame's update point.
  Async::Task<std::shared_ptr<Asset>> LoadAssetAsync(std::string name);
  std::vector<std::shared_ptr<Asset>> LoadAllAssets();

  void Unload(bool unloadAllLoadedObjects);

 private:
  static Ptr Register(std::unique_ptr<Archive> archive);
  void CheckOpen() const;

  std::unique_ptr<Archive> archive_;
  std::string path_;
  std::unordered_map<std::string, std::shared_ptr<Asset>> loaded_;
};

}  // namespace Engine::Bundle
