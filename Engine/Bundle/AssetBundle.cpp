/*
 * Opens zip archives as bundles and turns their entries into asset objects on demand. The opening
 * calls build an Archive from a path or a byte buffer, index its names and hand it to Register,
 * which notes the new bundle in a shared list of weak pointers; the LoadFrom forms wrap these and
 * turn a BundleError into a log line and null. LoadAsset goes from name to position to bytes to
 * asset and caches the result in the bundle. Unload drops that cache and the archive, after which
 * lookups and loads throw.
 */
#include "Engine/Bundle/AssetBundle.h"

#include "Engine/Core/ProcessState.h"
#include <zip.h>

#include <filesystem>
#include <optional>

#include "Engine/Async/Scheduler.h"
#include "Engine/Core/Log.h"

namespace Engine::Bundle {

namespace {

std::string ZipErrorText(int code) {
  zip_error_t err;
  zip_error_init_with_code(&err, code);
  // The text belongs to err, so it is copied into a string before zip_error_fini releases it.
  std::string text = zip_error_strerror(&err);
  zip_error_fini(&err);
  return text;
}

// Bundles opened and not unloaded. Weak: a bundle nobody holds any more is gone anyway.
std::vector<std::weak_ptr<AssetBundle>>& Loaded() {
  static std::vector<std::weak_ptr<AssetBundle>> loaded;
  return loaded;
}

}  // namespace

// Owns one zip handle and its name tables. names and indices run in parallel: Find returns a
// position in them, Read takes one, and indices turns it into libzip's own entry number.
struct Archive {
  zip_t* zip = nullptr;
  Bytes memory;  // the buffer a memory archive reads from
  std::string path;
  std::vector<std::string> names;
  std::vector<zip_uint64_t> indices;
  std::unordered_map<std::string, std::size_t> exact;
  std::unordered_map<std::string, std::size_t> folded;

  Archive() = default;
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;
  // This body runs before the members are destroyed, so a memory archive's handle is closed while
  // its buffer still exists.
  ~Archive() {
    if (zip) zip_discard(zip);
  }

  void Index() {
    zip_int64_t n = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
      const char* raw = zip_get_name(zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
      if (!raw) throw BundleError("asset bundle '" + path + "' has an unreadable entry name");
      std::string name = raw;
      if (name.empty() || name.back() == '/') continue;  // folder entries hold nothing
      // Skipped folders make positions lag behind zip indices: with "ui/" at 0 and "ui/a.txt" at
      // 1, names[0] is "ui/a.txt" and indices[0] is 1.
      std::size_t pos = names.size();
      names.push_back(name);
      indices.push_back(static_cast<zip_uint64_t>(i));
      // emplace keeps the first value for a repeated key, so the earlier entry in the archive
      // wins, both for equal names and for names that fold to the same text.
      exact.emplace(name, pos);
      folded.emplace(FoldCase(name), pos);
    }
  }

  // With "A.txt" stored before "a.txt", each is found by its own spelling, while "A.TXT" falls
  // through to the folded table and gives "A.txt".
  std::optional<std::size_t> Find(const std::string& name) const {
    if (auto it = exact.find(name); it != exact.end()) return it->second;
    if (auto it = folded.find(FoldCase(name)); it != folded.end()) return it->second;
    return std::nullopt;
  }

  Bytes Read(std::size_t pos) const {
    const std::string& name = names[pos];
    zip_file_t* file = zip_fopen_index(zip, indices[pos], 0);
    if (!file)
      throw BundleError("asset '" + name + "' in bundle '" + path + "' cannot be read: " + zip_strerror(zip));
    Bytes out;
    char buf[64 * 1024];
    for (;;) {
      zip_int64_t n = zip_fread(file, buf, sizeof buf);
      if (n < 0) {
        // The message belongs to the open entry, so it is copied before zip_fclose releases it.
        std::string why = zip_file_strerror(file);
        zip_fclose(file);
        throw BundleError("asset '" + name + "' in bundle '" + path + "' is damaged: " + why);
      }
      if (n == 0) break;
      out.insert(out.end(), buf, buf + n);
    }
    zip_fclose(file);
    return out;
  }
};

namespace {

std::unique_ptr<Archive> OpenArchiveFile(const std::string& path) {
  std::error_code ec;
  // With ec passed, a failed query does not throw: is_regular_file gives false, so a folder or an
  // unreachable path also ends here.
  if (!std::filesystem::is_regular_file(path, ec))
    throw BundleError("asset bundle file '" + path + "' does not exist");
  if (std::filesystem::file_size(path, ec) == 0) throw BundleError("asset bundle file '" + path + "' is empty");
  auto archive = std::make_unique<Archive>();
  archive->path = path;
  int code = 0;
  archive->zip = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (!archive->zip) throw BundleError("asset bundle '" + path + "' cannot be opened: " + ZipErrorText(code));
  archive->Index();
  return archive;
}

std::unique_ptr<Archive> OpenArchiveMemory(Bytes bytes, const std::string& label) {
  if (bytes.empty()) throw BundleError("asset bundle '" + label + "' is empty");
  auto archive = std::make_unique<Archive>();
  archive->path = label;
  // libzip reads this buffer in place and, with 0 as the free flag below, does not free it. The
  // bytes must therefore be in their final home before the source takes their address, and stay
  // unchanged while the handle is open.
  archive->memory = std::move(bytes);
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(archive->memory.data(), archive->memory.size(), 0, &err);
  if (!src) {
    std::string why = zip_error_strerror(&err);
    zip_error_fini(&err);
    throw BundleError("asset bundle '" + label + "' cannot be opened: " + why);
  }
  archive->zip = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err);
  if (!archive->zip) {
    // A failed open leaves the source with the caller, while a successful one hands it to the zip
    // handle; hence the free on this path alone.
    zip_source_free(src);
    std::string why = zip_error_strerror(&err);
    zip_error_fini(&err);
    throw BundleError("asset bundle '" + label + "' cannot be opened: " + why);
  }
  zip_error_fini(&err);
  archive->Index();
  return archive;
}

}  // namespace

// archive must not be null. archive_ is declared before path_ and so is initialised first, which
// lets path_ read through it; the copied path still serves error messages after Unload.
AssetBundle::AssetBundle(std::unique_ptr<Archive> archive) : archive_(std::move(archive)), path_(archive_->path) {}

// Defined here because destroying archive_ needs the full Archive type, which the header only
// forward-declares.
AssetBundle::~AssetBundle() = default;

AssetBundle::Ptr AssetBundle::Register(std::unique_ptr<Archive> archive) {
  auto bundle = std::make_shared<AssetBundle>(std::move(archive));
  auto& loaded = Loaded();
  // Clearing dead entries at each opening keeps bundles that were released without Unload from
  // piling up in the list.
  std::erase_if(loaded, [](const std::weak_ptr<AssetBundle>& w) { return w.expired(); });
  loaded.push_back(bundle);
  return bundle;
}

AssetBundle::Ptr AssetBundle::Open(const std::string& path) { return Register(OpenArchiveFile(path)); }

AssetBundle::Ptr AssetBundle::OpenFromMemory(Bytes bytes, const std::string& label) {
  return Register(OpenArchiveMemory(std::move(bytes), label));
}

Async::Task<AssetBundle::Ptr> AssetBundle::OpenAsync(std::string path) {
  // Opening reads only the archive's directory (entries are read when loaded), which is
  // small next to a frame's budget, so the open runs at the next update point rather than
  // on a worker thread, and always completes on a known frame.
  co_await Async::NextFrame();
  co_return Open(path);
}

AssetBundle::Ptr AssetBundle::LoadFromFile(const std::string& path) {
  try {
    return Open(path);
  } catch (const BundleError& e) {
    Debug::LogError(e.what());
    return nullptr;
  }
}

AssetBundle::Ptr AssetBundle::LoadFromMemory(Bytes bytes, const std::string& label) {
  try {
    return OpenFromMemory(std::move(bytes), label);
  } catch (const BundleError& e) {
    Debug::LogError(e.what());
    return nullptr;
  }
}

Async::Task<AssetBundle::Ptr> AssetBundle::LoadFromFileAsync(std::string path) {
  auto opening = OpenAsync(std::move(path));
  co_await Async::Finished(opening);
  try {
    co_return opening.Result();
  } catch (const BundleError& e) {
    Debug::LogError(e.what());
  }
  co_return nullptr;
}

std::vector<AssetBundle::Ptr> AssetBundle::GetAllLoadedAssetBundles() {
  std::vector<Ptr> out;
  for (auto& w : Loaded())
    if (auto b = w.lock(); b && !b->unloaded()) out.push_back(b);
  return out;
}

void AssetBundle::UnloadAllAssetBundles(bool unloadAllObjects) {
  // Walks a snapshot of strong pointers, because Unload erases from the list itself.
  for (auto& b : GetAllLoadedAssetBundles()) b->Unload(unloadAllObjects);
  Loaded().clear();
}

const std::string& AssetBundle::path() const { return path_; }

void AssetBundle::CheckOpen() const {
  if (!archive_) throw BundleError("asset bundle '" + path_ + "' was unloaded");
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
  CheckOpen();
  return archive_->names;
}

bool AssetBundle::Contains(const std::string& name) const {
  CheckOpen();
  return archive_->Find(name).has_value();
}

std::shared_ptr<Asset> AssetBundle::LoadAsset(const std::string& name) {
  CheckOpen();
  auto pos = archive_->Find(name);
  if (!pos) return nullptr;
  // The cache key is the stored spelling, not the requested one, so "UI/A.TXT" and "ui/a.txt"
  // share one object when both resolve to the same entry.
  const std::string& stored = archive_->names[*pos];
  if (auto it = loaded_.find(stored); it != loaded_.end()) return it->second;
  // If reading or making the asset throws, nothing is cached and the next call tries again.
  auto asset = AssetTypes::Make(stored, std::make_shared<const Bytes>(archive_->Read(*pos)));
  loaded_.emplace(stored, asset);
  return asset;
}

Async::Task<std::shared_ptr<Asset>> AssetBundle::LoadAssetAsync(std::string name) {
  // Keeps the bundle alive while the task is suspended. It does not keep it open: an Unload before
  // the task resumes makes LoadAsset throw.
  auto self = std::static_pointer_cast<AssetBundle>(shared_from_this());
  co_await Async::NextFrame();
  co_return self->LoadAsset(name);
}

std::vector<std::shared_ptr<Asset>> AssetBundle::LoadAllAssets() {
  CheckOpen();
  std::vector<std::shared_ptr<Asset>> out;
  out.reserve(archive_->names.size());
  // Loads by name, so an entry whose exact name repeats yields the first entry's object again. A
  // BundleError ends the loop, but assets loaded before it stay cached.
  for (std::size_t i = 0; i < archive_->names.size(); ++i) out.push_back(LoadAsset(archive_->names[i]));
  return out;
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
  // A second call does nothing, so Unload(true) after Unload(false) no longer destroys the assets.
  if (!archive_) return;
  if (unloadAllLoadedObjects)
    for (auto& [name, asset] : loaded_) asset->Destroy();
  loaded_.clear();
  archive_.reset();
  auto& loaded = Loaded();
  std::erase_if(loaded, [this](const std::weak_ptr<AssetBundle>& w) {
    auto b = w.lock();
    return !b || b.get() == this;
  });
}

namespace {
const ProcessStateReset g_reset{"AssetBundle", ResetStage::EngineObjects,
                                [] { AssetBundle::UnloadAllAssetBundles(true); }};
}  // namespace

}  // namespace Engine::Bundle
