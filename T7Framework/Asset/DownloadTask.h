#pragma once
// One remote file fetched into one local path, resumably: a HEAD for the remote size and
// validator, then a ranged GET appending to a temporary file beside the target, then the
// temporary file renamed over the target.
//
// A transfer runs as a frame-stepped routine on the shared routine runner and ends by
// calling onComplete exactly once, with `error` empty on success. A partial temporary file
// survives a failed or interrupted transfer, and the next transfer of the same target
// resumes from its size. What the resumed GET may append is checked: it carries If-Range
// with the HEAD's validator (ETag, else Last-Modified), a whole body (200) restarts the
// temporary file, a partial body (206) is kept only when its Content-Range starts where
// the temporary file ends, and a 416 is settled by comparing the file with what is
// expected of it.
//
// A task given `expected` (size and MD5, from a manifest) moves its file into place only
// when it matches; a file that differs fails the task, and one that cannot be a prefix of
// the right file any more (too long, or complete but with another MD5) is deleted so the
// next attempt starts clean. The MD5 follows the bytes as they are written (FileDigest:
// a resumed file's earlier part is read once, nothing written is ever read back), and the
// temporary file is flushed to the disk before the rename, so a crash at any moment
// leaves the target either as it was or complete.
//
// Finished tasks can be recycled through a static pool (Create takes from it, Remove puts
// back). Frame thread only.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Engine/Core/ProcessState.h"
#include "Engine/Async/Routine.h"
#include "Engine/Net/Http.h"

namespace T7Framework::Asset {

class FileDigest;

class DownloadInfo {
 public:
  DownloadInfo() = default;
  // The local path is taken only when it is not empty.
  DownloadInfo(std::string remoteUrl, std::string localPath);

  std::string RemoteUrl;
  std::string LocalPath;
  // The target's whole path + ".tmp" ("a/b.bundle" -> "a/b.bundle.tmp"), beside the
  // target; fixed at construction. The resume note lives at TempPath + ".validator".
  const std::string& TempPath() const { return tempPath_; }

  DownloadInfo& SetRemoteUrl(std::string remoteUrl);
  // An empty path is ignored. Neither setter changes TempPath.
  DownloadInfo& SetLocalPath(std::string localPath);

  static std::string TempPathFor(const std::string& localPath);

 private:
  std::string tempPath_;
};

class DownloadTask : public std::enable_shared_from_this<DownloadTask> {
 public:
  using Ptr = std::shared_ptr<DownloadTask>;
  using HeadHandler = std::function<void(const Ptr& task, std::int64_t length)>;
  using DataHandler = std::function<void(const Ptr& task, std::int32_t count)>;
  using CompleteHandler = std::function<void(const Ptr& task)>;

  struct Expected {
    std::int64_t size = 0;
    std::string md5;
  };

  // Real seconds a HEAD may take before the task ends with error "timeout".
  static constexpr double HEAD_TIME_OUT = 5.0;
  // A GET that receives nothing for this many seconds (or cannot connect within it)
  // fails like a dropped connection, so a silent peer cannot hold the download forever.
  static inline double stallSeconds = 30.0;
  // Whether a finished file is flushed to the disk before it is moved into place. With it
  // a power loss leaves the target old or new; without it only a killed or crashed
  // process does (the benchmark measures both).
  static inline bool flushToDisk = true;
  // Whether a task given `expected` checks it. Off only to measure what the check costs
  // (the benchmark); the hot update's guarantees need it on.
  static inline bool checkExpected = true;

  // From the pool when it is not empty, else new; initialised with the record.
  static Ptr Create(DownloadInfo info, HeadHandler onHead = {}, DataHandler onData = {}, CompleteHandler onDone = {});
  static Ptr Create(std::string remoteUrl, std::string localPath, HeadHandler onHead = {}, DataHandler onData = {},
                    CompleteHandler onDone = {});

  DownloadTask();
  ~DownloadTask();
  DownloadTask(const DownloadTask&) = delete;
  DownloadTask& operator=(const DownloadTask&) = delete;

  // Without a record yet: take this one. Otherwise copy the remote address and the
  // non-empty local path into the existing record (its TempPath stays).
  void Init(DownloadInfo info);
  void Init(std::string remoteUrl, std::string localPath);

  // Runs the transfer. Throws std::logic_error without a record or while one runs.
  void Start();
  // Unless already pooled: stops the transfer, clears the record, the expectation and
  // the callbacks, and puts the task into the pool.
  static void Remove(const Ptr& task);
  // The same without pooling.
  void Dispose();

  bool IsRunning() const;

  std::optional<DownloadInfo> mInfo;
  std::int64_t LoadedLength = 0;
  std::string error;
  // Set whenever the task ends (with or without an error); cleared when it starts.
  bool isDone = false;
  HeadHandler onHeadRequest;
  DataHandler onReceiveData;
  CompleteHandler onComplete;
  std::optional<Expected> expected;
  // Called once when the network part has ended (before the file is checked and moved,
  // and before onComplete), however the task ends: a queue may start the next download
  // while this one's file is still being checked.
  CompleteHandler onTransferDone;

  static std::size_t PoolSize();

 private:
  Engine::Routine Run(Ptr self, std::uint64_t generation);
  void Release();

  Engine::Net::HttpRequest::Ptr request_;
  std::unique_ptr<FileDigest> digest_;
  // The running routine holds the task, never the other way round: a handle here would
  // keep a finished routine's frame, and with it the task, alive for good.
  std::uint64_t generation_ = 0;
  bool running_ = false;
  bool pooled_ = false;

  static inline std::deque<Ptr> pool_;
  // A fresh process keeps no finished tasks for reuse; run by Engine::ResetProcessState.
  static const Engine::ProcessStateReset processReset_;
};

inline const Engine::ProcessStateReset DownloadTask::processReset_{
    "DownloadTask", Engine::ResetStage::Services, [] { pool_.clear(); }};

}  // namespace T7Framework::Asset
