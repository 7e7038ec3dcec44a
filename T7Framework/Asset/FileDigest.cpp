#include "T7Framework/Asset/FileDigest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <span>
#include <thread>
#include <utility>

#include "T7Framework/Utils/MD5Helper.h"

namespace T7Framework::Asset {

namespace {

using Ctx = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

Ctx NewContext() {
  Ctx ctx{EVP_MD_CTX_new(), &EVP_MD_CTX_free};
  if (ctx && EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) ctx.reset();
  return ctx;
}

std::string FinalHex(EVP_MD_CTX* ctx) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned len = 0;
  if (EVP_DigestFinal_ex(ctx, md, &len) != 1) return {};
  return Utils::MD5Helper::ToHex(std::span<const std::uint8_t>(md, len), "x2");
}

std::string Failure(const char* what, const std::filesystem::path& path, int err) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(err);
}

}  // namespace

// What one digest owes: the fields under the pool's lock are shared with the owner; the
// rest belongs to whoever hashes, the owner until the first hand-over and afterwards the
// one worker that holds the job (a job is never with two workers at once, so its blocks
// are hashed in order).
struct FileDigest::Job : std::enable_shared_from_this<FileDigest::Job> {
  Job(std::filesystem::path p, bool h, bool s) : path(std::move(p)), hash(h), sync(s), ctx(h ? NewContext() : Ctx{nullptr, &EVP_MD_CTX_free}) {}
  ~Job() {
    if (fd >= 0) ::close(fd);
  }

  const std::filesystem::path path;
  const bool hash;
  const bool sync;

  // Under the pool's lock.
  std::deque<std::vector<unsigned char>> blocks;
  std::int64_t prefix = 0;  // bytes to read from the file first (kWholeFile: to its end)
  bool finished = false;
  bool cancelled = false;
  bool scheduled = false;  // queued, or with a worker
  bool ready = false;
  Result result;

  // The hasher's.
  Ctx ctx;
  std::int64_t size = 0;
  std::string md5;  // set when the owner hashed the whole body itself
  std::string error;
  int fd = -1;  // for the writeback started while the body arrives
};

namespace {

class Pool {
 public:
  using Job = FileDigest::Job;
  using Result = FileDigest::Result;

  // Never destroyed: a digest held by a static may outlive any destruction order, and
  // workers idle on the condition when the process ends.
  static Pool& Get() {
    static Pool* pool = new Pool;
    return *pool;
  }

  std::mutex mutex;

  // Under the lock.
  void Schedule(const std::shared_ptr<Job>& job) {
    if (job->scheduled || job->cancelled || job->ready) return;
    job->scheduled = true;
    queue_.push_back(job);
    if (threads_.empty())
      for (int i = 0; i < kWorkers; ++i) threads_.emplace_back([this] { Work(); });
    wake_.notify_one();
  }

  // Under the lock: an empty block with room for a whole one.
  std::vector<unsigned char> Block() {
    std::vector<unsigned char> b;
    if (!spare_.empty()) {
      b = std::move(spare_.back());
      spare_.pop_back();
    }
    b.reserve(FileDigest::kBlockSize);
    return b;
  }

 private:
  static constexpr int kWorkers = 2;

  Pool() = default;

  void Work() {
    std::unique_lock lock(mutex);
    for (;;) {
      wake_.wait(lock, [&] { return !queue_.empty(); });
      auto job = std::move(queue_.front());
      queue_.pop_front();
      Serve(*job, lock);
    }
  }

  // Everything the job has for now; called and returning with the lock held.
  void Serve(Job& job, std::unique_lock<std::mutex>& lock) {
    for (;;) {
      if (job.cancelled || job.ready) {
        job.blocks.clear();
        job.scheduled = false;
        return;
      }
      if (job.prefix != 0) {
        const std::int64_t n = std::exchange(job.prefix, 0);
        lock.unlock();
        ReadPrefix(job, n);
        lock.lock();
      } else if (!job.blocks.empty()) {
        auto block = std::move(job.blocks.front());
        job.blocks.pop_front();
        lock.unlock();
        Consume(job, block);
        lock.lock();
        block.clear();
        if (spare_.size() < 8) spare_.push_back(std::move(block));
      } else if (job.finished) {
        lock.unlock();
        Result out = Complete(job);
        lock.lock();
        job.result = std::move(out);
        job.scheduled = false;
        if (job.sync && job.result.error.empty()) return Flush(job, lock);
        job.ready = true;
        return;
      } else {
        job.scheduled = false;
        return;
      }
    }
  }

  static void Update(Job& job, const unsigned char* data, std::size_t n) {
    if (!job.error.empty()) return;
    if (!job.ctx) {
      job.error = "cannot set up the MD5 digest";
    } else if (EVP_DigestUpdate(job.ctx.get(), data, n) != 1) {
      job.error = "MD5 digest update failed";
    }
    job.size += static_cast<std::int64_t>(n);
  }

  // What a resumed download already held: the one read of the file a digest makes.
  static void ReadPrefix(Job& job, std::int64_t n) {
    int fd = ::open(job.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      job.error = Failure("cannot open", job.path, errno);
      return;
    }
    std::vector<unsigned char> buffer(std::size_t{1} << 20);
    const bool whole = n == FileDigest::kWholeFile;
    std::int64_t offset = 0;
    while ((whole || offset < n) && job.error.empty()) {
      const auto chunk = static_cast<std::int64_t>(buffer.size());
      const auto want = static_cast<std::size_t>(whole ? chunk : std::min(n - offset, chunk));
      const ssize_t got = ::pread(fd, buffer.data(), want, offset);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        job.error = Failure("cannot read", job.path, errno);
      } else if (got == 0 && whole) {
        break;
      } else if (got == 0) {
        job.error = "cannot read " + job.path.string() + ": it ends after " + std::to_string(offset) + " of " +
                    std::to_string(n) + " bytes";
      } else {
        Update(job, buffer.data(), static_cast<std::size_t>(got));
        offset += got;
      }
    }
    ::close(fd);
  }

  static void Consume(Job& job, const std::vector<unsigned char>& block) {
    Update(job, block.data(), block.size());
    if (!job.sync) return;
    // Writeback of what has arrived starts now, so that the flush at the end waits for
    // little more than the last block. The window reaches back over what the writer may
    // still have held in its buffer at the previous call.
    if (job.fd < 0) job.fd = ::open(job.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (job.fd >= 0) {
      const auto back = static_cast<std::int64_t>(2 * FileDigest::kBlockSize);
      const std::int64_t from = std::max<std::int64_t>(0, job.size - back);
      ::sync_file_range(job.fd, from, job.size - from, SYNC_FILE_RANGE_WRITE);
    }
  }

  // The digest's part of the result; the flush, when asked for, follows in Flush.
  static Result Complete(Job& job) {
    Result out;
    out.size = job.size;
    if (!job.error.empty()) {
      out.error = job.error;
      return out;
    }
    if (job.sync && job.fd < 0) {
      job.fd = ::open(job.path.c_str(), O_RDONLY | O_CLOEXEC);
      if (job.fd < 0) {
        out.error = Failure("cannot open", job.path, errno);
        return out;
      }
    }
    if (job.hash) {
      out.md5 = !job.md5.empty() ? job.md5 : (job.ctx ? FinalHex(job.ctx.get()) : std::string{});
      if (out.md5.empty()) out.error = "MD5 digest final failed";
    }
    return out;
  }

  // Flushes are grouped: whatever finished while the last group was being flushed goes
  // to the disk as the next group, with the writeback of every file started before the
  // first one is waited for. One file's wait for the journal then commits the others'
  // block allocations too, so a group of small files costs about one disk round trip
  // instead of one each. Each file is still flushed on its own before it is Ready, and a
  // worker in a flush leaves the other worker free to hash. Called with the lock held.
  void Flush(Job& job, std::unique_lock<std::mutex>& lock) {
    flushQueue_.push_back(job.shared_from_this());
    if (flushing_) return;
    flushing_ = true;
    while (!flushQueue_.empty()) {
      std::vector<std::shared_ptr<Job>> group(flushQueue_.begin(), flushQueue_.end());
      flushQueue_.clear();
      lock.unlock();
      for (auto& j : group) ::sync_file_range(j->fd, 0, 0, SYNC_FILE_RANGE_WRITE);
      std::vector<int> errors(group.size(), 0);
      for (std::size_t i = 0; i < group.size(); ++i)
        if (::fdatasync(group[i]->fd) != 0) errors[i] = errno;
      lock.lock();
      for (std::size_t i = 0; i < group.size(); ++i) {
        Job& done = *group[i];
        if (errors[i] != 0) done.result = Result{done.size, {}, Failure("cannot flush", done.path, errors[i])};
        done.ready = true;
      }
    }
    flushing_ = false;
  }

  std::condition_variable wake_;
  std::deque<std::shared_ptr<Job>> flushQueue_;
  bool flushing_ = false;
  std::deque<std::shared_ptr<Job>> queue_;
  std::vector<std::vector<unsigned char>> spare_;
  std::vector<std::thread> threads_;
};

}  // namespace

FileDigest::FileDigest(std::filesystem::path path, bool hash, bool sync)
    : job_(std::make_shared<Job>(std::move(path), hash, sync)) {}

FileDigest::~FileDigest() {
  std::lock_guard lock(Pool::Get().mutex);
  job_->cancelled = true;
  job_->blocks.clear();
}

void FileDigest::Prefix(std::int64_t bytes) {
  if (!job_->hash) {
    // Size only: what the file holds is known without reading it. No worker has the job
    // before Finish, so the frame thread may still write it.
    if (bytes == kWholeFile) {
      struct stat st {};
      if (::stat(job_->path.c_str(), &st) != 0)
        job_->error = Failure("cannot open", job_->path, errno);
      else
        job_->size = static_cast<std::int64_t>(st.st_size);
    } else if (bytes > 0) {
      job_->size = bytes;
    }
    return;
  }
  if (bytes <= 0 && bytes != kWholeFile) return;
  auto& pool = Pool::Get();
  std::lock_guard lock(pool.mutex);
  job_->prefix = bytes;
  handedOver_ = true;
  pool.Schedule(job_);
}

void FileDigest::Append(const char* data, std::size_t size) {
  if (!job_->hash) {
    job_->size += static_cast<std::int64_t>(size);
    return;
  }
  while (size > 0) {
    if (block_.capacity() < kBlockSize) {
      std::lock_guard lock(Pool::Get().mutex);
      auto fresh = Pool::Get().Block();
      fresh.insert(fresh.end(), block_.begin(), block_.end());
      block_ = std::move(fresh);
    }
    const std::size_t take = std::min(size, kBlockSize - block_.size());
    // As unsigned chars: a char range inserted into unsigned chars is copied a byte at a
    // time, the same type is one memmove.
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    block_.insert(block_.end(), bytes, bytes + take);
    data += take;
    size -= take;
    if (block_.size() == kBlockSize) HandOver(false);
  }
}

void FileDigest::HandOver(bool last) {
  auto& pool = Pool::Get();
  std::lock_guard lock(pool.mutex);
  if (!block_.empty()) job_->blocks.push_back(std::move(block_));
  block_ = {};
  if (last) job_->finished = true;
  handedOver_ = true;
  pool.Schedule(job_);
}

void FileDigest::Finish() {
  if (finished_) return;
  finished_ = true;
  if (handedOver_ || block_.size() > kInlineLimit) return HandOver(true);

  // Small and still ours: hash it here.
  Job& job = *job_;
  if (job.hash) {
    if (!job.ctx || EVP_DigestUpdate(job.ctx.get(), block_.data(), block_.size()) != 1) job.error = "MD5 digest update failed";
    job.size = static_cast<std::int64_t>(block_.size());
    if (job.error.empty()) {
      job.md5 = FinalHex(job.ctx.get());
      if (job.md5.empty()) job.error = "MD5 digest final failed";
    }
  }
  block_ = {};
  auto& pool = Pool::Get();
  std::lock_guard lock(pool.mutex);
  if (job.sync && job.error.empty()) {
    job.finished = true;
    pool.Schedule(job_);
    return;
  }
  job.result.size = job.size;
  job.result.md5 = job.md5;
  job.result.error = job.error;
  job.ready = true;
}

bool FileDigest::Ready() const {
  std::lock_guard lock(Pool::Get().mutex);
  return job_->ready;
}

FileDigest::Result FileDigest::result() const {
  std::lock_guard lock(Pool::Get().mutex);
  return job_->result;
}

}  // namespace T7Framework::Asset
