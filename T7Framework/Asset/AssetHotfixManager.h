#pragma once
// The hot update's download queue: the bundles the manifest comparison found out of date,
// fetched two at a time with progress and speed, recorded one by one in the installed
// manifest, and offered for retry on the next resource host when some failed. Also the
// language table file of the chosen language: whether it is out of date, and its download.
//
// Each bundle is downloaded with its manifest size and MD5 as the expectation, so a file
// that does not match counts as failed and is retried, never recorded. The installed
// manifest stops listing the queued bundles when the pass starts and lists each again as
// its new file lands (AssetVersionManager::BeginReplace).
//
// Frame thread only; the pass and each download are frame-stepped routines.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <queue>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Engine/Core/ProcessState.h"
#include "Engine/Async/Routine.h"
#include "Engine/Async/Task.h"
#include "T7Framework/Asset/BundleVersion.h"
#include "T7Framework/Asset/DownloadTask.h"
#include "T7Framework/Asset/PlayerPrompt.h"
#include "T7Framework/Utils/Singleton.h"

namespace T7Framework::Asset {

class AssetHotfixManager : public Utils::Singleton<AssetHotfixManager> {
 public:
  using ProgressHandler = std::function<void(std::int32_t percent)>;
  using CompleteHandler = std::function<void()>;
  using LanguageProgress = std::function<void(float percent)>;
  using LanguageComplete = std::function<void(bool ok)>;
  static constexpr std::int32_t ONE_MB = 1048576;
  static constexpr float CHECK_SPEED_TIME_INTERVAL = 1.0f;

  std::string CDNUrl;
  std::int64_t TotalSize = 0;
  std::int64_t DownloadedSize = 0;
  // "2 MB/S", "1.5 KB/S": the last speed sample.
  std::string DownloadSpeed() const { return FormatSpeed(mDownloadSpeed); }

  void Add(std::string cdnUrl, const BundleVersion& bv);
  void AddRange(std::string cdnUrl, const std::vector<BundleVersion>& bvs);
  // Sum of `size` over the queued (not yet started) bundles; also kept in TotalSize.
  std::int64_t CalculateTotalSize();
  // Starts the pass; throws std::logic_error while one runs.
  void Start(ProgressHandler onProgress, CompleteHandler onComplete);
  void Reset();
  bool IsRunning() const { return routine_.IsRunning(); }

  bool IsNeedUpdateLanguage(std::string langType);
  Engine::Async::Task<bool> UpdateLanguage(std::string langType, LanguageProgress onProgress,
                                           LanguageComplete onComplete);

  // "zh-CN" -> "zh_cn", "zh-TW" -> "zh_tw", any other type lower-cased.
  static std::string LanguageFileName(const std::string& langType);
  // persistent data directory/languages/<file name>; throws ManifestError for a type
  // that would lead out of that folder.
  static std::string LanguageFilePath(const std::string& langType);
  static std::string FormatSpeed(double bytesPerSecond);

  // Who asks the player whether to retry failed downloads. Without one a pass that ends
  // with failures logs them and stops there: nobody could answer.
  void SetPrompt(std::shared_ptr<IPlayerPrompt> prompt) { prompt_ = std::move(prompt); }

  // ---- state of the pass (read by tests and the scripts) ----
  float mDownloadSpeed = 0;
  // Transfers running (at most two), and finished transfers whose files are being checked.
  std::int32_t currentDownloadCount = 0;
  std::int32_t mPendingChecks = 0;
  std::size_t QueuedCount() const { return mDownLoadTaskList.size(); }
  std::size_t FailedCount() const { return mFailedTasks.size(); }

 private:
  friend class Utils::Singleton<AssetHotfixManager>;
  AssetHotfixManager() = default;

  Engine::Routine Run();
  void OnData(std::int32_t count);
  void OnComplete(DownloadTask& task);
  bool OfferRetry(double megabytes);

  std::deque<DownloadTask::Ptr> mDownLoadTaskList;
  std::unordered_map<DownloadTask*, std::pair<DownloadTask::Ptr, BundleVersion>> mDownloadTaskToBv;
  std::deque<BundleVersion> mFailedTasks;
  // Temporary files of the tasks started and not yet complete: two targets that differ
  // only in their extension share one, and must not append to it at the same time.
  std::unordered_set<std::string> mTempInUse;
  ProgressHandler mOnProgress;
  CompleteHandler mOnComplete;
  double mSpeedCheckTime = 0;
  std::int64_t mCheckSize = 0;
  bool retryChosen_ = false;
  std::shared_ptr<IPlayerPrompt> prompt_;
  Engine::RoutineHandle routine_;

 private:
  // Back to what a fresh process has; run by Engine::ResetProcessState.
  void ResetState();
  static const Engine::ProcessStateReset processReset_;
};

// Defined after the class: the reset reaches members that its own body could not yet see.
inline const Engine::ProcessStateReset AssetHotfixManager::processReset_{
    "AssetHotfixManager", Engine::ResetStage::Services, [] { Instance().ResetState(); }};

}  // namespace T7Framework::Asset
