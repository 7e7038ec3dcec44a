#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <set>
#include <system_error>

#include "tools/pack/Pack.h"

namespace Tools::Pack {

namespace fs = std::filesystem;

namespace {

// The output is what a CDN and a game's data directory serve, so it is readable by all
// whatever the source files' modes or the publisher's umask.
constexpr mode_t kFileMode = 0644;
constexpr mode_t kFolderMode = 0755;

[[noreturn]] void Fail(const fs::path& shown, const std::string& what, int err) {
  throw PackError(shown.string() + ": " + what + " (" + std::generic_category().message(err) + ")");
}

// The folder being built, beside OUT (so that the switch is a rename within one file
// system); removed unless it became OUT.
class Scratch {
 public:
  explicit Scratch(const fs::path& out) {
    std::string name = (out.parent_path() / ("." + out.filename().string() + ".packing-XXXXXX")).string();
    if (!::mkdtemp(name.data())) Fail(out, "cannot make a scratch folder beside it", errno);
    path_ = name;
  }
  ~Scratch() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void MakeFolder(const fs::path& path, const fs::path& shown) {
  if (::mkdir(path.c_str(), kFolderMode) != 0) Fail(shown, "cannot make the folder", errno);
  if (::chmod(path.c_str(), kFolderMode) != 0) Fail(shown, "cannot set the folder's mode", errno);
}

void SyncFolder(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

// The scratch folder is fresh and ours, so every file is new: O_EXCL and O_NOFOLLOW make
// sure no link or earlier file is ever written through.
void WriteNewFile(const fs::path& path, const Bytes& bytes, const fs::path& shown) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
  if (fd < 0) Fail(shown, "cannot be written", errno);
  auto fail = [&](const char* what) {
    int err = errno;
    ::close(fd);
    Fail(shown, what, err);
  };
  if (::fchmod(fd, kFileMode) != 0) fail("cannot set the file's mode");
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("cannot be written");
    }
    done += static_cast<std::size_t>(n);
  }
  // Flushed before the switch: after it, OUT must hold these bytes even across a power cut.
  if (::fdatasync(fd) != 0) fail("cannot be flushed");
  if (::close(fd) != 0) Fail(shown, "cannot be written", errno);
}

// Puts `built` in the place of `out` so that `out` is at every instant either the old
// output or the new one, and returns the path now holding the old one (empty when there
// was none). Where the file system cannot exchange two names, the old output steps aside
// for the moment between two renames, and comes back if the second fails.
fs::path SwitchTo(const fs::path& built, const fs::path& out, bool outExists) {
  if (!outExists) {
    if (::rename(built.c_str(), out.c_str()) != 0) Fail(out, "cannot put the new output in place", errno);
    return {};
  }
  if (::renameat2(AT_FDCWD, built.c_str(), AT_FDCWD, out.c_str(), RENAME_EXCHANGE) == 0) return built;
  if (errno != EINVAL && errno != ENOSYS) Fail(out, "cannot put the new output in place", errno);

  std::string aside = (out.parent_path() / ("." + out.filename().string() + ".old-XXXXXX")).string();
  if (!::mkdtemp(aside.data())) Fail(out, "cannot make a folder beside it", errno);
  // Renaming a folder over an empty one replaces it.
  if (::rename(out.c_str(), aside.c_str()) != 0) {
    int err = errno;
    ::rmdir(aside.c_str());
    Fail(out, "cannot move the old output aside", err);
  }
  if (::rename(built.c_str(), out.c_str()) != 0) {
    int err = errno;
    ::rename(aside.c_str(), out.c_str());
    Fail(out, "cannot put the new output in place", err);
  }
  return aside;
}

bool Within(const fs::path& inner, const fs::path& outer) {
  auto i = inner.begin(), o = outer.begin();
  for (; o != outer.end(); ++i, ++o)
    if (i == inner.end() || *i != *o) return false;
  return true;
}

}  // namespace

fs::path OutputPath(const fs::path& out) {
  fs::path p = fs::absolute(out).lexically_normal();
  if (!p.has_filename()) p = p.parent_path();
  return p;
}

void WriteOutput(const fs::path& content, const fs::path& outGiven, const std::vector<OutputFile>& files,
                 PackSummary& summary) {
  const fs::path out = OutputPath(outGiven);
  std::error_code ec;
  const fs::path realOut = fs::weakly_canonical(out, ec), realContent = fs::weakly_canonical(content, ec);
  if (Within(realOut, realContent) || Within(realContent, realOut))
    throw PackError(outGiven.string() + ": the output folder and the content folder " + content.string() +
                    " may not lie inside each other");

  const auto status = fs::symlink_status(out, ec);
  const bool outExists = fs::exists(status);
  if (fs::is_symlink(status))
    throw PackError(outGiven.string() + ": is a symbolic link; give the folder it points to");
  if (outExists && !fs::is_directory(status)) throw PackError(outGiven.string() + ": is not a folder");
  // The whole folder is replaced, so only what an earlier pack made may be in it.
  if (outExists && !fs::is_empty(out, ec) && !fs::exists(fs::symlink_status(out / "internal.json", ec)) &&
      !fs::exists(fs::symlink_status(out / kPublishMarker, ec)))
    throw PackError(outGiven.string() + ": holds files but no internal.json (nor " + kPublishMarker +
                    "), so it is no earlier pack's output; it is not replaced");
  fs::create_directories(out.parent_path(), ec);
  if (ec) Fail(out.parent_path(), "cannot make the folder", ec.value());

  Scratch scratch(out);
  std::set<std::string> folders;
  for (auto& f : files) {
    for (std::size_t slash = f.path.find('/'); slash != std::string::npos; slash = f.path.find('/', slash + 1)) {
      std::string folder = f.path.substr(0, slash);
      if (folders.insert(folder).second) MakeFolder(scratch.path() / folder, out / folder);
    }
    WriteNewFile(scratch.path() / f.path, f.bytes, out / f.path);
    summary.written.push_back(f.path);
  }
  for (auto& folder : folders) SyncFolder(scratch.path() / folder);
  if (::chmod(scratch.path().c_str(), kFolderMode) != 0) Fail(out, "cannot set the folder's mode", errno);
  SyncFolder(scratch.path());

  fs::path old = SwitchTo(scratch.path(), out, outExists);
  SyncFolder(out.parent_path());
  // `scratch` now names the old output (or nothing); it goes with the guard. An old output
  // set aside by the fallback is removed here.
  if (!old.empty() && old != scratch.path()) fs::remove_all(old, ec);
}

}  // namespace Tools::Pack
