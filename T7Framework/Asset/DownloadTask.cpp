#include "T7Framework/Asset/DownloadTask.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <stdexcept>

#include "Engine/Core/Log.h"
#include "Engine/Core/Time.h"
#include "T7Framework/Asset/BundleVersion.h"
#include "T7Framework/Asset/FileDigest.h"
#include "T7Framework/Utils/CoroutineManager.h"
#include "T7Framework/Utils/Log.h"

namespace T7Framework::Asset {

namespace fs = std::filesystem;
using Engine::Net::ErrorKind;
using Engine::Net::HttpRequest;

namespace {

std::optional<std::int64_t> ParseInt(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// First byte of a "bytes FIRST-LAST/TOTAL" range.
std::optional<std::int64_t> ContentRangeStart(const std::optional<std::string>& header) {
  if (!header) return std::nullopt;
  std::string_view h = *header;
  if (!h.starts_with("bytes ")) return std::nullopt;
  h.remove_prefix(6);
  auto dash = h.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  return ParseInt(h.substr(0, dash));
}

// What If-Range may carry: a strong ETag (a weak one never matches there), else the date.
std::string Validator(const HttpRequest& head) {
  if (auto etag = head.GetResponseHeader("ETag"); etag && !etag->empty() && !etag->starts_with("W/")) return *etag;
  if (auto date = head.GetResponseHeader("Last-Modified")) return *date;
  return {};
}

std::int64_t FileSizeOrZero(const fs::path& p) {
  std::error_code ec;
  auto n = fs::file_size(p, ec);  // one stat; fails for anything but a regular file
  return ec ? 0 : static_cast<std::int64_t>(n);
}

fs::path ValidatorPathFor(const fs::path& tmp) { return tmp.string() + std::string(kResumeNoteSuffix); }

std::string ReadSmallFile(const fs::path& p) {
  std::string out;
  if (std::FILE* f = std::fopen(p.c_str(), "rb")) {
    char buf[512];
    std::size_t n = std::fread(buf, 1, sizeof buf, f);
    out.assign(buf, n);
    std::fclose(f);
  }
  return out;
}

// Best effort: without the note a later resume is only checked by size and MD5.
void WriteSmallFile(const fs::path& p, const std::string& text) {
  std::error_code ec;
  if (text.empty()) {
    fs::remove(p, ec);
    return;
  }
  if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
  if (std::FILE* f = std::fopen(p.c_str(), "wb")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
}

std::int32_t ClampCount(std::int64_t n) {
  return static_cast<std::int32_t>(std::min<std::int64_t>(n, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// ---- DownloadInfo ----

DownloadInfo::DownloadInfo(std::string remoteUrl, std::string localPath) : RemoteUrl(std::move(remoteUrl)) {
  if (!localPath.empty()) LocalPath = std::move(localPath);
  tempPath_ = TempPathFor(LocalPath);
}

DownloadInfo& DownloadInfo::SetRemoteUrl(std::string remoteUrl) {
  RemoteUrl = std::move(remoteUrl);
  return *this;
}

DownloadInfo& DownloadInfo::SetLocalPath(std::string localPath) {
  if (!localPath.empty()) LocalPath = std::move(localPath);
  return *this;
}

std::string DownloadInfo::TempPathFor(const std::string& localPath) {
  if (localPath.empty()) return {};
  // The whole name is kept, so no two targets share a temporary file; manifests may not
  // name an entry (or a folder) with the suffix, so no entry is another's temporary file.
  return localPath + std::string(kTempSuffix);
}

// ---- DownloadTask ----

DownloadTask::Ptr DownloadTask::Create(DownloadInfo info, HeadHandler onHead, DataHandler onData, CompleteHandler onDone) {
  Ptr task;
  if (!pool_.empty()) {
    task = std::move(pool_.front());
    pool_.pop_front();
    task->pooled_ = false;
  } else {
    task = std::make_shared<DownloadTask>();
  }
  task->Init(std::move(info));
  task->onHeadRequest = std::move(onHead);
  task->onReceiveData = std::move(onData);
  task->onComplete = std::move(onDone);
  return task;
}

DownloadTask::Ptr DownloadTask::Create(std::string remoteUrl, std::string localPath, HeadHandler onHead, DataHandler onData,
                                       CompleteHandler onDone) {
  return Create(DownloadInfo(std::move(remoteUrl), std::move(localPath)), std::move(onHead), std::move(onData),
                std::move(onDone));
}

DownloadTask::DownloadTask() = default;
DownloadTask::~DownloadTask() = default;

void DownloadTask::Init(DownloadInfo info) {
  if (!mInfo) {
    mInfo = std::move(info);
    return;
  }
  mInfo->SetRemoteUrl(std::move(info.RemoteUrl));
  mInfo->SetLocalPath(std::move(info.LocalPath));
}

void DownloadTask::Init(std::string remoteUrl, std::string localPath) {
  Init(DownloadInfo(std::move(remoteUrl), std::move(localPath)));
}

void DownloadTask::Start() {
  if (!mInfo) throw std::logic_error("DownloadTask.Start: the task has no download record");
  if (mInfo->LocalPath.empty() || mInfo->TempPath().empty())
    throw std::logic_error("DownloadTask.Start: the download of " + mInfo->RemoteUrl + " has no local path");
  if (IsRunning()) throw std::logic_error("DownloadTask.Start: the download of " + mInfo->RemoteUrl + " is already running");
  ++generation_;
  running_ = true;
  Utils::CoroutineManager::Instance()->Run(Run(shared_from_this(), generation_));
}

bool DownloadTask::IsRunning() const { return running_; }

void DownloadTask::Release() {
  if (request_) {
    request_->Abort();
    request_.reset();
  }
  digest_.reset();
}

void DownloadTask::Dispose() {
  // The routine sees the new generation when it next runs and ends there.
  ++generation_;
  running_ = false;
  Release();
  mInfo.reset();
  expected.reset();
  onHeadRequest = nullptr;
  onReceiveData = nullptr;
  onComplete = nullptr;
  onTransferDone = nullptr;
}

void DownloadTask::Remove(const Ptr& task) {
  if (!task || task->pooled_) return;
  task->Dispose();
  task->pooled_ = true;
  pool_.push_back(task);
}

std::size_t DownloadTask::PoolSize() { return pool_.size(); }

Engine::Routine DownloadTask::Run(Ptr self, std::uint64_t generation) {
  // The transfer works on its own copy: Init during the run changes only the next one.
  const DownloadInfo info = *mInfo;
  const std::string& url = info.RemoteUrl;
  const fs::path tmp = info.TempPath();
  const std::optional<Expected> want = checkExpected ? expected : std::nullopt;
  auto alive = [&] { return generation == generation_; };
  bool transferEnded = false;
  auto transferDone = [&] {
    if (transferEnded) return;
    transferEnded = true;
    if (auto done = onTransferDone) {
      try {
        done(self);
      } catch (const std::exception& e) {
        Engine::Debug::LogException(e);
      }
    }
  };
  auto end = [&](std::string why) {
    error = std::move(why);
    Release();
    isDone = true;
    running_ = false;
    transferDone();
    if (!alive()) return;  // the transfer handler disposed or recycled the task
    if (auto done = onComplete) {
      try {
        done(self);
      } catch (const std::exception& e) {
        Engine::Debug::LogException(e);
      }
    }
  };
  // A handler that throws ends the transfer; false when the task must stop here (it
  // failed, or the handler disposed or recycled it).
  auto notify = [&](auto&& call) {
    try {
      call();
    } catch (const std::exception& e) {
      if (alive()) end(url + " download error: " + e.what());
      return false;
    }
    return alive();
  };

  LoadedLength = 0;
  error.clear();
  isDone = false;
  const double t0 = Engine::Time::realtimeSinceStartup();

  try {
    request_ = HttpRequest::Head(url);
    request_->SetMaxRedirects(3);
    (void)request_->Send();
  } catch (const std::exception& e) {
    end(url + " Head error: " + e.what());
    co_return;
  }
  while (!request_->isDone()) {
    if (Engine::Time::realtimeSinceStartup() - t0 > HEAD_TIME_OUT) {
      end("timeout");
      co_return;
    }
    co_yield Engine::NextStep{};
    if (!alive()) co_return;
  }
  if (request_->errorKind() != ErrorKind::None) {
    end(url + " Head error: " + request_->error());
    co_return;
  }
  std::int64_t remoteSize = 0;
  if (auto header = request_->GetResponseHeader("Content-Length"))
    if (auto n = ParseInt(*header); n && *n >= 0) remoteSize = *n;
  const std::string validator = Validator(*request_);
  request_.reset();
  // A body announced longer than its entry can never be right: nothing of it is fetched.
  if (want && remoteSize > want->size) {
    end(url + " download error: the server announces " + std::to_string(remoteSize) + " bytes for an entry of " +
        std::to_string(want->size));
    co_return;
  }
  if (!notify([&] {
        if (onHeadRequest) onHeadRequest(self, remoteSize);
      }))
    co_return;

  // The validator under which the temporary file's bytes were fetched lives beside it: a
  // file published anew since then must not be continued with the new version's bytes.
  const fs::path mark = ValidatorPathFor(tmp);
  auto dropTemp = [&] {
    std::error_code ec;
    fs::remove(tmp, ec);
    fs::remove(mark, ec);
  };
  std::int64_t existing = FileSizeOrZero(tmp);
  if (remoteSize < existing) {
    Utils::Log::W("{0}", info.TempPath() + " 大小超过了远端文件, 直接删除重新下载");
    dropTemp();
    existing = 0;
  } else if (existing > 0) {
    const std::string earlier = ReadSmallFile(mark);
    if (!earlier.empty() && earlier != validator) {
      Utils::Log::W("{0}", info.TempPath() + " holds part of an earlier version of " + url + "; downloading it again");
      dropTemp();
      existing = 0;
    }
  }
  // A file that starts from nothing gets its note once its bytes are still arriving on a
  // later frame: a body that lands whole within one frame (most small files) leaves
  // nothing to resume and needs none. A note that comes too late is only the best effort
  // it always was: size and MD5 still decide.
  bool marked = existing > 0;
  if (marked) WriteSmallFile(mark, validator);

  try {
    request_ = HttpRequest::Get(url);
    request_->SetMaxRedirects(3)
        .SetRangeFrom(existing, validator)
        .DownloadToFile(tmp, true)
        .SetConnectTimeout(stallSeconds)
        .SetLowSpeedLimit(1, stallSeconds);
    // The digest follows the bytes as they land in the file. It starts with the first of
    // them, when the answer's status tells whether they continue the temporary file (206:
    // what it held is hashed first) or restart it (200). An answer from the wrong offset
    // is refused below, and its digest with it.
    if (want || flushToDisk)
      request_->OnFileData([weak = weak_from_this(), generation, existing, tmp, hash = want.has_value()](
                               const char* data, std::size_t size) {
        auto task = weak.lock();
        if (!task || generation != task->generation_ || !task->request_) return;
        auto& digest = task->digest_;
        if (!digest) {
          digest = std::make_unique<FileDigest>(tmp, hash, flushToDisk);
          if (task->request_->responseCode() == 206) digest->Prefix(existing);
        }
        digest->Append(data, size);
      });
    (void)request_->Send();
  } catch (const std::exception& e) {
    end(url + " download error: " + e.what());
    co_return;
  }

  // Whether the answer may stay in the temporary file: a partial body must continue it
  // exactly where it ends. Empty when it may (or when no answer has arrived yet).
  bool settled = false;
  auto settle = [&]() -> std::string {
    const long code = request_->responseCode();
    if (code == 206) {
      auto start = ContentRangeStart(request_->GetResponseHeader("Content-Range"));
      if (!start || *start != existing)
        return "the server answered with the range \"" + request_->GetResponseHeader("Content-Range").value_or("") +
               "\" to a request from byte " + std::to_string(existing);
      settled = true;
    } else if (code == 200 || code >= 400) {
      settled = true;  // a whole body restarts the file; an error body never reaches it
    }
    return {};
  };
  auto refuseRange = [&](const std::string& why) {
    request_->Abort();  // closes the file before it is cut back
    std::error_code ec;
    fs::resize_file(tmp, static_cast<std::uintmax_t>(existing), ec);
    end(url + " download error: " + why);
  };
  // A body that runs past the listed size is cut off the moment it does, whatever the HEAD
  // said: a hostile server must not fill the disk before the size check.
  auto overran = [&] {
    if (!want || !settled) return false;
    const long code = request_->responseCode();
    if (code != 200 && code != 206) return false;
    const std::int64_t inFile = (code == 206 ? existing : 0) + request_->downloadedBytes();
    if (inFile <= want->size) return false;
    request_->Abort();  // closes the file before it is removed
    dropTemp();
    end(url + " download error: the body runs past the " + std::to_string(want->size) + " bytes listed for it");
    return true;
  };
  auto report = [&] {
    // An error page is not part of the file and does not count as progress.
    const long code = request_->responseCode();
    const std::int64_t received = code == 200 || code == 206 ? request_->downloadedBytes() : LoadedLength;
    const std::int32_t count = ClampCount(received - LoadedLength);
    LoadedLength = received;
    return notify([&] {
      if (onReceiveData) onReceiveData(self, count);
    });
  };
  while (!request_->isDone()) {
    if (!marked && request_->downloadedBytes() > 0) {
      marked = true;
      WriteSmallFile(mark, validator);
    }
    if (!settled) {
      if (auto why = settle(); !why.empty()) {
        refuseRange(why);
        co_return;
      }
    }
    if (overran()) co_return;
    if (!report()) co_return;
    co_yield Engine::NextStep{};
    if (!alive()) co_return;
  }
  if (!settled) {
    if (auto why = settle(); !why.empty()) {
      refuseRange(why);
      co_return;
    }
  }
  if (overran()) co_return;
  // The last frame's bytes, so that the counts add up to what arrived.
  if (request_->downloadedBytes() != LoadedLength && !report()) co_return;

  const long code = request_->responseCode();
  const ErrorKind kind = request_->errorKind();
  const std::string requestError = request_->error();
  const std::optional<std::int64_t> written = request_->fileSize();
  request_.reset();
  transferDone();
  if (!alive()) co_return;
  std::error_code ec;
  // 416: the temporary file already reaches the end of the remote file, or is longer. It
  // counts only if it is exactly what is expected.
  const bool pastTheEnd = kind == ErrorKind::HttpStatus && code == 416;
  if (pastTheEnd && !want) {
    dropTemp();
    end(url + " download error: " + requestError);
    co_return;
  }
  if (kind != ErrorKind::None && !pastTheEnd) {
    end(url + " download error: " + requestError);
    co_return;
  }
  if (pastTheEnd && !fs::exists(tmp, ec)) {
    // Nothing to resume from: an empty remote file answers every range with 416.
    if (std::FILE* f = std::fopen(tmp.c_str(), "wb")) std::fclose(f);
  }

  if (want) {
    const std::int64_t size = written && !pastTheEnd ? *written : FileSizeOrZero(tmp);
    if (size != want->size) {
      // A shorter file may still be the start of the right one and is kept for the next
      // attempt to resume; anything else can only be wrong.
      if (size > want->size || pastTheEnd) dropTemp();
      end(url + " download error: the file has " + std::to_string(size) + " bytes, the manifest lists " +
          std::to_string(want->size));
      co_return;
    }
  }
  FileDigest::Result checked;
  if (want || flushToDisk) {
    if (!digest_) {
      // No body arrived (an empty file, or a 416 for a file already complete): what the
      // file holds is all there is.
      digest_ = std::make_unique<FileDigest>(tmp, want.has_value(), flushToDisk);
      digest_->Prefix(FileDigest::kWholeFile);
    }
    digest_->Finish();
    while (!digest_->Ready()) {
      co_yield Engine::NextStep{};
      if (!alive()) co_return;
    }
    checked = digest_->result();
    digest_.reset();
  }
  if (!checked.error.empty()) {
    end(url + " download error: " + checked.error);
    co_return;
  }
  if (want && !SameMD5(checked.md5, want->md5)) {
    dropTemp();
    end(url + " download error: the file's MD5 " + checked.md5 + " differs from " + want->md5 + " in the manifest");
    co_return;
  }

  const fs::path target = info.LocalPath;
  // rename replaces the target in one step; deleting it first would leave a moment with
  // neither file. The temporary file lies beside the target, so the folder is there
  // unless something took it away meanwhile.
  int moved = std::rename(tmp.c_str(), target.c_str());
  if (moved != 0 && errno == ENOENT && target.has_parent_path() && fs::exists(tmp, ec)) {
    fs::create_directories(target.parent_path(), ec);
    moved = std::rename(tmp.c_str(), target.c_str());
  }
  if (moved != 0) {
    end(url + " download error: cannot move " + tmp.string() + " to " + target.string() + ": " + std::strerror(errno));
    co_return;
  }
  if (marked) fs::remove(mark, ec);
  end({});
}

}  // namespace T7Framework::Asset
