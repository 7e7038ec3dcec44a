#pragma once
// The installed bundle manifest and its comparison with the published one.
//
// The persistent data directory P holds "internal.json", the manifest of the bundles the
// client uses: each entry describes either a downloaded copy P/<relativePath> or, where
// there is none, the copy packaged with the application. Analysis loads it at start
// (creating it from the packaged manifest on the first start, and wiping the downloaded
// bundles when a new client build was installed); CompareLocalAndRemote lists what the
// update host has that differs; the hot update records finished bundles and writes the
// manifest back. The repair check and the audio manifest "audios/version.json" live here
// too.
//
// Every entry the file on disk lists describes the file a loader would open, at any
// moment: a bundle about to be replaced by a download is left out of the file until its
// new copy is in place (BeginReplace), entries whose downloaded copy is deleted (stale
// bundles, failed repair checks) are dropped before the file goes, and the manifest is
// replaced atomically. A process killed at any point therefore leaves a manifest that
// may list less than it could, never something untrue; the next comparison fetches what
// is missing.
//
// What is on the disk may still have changed behind the shell's back (a deleted or cut
// bundle): Analysis checks every entry cheaply (exists, size) and drops those that fail,
// and after a damaged manifest was set aside it checks every digest, since the downloaded
// copies were recorded in the file that was lost.
//
// Frame thread only.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <cstddef>
#include <unordered_set>
#include <vector>

#include "Engine/Core/ProcessState.h"
#include "Engine/Async/Task.h"
#include "T7Framework/Asset/BundleVersion.h"
#include "T7Framework/Utils/Singleton.h"

namespace T7Framework::Asset {

class AssetVersionManager : public Utils::Singleton<AssetVersionManager> {
 public:
  using BundleVersion = Asset::BundleVersion;
  using BundleVersionFile = Asset::BundleVersionFile;
  using RemoteResVersion = Asset::RemoteResVersion;
  using RemoteResVersionList = Asset::RemoteResVersionList;

  static constexpr const char* LS_CLIENT_VERSION = "ClientVersion";
  // Seconds of a HEAD for the published manifest, counted in frame time.
  static constexpr double COMPARE_HEAD_TIME_OUT = 5.0;

  // Bundles that differ from the published manifest, in published order.
  std::vector<BundleVersion> UpdateBundles;

  void Init();
  // Loads the installed manifest and checks it (see the class comment). A manifest that
  // cannot be had at all (no packaged one either) is logged and leaves nothing installed:
  // the comparison then fetches everything, and the launch goes on.
  Engine::Async::Task<void> Analysis();
  // `remoteUrl`: the update location without trailing "/". Transport problems give
  // FileEmpty or ConnectError; a published manifest that does not parse throws, and so
  // does one without a valid signature when GameConfig::ContentPublicKey is set (its
  // signature "internal.json.sig" is fetched from beside it; nothing of a refused
  // manifest is used, stale bundles included).
  Engine::Async::Task<CompareErrorType> CompareLocalAndRemote(std::string remoteUrl);
  // Records one finished download (the first entry of UpdateBundles with that path).
  void UpdateBundleVersion(const std::string& relativePath);
  // Records all of UpdateBundles and writes internal.json; throws when it cannot be
  // written (the old file then stays).
  void RefreshBundleVersionFile();
  bool ContainsBundle(const std::string& bundleName) const;
  // Checks every installed entry against the file a loader would open for it: the
  // downloaded copy when there is one (its size, and with `digests` its MD5), else the
  // packaged copy (on the desktop its size; on phones, where it lies inside the
  // application package, that it exists). A downloaded copy that fails is deleted; an
  // entry whose file is then missing or wrong is dropped and the manifest written, so
  // that the next comparison fetches it. Answers how many entries were dropped. It takes
  // a few milliseconds per frame (checkSecondsPerFrame).
  Engine::Async::Task<std::size_t> CheckInstalled(bool digests);
  Engine::Async::Task<bool> HasInvalidFile();
  Engine::Async::Task<void> AssetRepair();
  // `remoteUrl`: the audio root, ending with "/".
  Engine::Async::Task<bool> ProcAudioCache(std::string remoteUrl);
  Engine::Async::Task<void> AnalysisInternalBundle();
  Engine::Async::Task<void> CopyFileFromStreamingToPersistent(std::string targetPath, std::string packagedPath);

  // The hot update is about to replace these bundles' files: until each one is recorded
  // (UpdateBundleVersion, RefreshBundleVersionFile), internal.json does not list it.
  void BeginReplace(const std::vector<BundleVersion>& bundles);

  // ---- the installed manifest, for the loader, the scripts and tests ----
  const BundleVersion* FindInstalled(std::string_view relativePath) const;
  std::vector<BundleVersion> InstalledBundles() const;  // in manifest order
  std::size_t InstalledCount() const { return mBundleVersionLookup.size(); }

  // Receives the audio root given to ProcAudioCache (the sound agent's remote root).
  static inline std::function<void(const std::string&)> remoteAudioRootSink;
  // While bundles are being replaced, finished ones are written to internal.json at most
  // this often (seconds of real time), so that a killed update keeps what it fetched.
  static inline double persistInterval = 1.0;
  // Real seconds CheckInstalled spends per frame before it waits for the next one.
  static inline double checkSecondsPerFrame = 0.004;

 private:
  friend class Utils::Singleton<AssetVersionManager>;
  AssetVersionManager() = default;

  // Entries in insertion order (a replaced entry keeps its place), found by path through
  // an open-addressing table of entry numbers: a hundred thousand entries are filled and
  // looked up at every start, and a node per entry would cost a cache miss per probe.
  class Lookup {
   public:
    void Clear();
    void Reserve(std::size_t entries);
    const BundleVersion* Find(std::string_view path) const;
    // Slot number of the path, or -1. `hint`: the slot to try first (readers that walk a
    // document in the order the manifest was written find most entries there).
    std::ptrdiff_t Slot(std::string_view path) const;
    std::ptrdiff_t Slot(std::string_view path, std::size_t hint) const;
    // Many entries at once: appended unindexed (lookups do not see them yet), then
    // indexed in one pass that fetches the table ahead of use. A repeated path replaces
    // the earlier entry's values.
    void Append(BundleVersion&& bv) { entries_.push_back(Entry{std::move(bv), true}); }
    void IndexAppended();
    const BundleVersion& At(std::size_t slot) const { return entries_[slot].bv; }
    void Put(const BundleVersion& bv);
    void Put(BundleVersion&& bv);
    bool Erase(std::string_view path);
    std::size_t size() const { return live_; }
    std::size_t slots() const { return entries_.size(); }
    // f(slot, entry) for every live entry, in order.
    template <class F>
    void ForEach(F&& f) const {
      for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].live) f(i, entries_[i].bv);
    }

   private:
    struct Entry {
      BundleVersion bv;
      bool live = true;
    };
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
    static constexpr std::uint32_t kErased = 0xFFFFFFFEu;
    // Eight bytes a cell, so that the table of a large manifest stays in the cache.
    struct Cell {
      std::uint32_t hash = 0;
      std::uint32_t entry = kEmpty;
    };
    // The cell holding the path, or the free cell where it would go.
    std::size_t Probe(std::string_view path, std::uint32_t hash, bool& found) const;
    static std::uint32_t Hash(std::string_view path);
    void Grow(std::size_t cells);

    std::deque<Entry> entries_;
    std::vector<Cell> cells_;
    std::size_t live_ = 0;
    std::size_t used_ = 0;     // cells not empty (erased ones included)
    std::size_t indexed_ = 0;  // entries before this one are in the table
  };

  enum class Authenticity { Accepted, Refused, Unreachable };
  // Checks a fetched published document against its detached signature when a content key
  // is configured (`refusal` then says why one is refused, naming the document); without
  // a key it logs once that content is unauthenticated and accepts.
  Engine::Async::Task<Authenticity> Authenticate(std::string address, std::string content, std::string* refusal);
  bool unauthenticatedLogged_ = false;

  std::string PersistentRoot() const;
  std::string LocalManifestPath() const;
  // Writes internal.json from the lookup, leaving out the bundles being replaced.
  void Persist();
  const BundleVersion* FindUpdate(const std::string& relativePath);

  Lookup mBundleVersionLookup;
  std::unordered_set<std::string> replacing_;
  double lastPersist_ = 0;
  // First index of each path in UpdateBundles, checked before use since the list is
  // public.
  std::unordered_map<std::string, std::size_t> updateIndex_;

  // Back to what a fresh process has; run by Engine::ResetProcessState.
  void ResetState();
  static const Engine::ProcessStateReset processReset_;
};

inline const Engine::ProcessStateReset AssetVersionManager::processReset_{
    "AssetVersionManager", Engine::ResetStage::Services, [] { Instance().ResetState(); }};

}  // namespace T7Framework::Asset
