#include "T7Framework/Utils/FileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <system_error>

namespace fs = std::filesystem;

namespace T7Framework::Utils {
namespace {

[[noreturn]] void Fail(const char* what, const fs::path& path, int err) {
  throw fs::filesystem_error(what, path, std::error_code(err, std::generic_category()));
}

std::atomic<unsigned> g_scratchCounter{0};

// Once the rename is done the new content is what readers see; this only narrows the
// window in which a power cut could bring back the old name.
void SyncFolder(const fs::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

}  // namespace

std::optional<std::string> ReadWholeFile(const fs::path& path, std::size_t spareCapacity) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    Fail("cannot open", path, errno);
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    Fail("cannot read", path, err);
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  auto readSome = [&](char* into, std::size_t room) -> std::size_t {
    for (;;) {
      ssize_t n = ::read(fd, into, room);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      Fail("cannot read", path, err);
    }
  };
  // A regular file goes straight into place; then on to the end, through a buffer, for a
  // pipe or a file that grew while it was read.
  std::string out;
  const std::size_t expected = S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) : 0;
  out.reserve(expected + spareCapacity);
  out.resize(expected);
  std::size_t done = 0;
  while (done < expected) {
    std::size_t n = readSome(out.data() + done, expected - done);
    if (n == 0) break;  // shrank while read
    done += n;
  }
  out.resize(done);
  std::array<char, 1 << 16> chunk;
  while (std::size_t n = readSome(chunk.data(), chunk.size())) out.append(chunk.data(), n);
  ::close(fd);
  if (out.capacity() < out.size() + spareCapacity) out.reserve(out.size() + spareCapacity);
  return out;
}

void WriteFileAtomically(const fs::path& path, std::string_view bytes) {
  const fs::path folder = path.parent_path();
  if (!folder.empty()) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) throw fs::filesystem_error("cannot create the folder for", path, ec);
  }
  // A name of its own for every write: two writers never share a scratch file, and O_EXCL
  // never follows a link someone left in its place.
  std::string scratch;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    scratch = path.string() + ".writing" + std::to_string(::getpid()) + "-" + std::to_string(g_scratchCounter++);
    fd = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt > 100)) Fail("cannot create the scratch file for", path, errno);
  }
  auto abandon = [&](const char* what, int err) {
    if (fd >= 0) ::close(fd);
    ::unlink(scratch.c_str());
    Fail(what, path, err);
  };
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      abandon("write failed", errno);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fdatasync(fd) != 0) abandon("flush failed", errno);
  int closed = ::close(fd);
  fd = -1;
  if (closed != 0) abandon("write failed", errno);
  if (::rename(scratch.c_str(), path.c_str()) != 0) abandon("cannot replace", errno);
  SyncFolder(folder);
}

}  // namespace T7Framework::Utils
