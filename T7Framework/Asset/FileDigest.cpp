#include "T7Framework/Asset/FileDigest.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "T7Framework/Utils/MD5Helper.h"

namespace T7Framework::Asset {
namespace {

constexpr std::size_t kChunk = 1 << 20;

}  // namespace

FileDigest::FileDigest(std::filesystem::path path, bool hash, bool sync)
    : path_(std::move(path)), hash_(hash), sync_(sync), worker_([this] { Work(); }) {}

FileDigest::~FileDigest() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

void FileDigest::Grow() {
  {
    std::lock_guard lock(mutex_);
    ++generation_;
  }
  wake_.notify_all();
}

void FileDigest::Finish() {
  {
    std::lock_guard lock(mutex_);
    finished_ = true;
  }
  wake_.notify_all();
}

bool FileDigest::Ready() const {
  std::lock_guard lock(mutex_);
  return ready_;
}

FileDigest::Result FileDigest::result() const {
  std::lock_guard lock(mutex_);
  return result_;
}

void FileDigest::Work() {
  Result out;
  auto deliver = [&] {
    std::lock_guard lock(mutex_);
    result_ = std::move(out);
    ready_ = true;
  };
  auto fail = [&](const char* what, int err) {
    out.error = std::string(what) + " " + path_.string() + ": " + std::strerror(err);
  };

  // Waits for a reason to look at the file again; false when asked to stop.
  std::uint64_t seen = 0;
  auto waitForMore = [&](bool& finished) {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [&] { return stop_ || finished_ || generation_ != seen; });
    seen = generation_;
    finished = finished_;
    return !stop_;
  };

  bool finished = false;
  if (!waitForMore(finished)) return;

  int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    fail("cannot open", errno);
    return deliver();
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};

  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx{EVP_MD_CTX_new(), &EVP_MD_CTX_free};
  if (hash_ && (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1)) {
    out.error = "cannot set up the MD5 digest";
    return deliver();
  }

  std::int64_t offset = 0;
  if (!hash_) {
    // Nothing to read: wait for the end, then flush.
    while (!finished)
      if (!waitForMore(finished)) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      fail("cannot read", errno);
      return deliver();
    }
    offset = st.st_size;
  }
  std::vector<unsigned char> buffer(hash_ ? kChunk : 0);
  while (hash_) {
    ssize_t n = ::pread(fd, buffer.data(), buffer.size(), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("cannot read", errno);
      return deliver();
    }
    if (n > 0) {
      if (EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<std::size_t>(n)) != 1) {
        out.error = "MD5 digest update failed";
        return deliver();
      }
      // Writeback of what is complete starts now, so that the flush at the end waits for
      // little more than the last chunk.
      if (sync_) ::sync_file_range(fd, offset, n, SYNC_FILE_RANGE_WRITE);
      offset += n;
      std::lock_guard lock(mutex_);
      if (stop_) return;
      continue;
    }
    // At the end of what the file holds: done once the writer has finished (everything it
    // wrote is in the file by then), else wait until it has written more.
    if (finished) break;
    if (!waitForMore(finished)) return;
  }

  if (sync_ && ::fdatasync(fd) != 0) {
    fail("cannot flush", errno);
    return deliver();
  }
  out.size = offset;
  if (hash_) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    if (EVP_DigestFinal_ex(ctx.get(), md, &len) != 1) {
      out.error = "MD5 digest final failed";
      return deliver();
    }
    out.md5 = Utils::MD5Helper::ToHex(std::span<const std::uint8_t>(md, len), "x2");
  }
  deliver();
}

}  // namespace T7Framework::Asset
