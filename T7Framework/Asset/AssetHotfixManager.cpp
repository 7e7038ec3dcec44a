/*
 * Replaces outdated bundles through a queue of download tasks, and swaps in language table files
 * by a separate path. Add queues a task and maps it to its bundle record; Start takes those
 * bundles off the installed manifest and launches Run, which hands out tasks over frames. OnData
 * and OnComplete carry bytes and results back, and Run watches two shared counters to know when a
 * round is over. Failed bundles are queued again once the player agrees. CalculateTotalSize
 * belongs between adding and Start, because progress is measured against TotalSize.
 */
#include "T7Framework/Asset/AssetHotfixManager.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include <fmt/format.h>

#include "Engine/Async/Scheduler.h"
#include "Engine/Core/Application.h"
#include "Engine/Core/Ascii.h"
#include "Engine/Core/Time.h"
#include "Engine/Storage/Settings.h"
#include "T7Framework/Asset/AssetVersionManager.h"
#include "T7Framework/ForScreen/Language.h"
#include "T7Framework/Network/PHP/PHP_ClientConfig.h"
#include "T7Framework/Utils/CoroutineManager.h"
#include "T7Framework/Utils/Log.h"
#include "T7Framework/Utils/RetryBackoff.h"
#include "T7Framework/Utils/SizeText.h"
#include "T7Framework/Config/GameConfig.h"
#include "T7Framework/Config/LaunchSteps.h"
#include "T7Framework/Config/SDKTool.h"

namespace T7Framework::Asset {

namespace fs = std::filesystem;
using ForScreen::Language;
using Network::PHP::PHP_ClientConfig;
using Utils::Log;

namespace {

// The language type is appended as given, so "zh-CN" is stored under
// "LOCAL_CACHE_LANGUAGE_VER_zh-CN". IsNeedUpdateLanguage and UpdateLanguage must build the key
// alike, or a finished download would still look outdated.
constexpr const char* kLanguageVersionKey = "LOCAL_CACHE_LANGUAGE_VER_";

std::string RuntimeName() { return EnumName(GameConfig::RuntimeEnvironment); }

}  // namespace

// The megabyte form starts strictly above ONE_MB: 2097152 gives "2 MB/S", 1536 gives "1.5 KB/S",
// and exactly 1048576 still reads "1024 KB/S".
std::string AssetHotfixManager::FormatSpeed(double bytesPerSecond) {
  if (bytesPerSecond > ONE_MB) return fmt::format("{} MB/S", Utils::RoundHundredths(bytesPerSecond / ONE_MB));
  return fmt::format("{} KB/S", Utils::RoundHundredths(bytesPerSecond / 1024.0));
}

void AssetHotfixManager::Add(std::string cdnUrl, const BundleVersion& bv) {
  CDNUrl = std::move(cdnUrl);
  const std::string remote = CDNUrl + "/" + PHP_ClientConfig::Get("gameUpdatePath") + "/" + RuntimeName() + "/" +
                             bv.relativePath;
  // The relative path comes from a manifest and is about to be joined to the data directory, so it
  // is checked before a task exists for it.
  CheckEntryPath(bv.relativePath, remote);
  const std::string local = Engine::Application::persistentDataPath() + "/" + bv.relativePath;
  auto task = DownloadTask::Create(
      remote, local, [](const DownloadTask::Ptr&, std::int64_t) {},
      [this](const DownloadTask::Ptr&, std::int32_t count) { OnData(count); },
      [this](const DownloadTask::Ptr& t) { OnComplete(*t); });
  task->expected = DownloadTask::Expected{bv.size, bv.md5};
  // Two downloads at a time means two transfers: a finished one's file is checked while
  // the next one runs.
  task->onTransferDone = [this](const DownloadTask::Ptr&) {
    // Moves the task from one counter to the other, which lets Run start another transfer while
    // this file is checked. OnComplete takes it off mPendingChecks, so the counters balance only
    // if this handler has run once before it.
    --currentDownloadCount;
    ++mPendingChecks;
  };
  mDownLoadTaskList.push_back(task);
  // The map's own pointer keeps the task alive after Run takes it off the queue, so the raw
  // address stays a valid key until ClearQueue.
  mDownloadTaskToBv[task.get()] = {task, bv};
}

void AssetHotfixManager::AddRange(std::string cdnUrl, const std::vector<BundleVersion>& bvs) {
  for (const auto& bv : bvs) Add(cdnUrl, bv);
}

// Started tasks have left the queue and no longer count. With 300 and 700 bytes queued the total
// is 1000; once the first has started, a new call would give 700 and shift the percentage.
std::int64_t AssetHotfixManager::CalculateTotalSize() {
  std::int64_t total = 0;
  for (const auto& task : mDownLoadTaskList) {
    auto it = mDownloadTaskToBv.find(task.get());
    if (it != mDownloadTaskToBv.end()) total += it->second.second.size;
  }
  TotalSize = total;
  return total;
}

void AssetHotfixManager::Reset() {
  // The pass waits for every task it started to complete, and a disposed task never
  // does: a reset in the middle of a pass ends the pass here, uncompleted, and says so.
  // From the pass's own completion handler there is nothing left to end.
  if (IsRunning() && !completing_) {
    // Queued, transferring and being checked are separate states, so the sum counts no bundle
    // twice: 5 queued, 2 running and 1 in check make 8. The clamp keeps a negative counter from
    // turning into a huge unsigned number.
    const std::size_t left = mDownLoadTaskList.size() + static_cast<std::size_t>(std::max(0, currentDownloadCount)) +
                             static_cast<std::size_t>(std::max(0, mPendingChecks));
    routine_.Stop();
    Log::E("{0}", fmt::format("The download pass was reset with {} bundles not downloaded; it ends uncompleted", left));
    currentDownloadCount = 0;
    mPendingChecks = 0;
    mOnProgress = nullptr;
    mOnComplete = nullptr;
  }
  ClearQueue();
}

// Disposes started tasks as well as queued ones, since the map still holds both. mFailedTasks is
// left alone because Run calls this between rounds and still needs that list.
void AssetHotfixManager::ClearQueue() {
  DownloadedSize = 0;
  for (auto& [raw, entry] : mDownloadTaskToBv) entry.first->Dispose();
  mDownLoadTaskList.clear();
  mDownloadTaskToBv.clear();
  mTempInUse.clear();
}

void AssetHotfixManager::Start(ProgressHandler onProgress, CompleteHandler onComplete) {
  if (IsRunning()) throw std::logic_error("AssetHotfixManager.Start: a download pass is already running");
  mOnProgress = std::move(onProgress);
  mOnComplete = std::move(onComplete);
  std::vector<BundleVersion> queued;
  for (const auto& task : mDownLoadTaskList) queued.push_back(mDownloadTaskToBv.at(task.get()).second);
  // Done before the routine exists, so the manifest on disk stops naming these bundles before a
  // transfer can replace their files. Retries need no second call: a failed bundle stays marked as
  // being replaced until UpdateBundleVersion records it.
  AssetVersionManager::Instance().BeginReplace(queued);
  routine_ = Utils::CoroutineManager::Instance()->Run(Run());
}

Engine::Routine AssetHotfixManager::Run() {
  // A host that fails every bundle at once must not be asked again at frame rate.
  Utils::RetryBackoff backoff;
  // One turn is one round over the queue. The counters, the speed sample and the failure list
  // start afresh each time, while the backoff lives outside the loop so that its delays carry on
  // from round to round.
  for (;;) {
    currentDownloadCount = 0;
    mPendingChecks = 0;
    mSpeedCheckTime = Engine::Time::realtimeSinceStartup();
    mCheckSize = 0;
    mFailedTasks.clear();
    retryChosen_ = false;

    mTempInUse.clear();

    while (!mDownLoadTaskList.empty()) {
      // At most one task starts per step, and only with fewer than two transfers running, so
      // filling both places takes two steps.
      if (currentDownloadCount <= 1) {
        // The first queued task whose temporary file is free; one sharing it with a task
        // still in flight waits for that task to complete.
        auto next = std::find_if(mDownLoadTaskList.begin(), mDownLoadTaskList.end(), [this](const auto& t) {
          return !mTempInUse.contains(t->mInfo->TempPath());
        });
        if (next != mDownLoadTaskList.end()) {
          // Taken out of the deque before erase invalidates the iterator.
          auto task = std::move(*next);
          mDownLoadTaskList.erase(next);
          // Counted first: a task that cannot even send its HEAD completes inside Start.
          ++currentDownloadCount;
          mTempInUse.insert(task->mInfo->TempPath());
          task->Start();
        }
      }
      co_yield Engine::NextStep{};
    }
    while (currentDownloadCount > 0 || mPendingChecks > 0) co_yield Engine::NextStep{};

    if (mFailedTasks.empty()) {
      // The routine still counts as running while the handler is called. This flag lets Reset,
      // called from that handler, clear the queue without reporting an aborted pass.
      completing_ = true;
      // A destructor lowers the flag, so it also falls when the handler throws.
      struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
      } clear{completing_};
      // Calls a copy, so the function stays alive even if mOnComplete is replaced or cleared
      // during the call.
      if (auto done = mOnComplete) done();
      co_return;
    }

    SDKTool::TraceGameStep("-1", -1, LaunchStep::DownloadRetryOffered);
    std::int64_t failedBytes = 0;
    for (const auto& bv : mFailedTasks) failedBytes += bv.size;
    // Without a prompt the pass ends here and the completion handler is not called; the failures
    // stay readable through FailedCount.
    if (!OfferRetry(Utils::MegabytesForText(failedBytes))) co_return;
    while (!retryChosen_) co_yield Engine::NextStep{};

    SDKTool::TraceGameStep("-1", -1, LaunchStep::DownloadRetryChosen);
    for (const double until = Engine::Time::realtimeSinceStartup() + backoff.Next();
         Engine::Time::realtimeSinceStartup() < until;)
      co_yield Engine::NextStep{};
    std::vector<BundleVersion> retry(mFailedTasks.begin(), mFailedTasks.end());
    ClearQueue();
    // Must be set before GetResCdnURL is asked on the next line, so that the address is chosen
    // anew. The tasks are rebuilt because each one carries its full remote address.
    PHP_ClientConfig::DownloadUrlDirty = true;
    AddRange(PHP_ClientConfig::GetResCdnURL(), retry);
  }
}

bool AssetHotfixManager::OfferRetry(double megabytes) {
  if (!prompt_) {
    Log::E("{0} bundles failed to download and no prompt is installed to offer a retry",
           static_cast<std::int64_t>(mFailedTasks.size()));
    return false;
  }
  PromptRequest request;
  request.title = Language::Get("Common_Title_Tips");
  request.content = Language::Format("Common_Txt_Hotfix", Engine::Args(megabytes));
  request.sizePage = 2;
  request.buttonPage = 0;
  // Only raises a flag that Run polls each step, so the queue is rebuilt inside the routine and
  // not in the prompt's button callback. Until it is pressed the pass keeps waiting and IsRunning
  // stays true.
  request.right = [this] { retryChosen_ = true; };
  request.rightCaption = Language::Get("Common_Btn_Update");
  prompt_->Ask(std::move(request));
  return true;
}

// Samples speed over windows longer than a second: 3145728 bytes in 1.5 s store 2097152, shown as
// "2 MB/S". The strict comparison also rules out dividing by zero. Samples are taken only when
// data arrives, so a stalled transfer leaves the last value standing.
void AssetHotfixManager::OnData(std::int32_t count) {
  DownloadedSize += count;
  const double now = Engine::Time::realtimeSinceStartup();
  const double elapsed = now - mSpeedCheckTime;
  if (elapsed > CHECK_SPEED_TIME_INTERVAL) {
    mDownloadSpeed = static_cast<float>(static_cast<double>(DownloadedSize - mCheckSize) / elapsed);
    mCheckSize = DownloadedSize;
    mSpeedCheckTime = now;
  }
  // Nothing to measure against when the queue had no size: call it complete.
  const double percent = TotalSize > 0 ? std::ceil(static_cast<double>(DownloadedSize) * 100.0 / static_cast<double>(TotalSize))
                                       : 100.0;
  // Rounded up, so 1 byte of 1000 shows 1 and 999 already show 100. Only the completion handler
  // tells that the bundles are in place.
  if (mOnProgress) mOnProgress(static_cast<std::int32_t>(percent));
}

void AssetHotfixManager::OnComplete(DownloadTask& task) {
  --mPendingChecks;
  // Released for failed tasks too, or a queued task sharing the temporary file would never be
  // started.
  if (task.mInfo) mTempInUse.erase(task.mInfo->TempPath());
  auto it = mDownloadTaskToBv.find(&task);
  if (it == mDownloadTaskToBv.end()) return;
  const BundleVersion& bv = it->second.second;
  if (task.error.empty()) {
    AssetVersionManager::Instance().UpdateBundleVersion(bv.relativePath);
  } else {
    Log::W("{0}", task.error);
    // Stored by value, because the map entry behind bv is gone after ClearQueue while the retry
    // still needs the record.
    mFailedTasks.push_back(bv);
  }
}

// ---- language files ----

std::string AssetHotfixManager::LanguageFileName(const std::string& langType) {
  if (langType == "zh-CN") return "zh_cn";
  if (langType == "zh-TW") return "zh_tw";
  // Hyphens survive here, unlike in the two Chinese names: "en-US" becomes "en-us".
  return Engine::Ascii::ToLower(langType);
}

std::string AssetHotfixManager::LanguageFilePath(const std::string& langType) {
  const std::string name = LanguageFileName(langType);
  CheckRelativePath(name, "language type \"" + langType + "\"");
  return Engine::Application::persistentDataPath() + "/languages/" + name;
}

bool AssetHotfixManager::IsNeedUpdateLanguage(std::string langType) {
  if (GameConfig::AssetLoadMode == EnumAssetLoadMode::LocalResources) return false;
  const std::string remote = PHP_ClientConfig::Get("language_res");
  if (remote.empty()) return false;
  if (langType.empty()) langType = Engine::Settings::GetString(Language::LS_KEY_LANGUAGE_TYPE, "");
  const std::string local = Engine::Settings::GetString(kLanguageVersionKey + langType, "");
  Log::I("{0}", "remote language version:" + remote + ", local language version:" + local);
  // The version is compared before the disk is looked at; a matching version still needs its file,
  // since the setting can outlive it.
  if (local != remote) {
    Log::I("{0}", "language version no equal");
    return true;
  }
  const std::string path = LanguageFilePath(langType);
  std::error_code ec;
  // The overload with an error code does not throw; a path that cannot be examined counts as
  // missing and leads to a download.
  if (fs::exists(path, ec)) return false;
  Log::I("{0}", "language file no exist:" + path);
  return true;
}

Engine::Async::Task<bool> AssetHotfixManager::UpdateLanguage(std::string langType, LanguageProgress onProgress,
                                                              LanguageComplete onComplete) {
  const std::string remote = PHP_ClientConfig::Get("language_res");
  // The installed file stays until the new one replaces it, so a failed download leaves
  // the old tables usable.
  const std::string path = LanguageFilePath(langType);
  const std::string tmp = path + "_tmp";
  std::error_code ec;
  // Clears what an interrupted download may have left. Having nothing to remove is normal, so the
  // error code is not looked at.
  fs::remove(tmp, ec);

  const std::string address = PHP_ClientConfig::GetResCdnURL() + "/" + remote + "/" + RuntimeName() + "/languages/" +
                              LanguageFileName(langType);
  Log::I("{0}", "language url: " + address);

  // Shared with the task's handlers, which may run after this routine was cancelled.
  struct State {
    // Starts at 1 so there is a divisor before the length is known. With a length of 400, 100
    // loaded bytes report 25.
    std::int64_t total = 1;
    std::int64_t loaded = 0;
    bool done = false;
    bool ok = false;
  };
  auto state = std::make_shared<State>();
  auto task = DownloadTask::Create(
      address, tmp, [state](const DownloadTask::Ptr&, std::int64_t length) { state->total = length; },
      [state, onProgress](const DownloadTask::Ptr&, std::int32_t count) {
        state->loaded += count;
        // A HEAD without a length gives no measure until the end.
        if (onProgress && state->total > 0)
          onProgress(static_cast<float>(static_cast<double>(state->loaded) * 100.0 / static_cast<double>(state->total)));
      },
      [state, onProgress](const DownloadTask::Ptr& t) {
        state->done = true;
        // Reported after a failure as well; only ok, passed to onComplete and returned by the
        // task, tells success.
        if (onProgress) onProgress(100.0f);
        state->ok = t->error.empty();
      });
  task->Start();
  // Named: GCC 12 destroys a braced temporary in a co_await expression twice.
  const Engine::Async::WaitUntil finished{[state] { return state->done; }};
  co_await finished;
  task->Dispose();

  bool ok = state->ok;
  if (ok) {
    // rename replaces the old file in one step.
    fs::rename(tmp, path, ec);
    if (ec) {
      Log::E("{0}", "cannot move " + tmp + " to " + path + ": " + ec.message());
      ok = false;
    } else {
      // Written only after the rename succeeded. After a failed download or move the old version
      // stays stored, so IsNeedUpdateLanguage keeps comparing against what is really installed.
      Engine::Settings::SetString(kLanguageVersionKey + langType, remote);
    }
  }
  if (onComplete) onComplete(ok);
  co_return ok;
}

// Stops the routine before emptying what it works on, and logs nothing, unlike Reset. The speed
// sample's time and byte mark are left out because Run sets both at the start of a round.
void AssetHotfixManager::ResetState() {
  routine_.Stop();
  ClearQueue();
  mFailedTasks.clear();
  CDNUrl.clear();
  TotalSize = 0;
  mDownloadSpeed = 0;
  currentDownloadCount = 0;
  mPendingChecks = 0;
  mOnProgress = nullptr;
  mOnComplete = nullptr;
  retryChosen_ = false;
  prompt_ = nullptr;
}

}  // namespace T7Framework::Asset
