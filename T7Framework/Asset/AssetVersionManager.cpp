#include "T7Framework/Asset/AssetVersionManager.h"

#include <simdjson.h>

#include <algorithm>
#include <filesystem>
#include <cstdint>
#include <map>
#include <optional>

#include "Engine/Async/Scheduler.h"
#include "Engine/Core/Application.h"
#include "Engine/Core/Time.h"
#include "Engine/Net/Http.h"
#include "Engine/Net/Uri.h"
#include "Engine/Storage/Settings.h"
#include "T7Framework/Asset/Assets.h"
#include "T7Framework/Asset/FileDigest.h"
#include "T7Framework/Network/NetworkHelper.h"
#include "T7Framework/Network/PHP/PHP_ClientConfig.h"
#include "T7Framework/Config/GameConfig.h"
#include "T7Framework/Config/LaunchSteps.h"
#include "T7Framework/Config/SDKTool.h"
#include "T7Framework/Utils/FileIO.h"
#include "T7Framework/Utils/FileUtility.h"
#include "T7Framework/Utils/Log.h"
#include "T7Framework/Utils/ManifestSignature.h"

namespace T7Framework::Asset {

namespace fs = std::filesystem;
using Engine::Async::Task;
using Engine::Net::ErrorKind;
using Engine::Net::HttpRequest;
using Network::NetworkHelper;
using Utils::Log;

namespace {


bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}

void RemoveFile(const fs::path& p) {
  std::error_code ec;
  fs::remove(p, ec);
}

// With room for the parser to work in place. The callers have just seen the file, so
// finding none is an error here as well.
std::string ReadManifest(const fs::path& p) {
  auto text = Utils::ReadWholeFile(p, simdjson::SIMDJSON_PADDING);
  if (!text) throw std::runtime_error("cannot read " + p.string() + ": no such file");
  return std::move(*text);
}

// Sends a HEAD and waits for it; the error text when it failed (or took longer than
// `frameSeconds` of frame time, when that is positive), empty otherwise.
Task<std::string> Head(std::string address, HttpRequest::Ptr& out, double frameSeconds) {
  try {
    out = HttpRequest::Head(address);
    (void)out->Send();
  } catch (const std::exception& e) {
    co_return std::string(e.what());
  }
  HttpRequest::Ptr head = out;
  const double t0 = Engine::Time::time();
  // Named: GCC 12 destroys a braced temporary in a co_await expression twice.
  const Engine::Async::WaitUntil answered{[head, t0, frameSeconds] {
    return head->isDone() || (frameSeconds > 0 && Engine::Time::time() - t0 > frameSeconds);
  }};
  co_await answered;
  if (!head->isDone()) {
    head->Abort();
    co_return std::string("Request timeout");
  }
  if (head->errorKind() != ErrorKind::None) co_return head->error();
  co_return std::string();
}

// The published text behind a HEAD that answered 200; empty for any other status.
Task<std::string> FetchIf200(const HttpRequest::Ptr& head, std::string address) {
  if (head->responseCode() != 200) co_return std::string();
  std::string text = co_await NetworkHelper::Get(address);
  // Room for the parser to work in place.
  text.reserve(text.size() + simdjson::SIMDJSON_PADDING);
  co_return text;
}

std::string RuntimeName() { return EnumName(GameConfig::RuntimeEnvironment); }

// The signature published beside a document: its text, or none when the host says there
// is no such file. A host that cannot be reached leaves `failure` set.
struct PublishedSignature {
  std::optional<std::string> text;
  std::string failure;
};

Task<PublishedSignature> FetchSignature(std::string address) {
  PublishedSignature out;
  HttpRequest::Ptr request;
  Task<HttpRequest::Ptr> sent;
  try {
    request = HttpRequest::Get(address);
    request->SetTimeout(30);
    sent = request->Send();
  } catch (const std::exception& e) {
    out.failure = e.what();
  }
  if (!sent.Valid()) co_return out;
  co_await sent;
  if (request->errorKind() == ErrorKind::None) {
    out.text = request->text();
  } else if (request->errorKind() != ErrorKind::HttpStatus ||
             (request->responseCode() != 404 && request->responseCode() != 410)) {
    out.failure = request->error().empty() ? "request failed" : request->error();
  }
  co_return out;
}

}  // namespace

Task<AssetVersionManager::Authenticity> AssetVersionManager::Authenticate(std::string address, std::string content,
                                                                         std::string* refusal) {
  if (GameConfig::ContentPublicKey.empty()) {
    if (!unauthenticatedLogged_) {
      unauthenticatedLogged_ = true;
      Log::W("{0}", "no content public key is configured: downloaded content is not authenticated");
    }
    co_return Authenticity::Accepted;
  }
  // Tasks are named before they are awaited: GCC 12 mishandles temporaries in co_await
  // expressions.
  Task<PublishedSignature> fetching = FetchSignature(address + Utils::ManifestSignature::kSuffix);
  PublishedSignature published = co_await fetching;
  if (!published.failure.empty()) {
    Log::E("{0}", "the signature of " + address + " cannot be fetched: " + published.failure);
    co_return Authenticity::Unreachable;
  }
  std::optional<std::string_view> signature;
  if (published.text) signature = *published.text;
  const auto check = Utils::ManifestSignature::Verify(GameConfig::ContentPublicKey, content, signature);
  if (check.ok()) co_return Authenticity::Accepted;
  *refusal = "refused " + address + ": " + check.reason + "; nothing of it is installed";
  co_return Authenticity::Refused;
}

// ---- Lookup ----

void AssetVersionManager::Lookup::Clear() {
  entries_.clear();
  cells_.clear();
  live_ = 0;
  used_ = 0;
  indexed_ = 0;
}

void AssetVersionManager::Lookup::Reserve(std::size_t entries) {
  std::size_t want = 16;
  while (want < entries * 2) want *= 2;
  if (want > cells_.size()) Grow(want);
}

std::uint32_t AssetVersionManager::Lookup::Hash(std::string_view path) {
  const std::uint64_t h = std::hash<std::string_view>{}(path);
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

std::size_t AssetVersionManager::Lookup::Probe(std::string_view path, std::uint32_t hash, bool& found) const {
  const std::size_t mask = cells_.size() - 1;
  std::size_t i = hash & mask;
  std::size_t freeCell = SIZE_MAX;
  for (;;) {
    const Cell& c = cells_[i];
    if (c.entry == kEmpty) {
      found = false;
      return freeCell != SIZE_MAX ? freeCell : i;
    }
    if (c.entry == kErased) {
      if (freeCell == SIZE_MAX) freeCell = i;
    } else if (c.hash == hash && entries_[c.entry].bv.relativePath == path) {
      found = true;
      return i;
    }
    i = (i + 1) & mask;
  }
}

void AssetVersionManager::Lookup::Grow(std::size_t cells) {
  std::vector<Cell> old = std::move(cells_);
  cells_.assign(cells, Cell{});
  used_ = 0;
  for (const Cell& c : old) {
    if (c.entry == kEmpty || c.entry == kErased) continue;
    std::size_t i = c.hash & (cells - 1);
    while (cells_[i].entry != kEmpty) i = (i + 1) & (cells - 1);
    cells_[i] = c;
    ++used_;
  }
}

void AssetVersionManager::Lookup::IndexAppended() {
  const std::size_t n = entries_.size();
  if (indexed_ >= n) return;
  Reserve(live_ + (n - indexed_));
  std::vector<std::uint32_t> hashes(n - indexed_);
  for (std::size_t i = indexed_; i < n; ++i) hashes[i - indexed_] = Hash(entries_[i].bv.relativePath);
  const std::size_t mask = cells_.size() - 1;
  constexpr std::size_t kAhead = 16;
  for (std::size_t i = indexed_; i < n; ++i) {
    if (i + kAhead < n) __builtin_prefetch(&cells_[hashes[i + kAhead - indexed_] & mask]);
    const std::uint32_t hash = hashes[i - indexed_];
    bool found = false;
    const std::size_t c = Probe(entries_[i].bv.relativePath, hash, found);
    if (found) {
      // A repeated path: its values go to the earlier entry, which keeps its place.
      BundleVersion& e = entries_[cells_[c].entry].bv;
      BundleVersion& later = entries_[i].bv;
      e.variant = std::move(later.variant);
      e.size = later.size;
      e.crc = later.crc;
      e.md5 = std::move(later.md5);
      entries_[i].live = false;
      continue;
    }
    if (cells_[c].entry == kEmpty) ++used_;
    cells_[c] = Cell{hash, static_cast<std::uint32_t>(i)};
    ++live_;
  }
  indexed_ = n;
}

std::ptrdiff_t AssetVersionManager::Lookup::Slot(std::string_view path, std::size_t hint) const {
  if (hint < indexed_ && entries_[hint].live && entries_[hint].bv.relativePath == path)
    return static_cast<std::ptrdiff_t>(hint);
  return Slot(path);
}

std::ptrdiff_t AssetVersionManager::Lookup::Slot(std::string_view path) const {
  if (cells_.empty()) return -1;
  bool found = false;
  const std::size_t i = Probe(path, Hash(path), found);
  return found ? static_cast<std::ptrdiff_t>(cells_[i].entry) : -1;
}

const BundleVersion* AssetVersionManager::Lookup::Find(std::string_view path) const {
  auto slot = Slot(path);
  return slot < 0 ? nullptr : &entries_[static_cast<std::size_t>(slot)].bv;
}

void AssetVersionManager::Lookup::Put(BundleVersion&& bv) {
  IndexAppended();
  // At most half full, so probes stay short.
  if ((used_ + 1) * 2 > cells_.size()) Grow(std::max<std::size_t>(16, cells_.size() * 2));
  const std::uint32_t hash = Hash(bv.relativePath);
  bool found = false;
  const std::size_t i = Probe(bv.relativePath, hash, found);
  if (found) {
    BundleVersion& e = entries_[cells_[i].entry].bv;
    e.variant = std::move(bv.variant);
    e.size = bv.size;
    e.crc = bv.crc;
    e.md5 = std::move(bv.md5);
    return;
  }
  if (cells_[i].entry == kEmpty) ++used_;
  cells_[i] = Cell{hash, static_cast<std::uint32_t>(entries_.size())};
  entries_.push_back(Entry{std::move(bv), true});
  ++live_;
  indexed_ = entries_.size();
}

void AssetVersionManager::Lookup::Put(const BundleVersion& bv) { Put(bv.Clone()); }

bool AssetVersionManager::Lookup::Erase(std::string_view path) {
  if (cells_.empty()) return false;
  bool found = false;
  const std::size_t i = Probe(path, Hash(path), found);
  if (!found) return false;
  entries_[cells_[i].entry].live = false;
  cells_[i].entry = kErased;
  --live_;
  return true;
}

// ---- AssetVersionManager ----

std::string AssetVersionManager::PersistentRoot() const { return Engine::Application::persistentDataPath(); }
std::string AssetVersionManager::LocalManifestPath() const { return PersistentRoot() + "/internal.json"; }

void AssetVersionManager::Init() { UpdateBundles.clear(); }

Task<void> AssetVersionManager::Analysis() {
  mBundleVersionLookup.Clear();
  co_await AnalysisInternalBundle();
}

Task<void> AssetVersionManager::AnalysisInternalBundle() {
  const std::string local = LocalManifestPath();
  const std::string packaged = Engine::Application::streamingAssetsPath() + "/internal.json";
  const std::string& version = Engine::Application::version();
  // An installed manifest that does not read (cut short, emptied, overwritten) would stop
  // every later boot the same way. It is set aside for diagnosis and the packaged one takes
  // its place; the comparison that follows fetches whatever the install then lacks.
  bool setAside = false;
  if (Exists(local)) {
    std::string fault;
    try {
      ForEachBundleVersionInFile(local, [](BundleVersion&&) {});
    } catch (const std::exception& e) {
      fault = e.what();
    }
    if (!fault.empty()) {
      const std::string aside = local + ".damaged";
      Log::E("{0}", "the installed manifest cannot be read (" + fault + "); it is kept as " + aside +
                        " and the packaged manifest takes its place");
      std::error_code ec;
      fs::rename(local, aside, ec);
      if (ec) RemoveFile(local);
      setAside = true;
    }
  }
  if (!Exists(local)) {
    co_await CopyFileFromStreamingToPersistent(local, packaged);
    Engine::Settings::SetString(LS_CLIENT_VERSION, version);
  } else {
    const std::string stored = Engine::Settings::GetString(LS_CLIENT_VERSION, "");
    if (stored != version) {
      Log::I("{0}", "客户端版本存在差异：" + stored + " != " + version + ", 开始执行删除资源逻辑");
      const fs::path root = PersistentRoot();
      ForEachBundleVersion(ReadManifest(local), local, [&](BundleVersion&& bv) { RemoveFile(root / bv.relativePath); });
      RemoveFile(local);
      co_await CopyFileFromStreamingToPersistent(local, packaged);
      Engine::Settings::SetString(LS_CLIENT_VERSION, version);
    }
  }
  try {
    ForEachBundleVersionInFile(local, [&](BundleVersion&& bv) { mBundleVersionLookup.Append(std::move(bv)); });
  } catch (const std::exception& e) {
    // Not even the packaged manifest: nothing counts as installed, so the comparison
    // fetches everything the update host lists. Stopping here would stop the launch.
    Log::E("{0}", std::string("no installed manifest could be read; every bundle counts as missing: ") + e.what());
    mBundleVersionLookup.Clear();
  }
  mBundleVersionLookup.IndexAppended();
  const std::size_t dropped = co_await CheckInstalled(setAside);
  if (dropped > 0)
    Log::W("{0} installed bundles were missing or damaged; they are fetched again", static_cast<std::int64_t>(dropped));
  // Named: GCC 12 mishandles some temporaries in co_await expressions.
  const Engine::Async::NextFrame frame;
  co_await frame;
}

Task<std::size_t> AssetVersionManager::CheckInstalled(bool digests) {
  const fs::path root = PersistentRoot();
  const fs::path packaged = Engine::Application::streamingAssetsPath();
  const bool insidePackage = Engine::Application::isMobilePlatform();
  // Paths first: the lookup may not change while it is walked across frames.
  std::vector<std::string> paths;
  paths.reserve(mBundleVersionLookup.size());
  mBundleVersionLookup.ForEach([&](std::size_t, const BundleVersion& bv) { paths.push_back(bv.relativePath); });

  std::vector<std::string> bad;
  // Named one by one up to a point: a wiped or replaced folder would otherwise log every entry.
  constexpr std::size_t kNamed = 10;
  std::size_t deleted = 0;
  double sliceStart = Engine::Time::realtimeSinceStartup();
  for (const auto& path : paths) {
    // A hundred thousand entries take a fraction of a second of stat calls: spread over
    // frames so the window stays responsive.
    if (Engine::Time::realtimeSinceStartup() - sliceStart > checkSecondsPerFrame) {
      co_await Engine::Async::NextFrame{};
      sliceStart = Engine::Time::realtimeSinceStartup();
    }
    const BundleVersion* bv = mBundleVersionLookup.Find(path);
    if (!bv) continue;
    const std::int64_t size = bv->size;
    const std::string md5 = bv->md5;
    const fs::path copy = root / path;
    std::error_code ec;
    const auto status = fs::symlink_status(copy, ec);
    if (!ec && fs::exists(status)) {
      bool fine = fs::is_regular_file(status) && static_cast<std::int64_t>(fs::file_size(copy, ec)) == size && !ec;
      if (fine && digests) {
        FileDigest digest(copy, true, false);
        digest.Prefix(FileDigest::kWholeFile);
        digest.Finish();
        while (!digest.Ready()) co_await Engine::Async::NextFrame{};
        const auto checked = digest.result();
        fine = checked.error.empty() && SameMD5(checked.md5, md5);
      }
      if (fine) continue;
      if (++deleted <= kNamed)
        Log::W("{0}", "the installed copy of " + path + " is not what the manifest lists; it is deleted");
      // Only a file or a link goes: a folder in a bundle's place is left for the download
      // to report, rather than removing what may be someone's data.
      if (!fs::is_directory(status)) RemoveFile(copy);
    }
    // Whatever the loader would open now is the packaged copy.
    bool packagedFine = false;
    if (insidePackage) {
      packagedFine = Utils::FileUtility::IsExistInStreamingAssets((packaged / path).string());
    } else {
      std::error_code sizeEc;
      const auto n = fs::file_size(packaged / path, sizeEc);
      packagedFine = !sizeEc && static_cast<std::int64_t>(n) == size;
    }
    if (!packagedFine) bad.push_back(path);
  }
  if (deleted > kNamed)
    Log::W("{0}", "and " + std::to_string(deleted - kNamed) + " more installed copies were deleted");
  if (bad.empty()) co_return 0;
  for (std::size_t i = 0; i < bad.size(); ++i) {
    if (i < kNamed) Log::W("{0}", "installed bundle " + bad[i] + " is missing or damaged; it is fetched again");
    mBundleVersionLookup.Erase(bad[i]);
  }
  if (bad.size() > kNamed)
    Log::W("{0}", "and " + std::to_string(bad.size() - kNamed) + " more installed bundles are missing or damaged");
  try {
    Persist();
  } catch (const std::exception& e) {
    // The entries are gone from memory all the same: this run fetches them.
    Log::W("{0}", std::string("internal.json not updated: ") + e.what());
  }
  co_return bad.size();
}

Task<void> AssetVersionManager::CopyFileFromStreamingToPersistent(std::string targetPath, std::string packagedPath) {
  std::string text;
  std::string failure;
  try {
    auto request = HttpRequest::Get(Engine::Net::ToAbsoluteUri(packagedPath));
    co_await request->Send();
    if (request->errorKind() != ErrorKind::None)
      failure = request->error().empty() ? "request failed" : request->error();
    else
      text = request->text();
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (!failure.empty()) {
    Log::E("{0}", "Can't copy version file from streaming asset path to persistent path!:" + failure);
    co_return;
  }
  Utils::WriteFileAtomically(targetPath, text);
}

Task<CompareErrorType> AssetVersionManager::CompareLocalAndRemote(std::string remoteUrl) {
  if (remoteUrl.empty()) co_return CompareErrorType::ParamError;
  const std::string address = remoteUrl + "/internal.json";

  HttpRequest::Ptr head;
  const std::string failure = co_await Head(address, head, COMPARE_HEAD_TIME_OUT);
  if (!failure.empty()) {
    Log::E("{0}", "获取 [" + address + "] 资源版本文件异常：" + failure);
    // Told apart by what the server answered, never by the message: a transport message
    // names the address, whose port or path may well contain "404".
    const bool notFound = head && head->isDone() && head->errorKind() == ErrorKind::HttpStatus &&
                          head->responseCode() == 404;
    if (notFound) {
      SDKTool::TraceGameStep("-1", -1, LaunchStep::ManifestNotFound, address);
      co_return CompareErrorType::FileEmpty;
    }
    SDKTool::TraceGameStep("-1", -1, LaunchStep::ManifestUnreachable, address);
    co_return CompareErrorType::ConnectError;
  }
  std::string content = co_await FetchIf200(head, address);
  if (content.empty()) co_return CompareErrorType::FileEmpty;
  // Before anything is derived from it: an unauthenticated manifest would otherwise still
  // decide which installed bundles are deleted as stale.
  std::string refusal;
  Task<Authenticity> authenticating = Authenticate(address, content, &refusal);  // named: see Authenticate
  const Authenticity authenticity = co_await authenticating;
  if (authenticity == Authenticity::Unreachable) {
    SDKTool::TraceGameStep("-1", -1, LaunchStep::ManifestUnreachable, address);
    co_return CompareErrorType::ConnectError;
  }
  if (authenticity == Authenticity::Refused)
    throw ManifestError(refusal);

  UpdateBundles.clear();
  updateIndex_.clear();
  std::vector<BundleVersion> updates;
  // Which installed entries the published manifest still lists, by slot.
  std::vector<char> listed(mBundleVersionLookup.slots(), 0);
  std::size_t hint = 0;
  ForEachBundleVersionView(content, address, [&](const BundleVersionView& bv) {
    auto slot = mBundleVersionLookup.Slot(bv.relativePath, hint);
    if (slot >= 0) {
      hint = static_cast<std::size_t>(slot) + 1;
      listed[static_cast<std::size_t>(slot)] = 1;
      if (mBundleVersionLookup.At(static_cast<std::size_t>(slot)).crc == bv.crc) return;
    }
    updates.push_back(bv.ToRecord());
  });
  UpdateBundles = std::move(updates);
  for (std::size_t i = 0; i < UpdateBundles.size(); ++i) updateIndex_.emplace(UpdateBundles[i].relativePath, i);

  // Stale bundles: downloaded copies the update host no longer lists. Their entries go
  // first, so that the manifest never names a file that is gone.
  const fs::path root = PersistentRoot();
  std::vector<std::string> stale;
  mBundleVersionLookup.ForEach([&](std::size_t slot, const BundleVersion& bv) {
    if (!listed[slot] && Exists(root / bv.relativePath)) stale.push_back(bv.relativePath);
  });
  if (!stale.empty()) {
    for (const auto& path : stale) mBundleVersionLookup.Erase(path);
    Persist();
    for (const auto& path : stale) RemoveFile(root / path);
  }
  co_return CompareErrorType::None;
}

const BundleVersion* AssetVersionManager::FindUpdate(const std::string& relativePath) {
  auto it = updateIndex_.find(relativePath);
  if (it != updateIndex_.end() && it->second < UpdateBundles.size() &&
      UpdateBundles[it->second].relativePath == relativePath) {
    return &UpdateBundles[it->second];
  }
  for (const auto& bv : UpdateBundles)
    if (bv.relativePath == relativePath) return &bv;
  return nullptr;
}

void AssetVersionManager::UpdateBundleVersion(const std::string& relativePath) {
  const BundleVersion* bv = FindUpdate(relativePath);
  if (!bv) return;
  mBundleVersionLookup.Put(*bv);
  if (replacing_.erase(relativePath) == 0) return;
  const double now = Engine::Time::realtimeSinceStartup();
  if (now - lastPersist_ < persistInterval) return;
  try {
    Persist();
  } catch (const std::exception& e) {
    // Only progress is lost: the file still lists nothing untrue.
    Log::W("{0}", std::string("internal.json not updated: ") + e.what());
  }
}

void AssetVersionManager::BeginReplace(const std::vector<BundleVersion>& bundles) {
  bool listed = false;
  for (const auto& bv : bundles) {
    replacing_.insert(bv.relativePath);
    listed = listed || mBundleVersionLookup.Find(bv.relativePath) != nullptr;
  }
  if (listed) Persist();
}

void AssetVersionManager::RefreshBundleVersionFile() {
  for (const auto& bv : UpdateBundles) mBundleVersionLookup.Put(bv);
  replacing_.clear();
  Persist();
  Log::I("{0}", "更新本地版本文件结束");
}

void AssetVersionManager::Persist() {
  std::string out(kBundleVersionFileHead);
  out.reserve(mBundleVersionLookup.size() * 160 + 32);
  bool first = true;
  mBundleVersionLookup.ForEach([&](std::size_t, const BundleVersion& bv) {
    if (!replacing_.empty() && replacing_.count(bv.relativePath)) return;
    if (!first) out.push_back(',');
    first = false;
    AppendBundleVersionJson(out, bv);
  });
  out += kBundleVersionFileTail;
  Utils::WriteFileAtomically(LocalManifestPath(), out);
  lastPersist_ = Engine::Time::realtimeSinceStartup();
}

bool AssetVersionManager::ContainsBundle(const std::string& bundleName) const {
  return mBundleVersionLookup.Find(AssetBundleUtil::ToLow(bundleName)) != nullptr;
}

const BundleVersion* AssetVersionManager::FindInstalled(std::string_view relativePath) const {
  return mBundleVersionLookup.Find(relativePath);
}

std::vector<BundleVersion> AssetVersionManager::InstalledBundles() const {
  std::vector<BundleVersion> out;
  out.reserve(mBundleVersionLookup.size());
  mBundleVersionLookup.ForEach([&](std::size_t, const BundleVersion& bv) { out.push_back(bv); });
  return out;
}

Task<bool> AssetVersionManager::HasInvalidFile() {
  using Network::PHP::PHP_ClientConfig;
  const std::string address = PHP_ClientConfig::Get("resUpdateRawUrlRootList") + "/" +
                              PHP_ClientConfig::Get("gameUpdatePath") + "/" + RuntimeName() + "/internal.json";
  HttpRequest::Ptr head;
  std::string failure = co_await Head(address, head, 0);
  std::string content;
  if (failure.empty()) content = co_await FetchIf200(head, address);
  if (!failure.empty()) {
    Log::E("{0}异常:\n{1}", address, failure);
    co_return false;
  }
  if (content.empty()) co_return false;
  // Repair deletes what the published manifest disagrees with: only an authentic one may.
  std::string refusal;
  Task<Authenticity> authenticating = Authenticate(address, content, &refusal);  // named: see Authenticate
  const Authenticity authenticity = co_await authenticating;
  if (authenticity == Authenticity::Refused) Log::E("{0}", refusal);
  if (authenticity != Authenticity::Accepted) co_return false;
  BundleVersionFile published;
  try {
    published = ParseBundleVersionFile(content, address);
  } catch (const ManifestError&) {
    co_return false;
  }

  const fs::path root = PersistentRoot();
  int invalid = 0;
  for (const auto& remote : published.bundleVersions) {
    const fs::path local = root / remote.relativePath;
    if (Exists(local)) {
      FileDigest digest(local, true, false);
      digest.Prefix(FileDigest::kWholeFile);
      digest.Finish();
      while (!digest.Ready()) co_await Engine::Async::NextFrame{};
      const auto checked = digest.result();
      if (!checked.error.empty() || !SameMD5(checked.md5, remote.md5)) {
        // The entry goes with its file, so that the next comparison fetches it again.
        if (mBundleVersionLookup.Erase(remote.relativePath)) Persist();
        RemoveFile(local);
        Log::I("{0}", "文件: " + remote.relativePath + " 的md5:" + checked.md5 + " 与远端md5:" + remote.md5 + " 不同, 删除");
      }
    } else if (const BundleVersion* installed = mBundleVersionLookup.Find(remote.relativePath);
               installed && installed->crc != remote.crc) {
      ++invalid;
      Log::I("{0}", "存在CRC异常文件: " + remote.relativePath);
    }
  }
  co_return invalid > 0;
}

Task<void> AssetVersionManager::AssetRepair() {
  const bool invalid = co_await HasInvalidFile();
  if (invalid) {
    RemoveFile(LocalManifestPath());
    co_return;
  }
  // What the published list could not show (it may not even have been reachable): every
  // installed copy against its own entry, and every entry against a file that exists.
  // Entries that fail are dropped, so the next start fetches them again.
  const std::size_t dropped = co_await CheckInstalled(true);
  if (dropped > 0) Log::I("{0} installed bundles are fetched again at the next start", static_cast<std::int64_t>(dropped));
}

Task<bool> AssetVersionManager::ProcAudioCache(std::string remoteUrl) {
  if (remoteUrl.empty()) co_return false;
  if (remoteAudioRootSink) remoteAudioRootSink(remoteUrl);
  const fs::path audios = fs::path(PersistentRoot()) / "audios";
  const fs::path local = audios / "version.json";
  std::error_code ec;
  fs::create_directories(audios, ec);

  const std::string address = remoteUrl + "version.json";
  HttpRequest::Ptr head;
  const std::string failure = co_await Head(address, head, 0);
  if (!failure.empty()) co_return false;
  std::string text = co_await FetchIf200(head, address);
  const RemoteResVersionList fetched = ParseRemoteResVersionList(text, address);
  std::unordered_map<std::string, std::uint32_t> crcs;
  for (const auto& r : fetched.list) crcs[r.relativePath] = r.crc;

  if (Exists(local)) {
    const RemoteResVersionList cached = ParseRemoteResVersionList(ReadManifest(local), local.string());
    for (const auto& r : cached.list) {
      auto it = crcs.find(r.relativePath);
      if (it != crcs.end() && it->second == r.crc) continue;
      const fs::path file = audios / r.relativePath;
      if (Exists(file)) {
        Log::I("{0}", "文件：" + r.relativePath + " 有更新，删除旧版....");
        RemoveFile(file);
      } else {
        Log::I("{0}", "文件：" + r.relativePath + " 不存在");
      }
    }
  }
  // Replaced in one step: the old list until the new one is complete.
  Utils::WriteFileAtomically(local, text);
  co_return true;
}

void AssetVersionManager::ResetState() {
  UpdateBundles.clear();
  updateIndex_.clear();
  mBundleVersionLookup.Clear();
  replacing_.clear();
  lastPersist_ = 0;
  remoteAudioRootSink = nullptr;
  persistInterval = 1.0;
  unauthenticatedLogged_ = false;
  checkSecondsPerFrame = 0.004;
}

}  // namespace T7Framework::Asset
