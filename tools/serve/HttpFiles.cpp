/*
 * Maps request paths to files below a root directory and works out the header values needed to
 * serve them. RequestRelativePath decodes and checks the path text; OpenRequestFile then lets the
 * kernel walk it beneath the root, and falls back to ResolveRequestPath where that walk is
 * unavailable. DescribeFile derives the validators from size and modification time, IfRangeMatches
 * compares a request header with them, and ParseRange turns a range header into byte offsets. The
 * functions share no mutable state; an opened descriptor passes to the caller.
 */
#include "tools/serve/HttpFiles.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <charconv>

namespace Tools::Serve {
namespace fs = std::filesystem;

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes once, so "%2541" becomes "%41" and not "A". An escape cut short or with a
// non-hexadecimal digit rejects the whole text, and "+" stays a plus.
std::optional<std::string> Decode(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    if (i + 2 >= s.size() || HexValue(s[i + 1]) < 0 || HexValue(s[i + 2]) < 0) return std::nullopt;
    out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
    i += 2;
  }
  return out;
}

// Digits only, from start to end: a sign, a blank, trailing text or a number beyond 64 bits gives
// nullopt.
std::optional<std::int64_t> ParseCount(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v < 0) return std::nullopt;
  return v;
}

// Compares whole components, so "/srv/www2" is not within "/srv/www" although the text begins the
// same. It looks only at the names, so both paths must already have their links resolved. The root
// counts as within itself.
bool IsWithin(const fs::path& root, const fs::path& p) {
  auto r = root.begin();
  auto q = p.begin();
  for (; r != root.end(); ++r, ++q) {
    if (r->empty()) continue;  // trailing separator of the root
    if (q == p.end() || *r != *q) return false;
  }
  return true;
}

// Both tables follow the numbering of std::tm, with Sunday and January at 0. ParseHttpDate also
// uses the index in kMonths as the month number, so the order matters in both directions.
constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

std::optional<fs::path> RequestRelativePath(std::string_view urlPath) {
  // Decoding comes before the checks, so "%2e%2e" is caught as ".." and "%2F" separates segments
  // like a plain slash.
  auto decoded = Decode(urlPath);
  if (!decoded || decoded->empty() || (*decoded)[0] != '/') return std::nullopt;
  if (decoded->find('\0') != std::string::npos || decoded->find('\\') != std::string::npos) return std::nullopt;
  fs::path relative;
  std::string_view rest(*decoded);
  while (!rest.empty()) {
    auto slash = rest.find('/');
    auto segment = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") return std::nullopt;
    // A segment holds no slash here, so appending cannot replace the path as an absolute one
    // would. "/a/./b//c" becomes "a/b/c", and "/" leaves the path empty.
    relative /= std::string(segment);
  }
  return relative;
}

std::optional<RequestFile> ResolveRequestPath(const fs::path& root, std::string_view urlPath) {
  auto relative = RequestRelativePath(urlPath);
  if (!relative) return std::nullopt;
  std::error_code ec;
  // The root is resolved too, because IsWithin compares it with a resolved path; a root that is
  // itself reached through a link would otherwise match nothing.
  auto base = fs::weakly_canonical(root, ec);
  if (ec) return std::nullopt;
  auto candidate = base / *relative;
  // Symbolic links inside the root must not lead out of it.
  auto real = fs::weakly_canonical(candidate, ec);
  if (ec || !IsWithin(base, real)) return std::nullopt;
  return RequestFile{candidate, real};
}

std::optional<OpenedFile> OpenRequestFile(const fs::path& root, std::string_view urlPath) {
  auto relative = RequestRelativePath(urlPath);
  if (!relative) return std::nullopt;
  constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  OpenedFile out;
  out.named = root / *relative;
  const int dir = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    // A root not made yet holds nothing.
    if (errno != ENOENT) return std::nullopt;
    // Reported as a missing file, while other failures to open the root give nullopt like a
    // refused path.
    out.error = ENOENT;
    return out;
  }
  // Fields left unset must be zero, as openat2 rejects a mode when no file is being created.
  open_how how{};
  how.flags = static_cast<std::uint64_t>(kFlags);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  // The path "/" leaves an empty name, which openat2 would answer with ENOENT; "." opens the root
  // directory itself. A directory therefore comes back as a valid descriptor, and the caller has
  // to check what kind of file it holds.
  const std::string name = relative->empty() ? std::string(".") : relative->string();
  long fd = -1;
  // The kernel asks for a new walk when a rename elsewhere raced with this one.
  for (int attempt = 0; attempt < 4; ++attempt) {
    fd = ::syscall(SYS_openat2, dir, name.c_str(), &how, sizeof how);
    if (fd >= 0 || errno != EAGAIN) break;
  }
  // Saved before close, which may overwrite errno.
  const int err = fd < 0 ? errno : 0;
  ::close(dir);
  if (fd >= 0) {
    out.fd = static_cast<int>(fd);
    return out;
  }
  // A link that leads out of the root, or that the walk may not take.
  if (err == EXDEV || err == ELOOP) return std::nullopt;
  if (err != ENOSYS && err != EPERM) {
    out.error = err;
    return out;
  }
  // A kernel (or a sandbox) without that walk: resolve the path here, then refuse a link
  // put in the resolved path's place since.
  auto file = ResolveRequestPath(root, urlPath);
  if (!file) return std::nullopt;
  // A name that does not exist passes ResolveRequestPath and shows up here as ENOENT in error.
  const int plain = ::open(file->real.c_str(), kFlags | O_NOFOLLOW);
  if (plain < 0)
    out.error = errno;
  else
    out.fd = plain;
  return out;
}

// With a size of 1000, "bytes=500-" gives 500 to 999, "bytes=900-2000" is cut to 900 to 999, and
// "bytes=1000-" is unsatisfiable. first and last mean something only when kind is Partial.
ByteRange ParseRange(std::string_view header, std::int64_t size) {
  ByteRange whole;
  constexpr std::string_view kUnit = "bytes=";
  if (!header.starts_with(kUnit)) return whole;
  auto spec = header.substr(kUnit.size());
  while (!spec.empty() && spec.front() == ' ') spec.remove_prefix(1);
  while (!spec.empty() && spec.back() == ' ') spec.remove_suffix(1);
  if (spec.find(',') != std::string_view::npos) return whole;
  auto dash = spec.find('-');
  if (dash == std::string_view::npos) return whole;
  auto a = spec.substr(0, dash);
  auto b = spec.substr(dash + 1);
  ByteRange r;
  r.kind = ByteRange::Partial;
  if (a.empty()) {
    // Suffix range: the last N bytes.
    auto n = ParseCount(b);
    if (!n) return whole;
    if (*n == 0 || size == 0) return ByteRange{ByteRange::Unsatisfiable};
    // A suffix longer than the file covers all of it: for 1000 bytes, "-200" starts at 800 and
    // "-5000" at 0.
    r.first = size - std::min(*n, size);
    r.last = size - 1;
    return r;
  }
  auto first = ParseCount(a);
  if (!first) return whole;
  std::optional<std::int64_t> last;
  if (!b.empty()) {
    last = ParseCount(b);
    // Checked before the size, so a reversed range such as "1000-5" counts as malformed and gives
    // the whole body, not Unsatisfiable.
    if (!last || *last < *first) return whole;
  }
  // An empty file ends here for every well-formed start, so size - 1 below is never negative.
  if (*first >= size) return ByteRange{ByteRange::Unsatisfiable};
  r.first = *first;
  r.last = last ? std::min(*last, size - 1) : size - 1;
  return r;
}

// The tag joins size and nanosecond time in hexadecimal: 1000 bytes at 255 ns give "3e8-ff",
// quotes included. Two versions of equal length written within one second share a Last-Modified
// but differ in their tags if the nanoseconds differ.
FileVersion DescribeFile(std::int64_t size, std::int64_t mtimeNs) {
  FileVersion v;
  v.size = size;
  v.mtimeNs = mtimeNs;
  v.etag = fmt::format("\"{:x}-{:x}\"", size, mtimeNs);
  v.lastModified = HttpDate(static_cast<std::time_t>(mtimeNs / 1'000'000'000));
  return v;
}

// An empty or unreadable value gives false, so a caller must handle an absent header before
// asking.
bool IfRangeMatches(std::string_view ifRange, const FileVersion& version) {
  while (!ifRange.empty() && ifRange.front() == ' ') ifRange.remove_prefix(1);
  while (!ifRange.empty() && ifRange.back() == ' ') ifRange.remove_suffix(1);
  if (ifRange.starts_with("W/")) return false;
  if (ifRange.starts_with("\"")) return ifRange == version.etag;
  auto t = ParseHttpDate(ifRange);
  // The file time is cut to seconds as in DescribeFile, since the header cannot carry the
  // fraction. A later date does not match either; it must be the same second.
  return t && *t == static_cast<std::time_t>(version.mtimeNs / 1'000'000'000);
}

// Always UTC, with names from the tables above, so neither the time zone nor the locale of the
// process changes the result.
std::string HttpDate(std::time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  return fmt::format("{}, {:02} {} {:04} {:02}:{:02}:{:02} GMT", kDays[tm.tm_wday], tm.tm_mday, kMonths[tm.tm_mon], tm.tm_year + 1900,
                     tm.tm_hour, tm.tm_min, tm.tm_sec);
}

std::optional<std::time_t> ParseHttpDate(std::string_view text) {
  // Only the IMF-fixdate form; it is the one every current client sends.
  if (text.size() != 29 || text.substr(3, 2) != ", " || text.substr(25) != " GMT") return std::nullopt;
  // The length check above keeps these fixed positions inside the text. from_chars skips no
  // blanks, so a day written as " 6" instead of "06" is rejected.
  auto num = [&](std::size_t pos, std::size_t len) -> std::optional<int> {
    int v = 0;
    auto s = text.substr(pos, len);
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
  };
  std::tm tm{};
  auto day = num(5, 2), year = num(12, 4), hour = num(17, 2), minute = num(20, 2), second = num(23, 2);
  if (!day || !year || !hour || !minute || !second || text[7] != ' ' || text[11] != ' ' || text[16] != ' ') return std::nullopt;
  int month = -1;
  for (int i = 0; i < 12; ++i)
    if (text.substr(8, 3) == kMonths[i]) month = i;
  if (month < 0) return std::nullopt;
  tm.tm_mday = *day;
  tm.tm_mon = month;
  tm.tm_year = *year - 1900;
  tm.tm_hour = *hour;
  tm.tm_min = *minute;
  tm.tm_sec = *second;
  // Reads the fields as UTC, matching gmtime_r in HttpDate; mktime would shift them by the local
  // time zone.
  return timegm(&tm);
}

// Looks at the last extension only and minds case: "a.PNG" gets the general binary type.
std::string ContentTypeFor(const fs::path& file) {
  auto ext = file.extension().string();
  if (ext == ".txt") return "text/plain; charset=utf-8";
  if (ext == ".json") return "application/json";
  if (ext == ".html" || ext == ".htm") return "text/html; charset=utf-8";
  if (ext == ".lua") return "text/plain; charset=utf-8";
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".ogg") return "audio/ogg";
  if (ext == ".wav") return "audio/wav";
  return "application/octet-stream";
}

std::optional<std::string> ReadRegularFile(const std::filesystem::path& path, std::int64_t maxBytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<std::string> out;
  // The check is made on the open descriptor, so it describes the very file that is read. A file
  // of exactly maxBytes is accepted.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= maxBytes) {
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
      // A short read continues at the next offset; an error, or an end reached early because the
      // file shrank, leaves done below the size and so gives nullopt instead of partial bytes. An
      // empty file skips the loop and gives an empty string.
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    if (done == bytes.size()) out = std::move(bytes);
  }
  ::close(fd);
  return out;
}

}  // namespace Tools::Serve
