#pragma once
// The pieces of static file serving that do not touch a socket: where a request path
// leads, byte ranges, validators and content types.
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Tools::Serve {

// The path under root a request path names, or nullopt when it is malformed (a ".."
// segment, a backslash, a NUL, a bad escape).
std::optional<std::filesystem::path> RequestRelativePath(std::string_view urlPath);

// The file a request path names under root, or nullopt when the path is malformed or
// would leave root (a ".." segment, a backslash, a NUL, or a symbolic link that points
// outside). The file need not exist.
struct RequestFile {
  std::filesystem::path named;  // as the request names it: its name gives the content type
  std::filesystem::path real;   // every link resolved, checked to be under root: what to open
};
std::optional<RequestFile> ResolveRequestPath(const std::filesystem::path& root, std::string_view urlPath);

// The same file opened for reading in one walk by the kernel, which takes links only while
// they stay under root (a link that leads out, or an absolute one, is refused): no link can
// be swapped in between a check and the open, and a request costs one system call instead
// of a look at every component. Never blocks on a FIFO or a device. nullopt when the path
// is malformed or would leave root; otherwise either fd (the caller closes it) or error,
// the errno of the open (ENOENT or ENOTDIR: there is nothing by that name).
struct OpenedFile {
  std::filesystem::path named;
  int fd = -1;
  int error = 0;
};
std::optional<OpenedFile> OpenRequestFile(const std::filesystem::path& root, std::string_view urlPath);

// A regular file's bytes, read without ever blocking on a FIFO or a device and without
// following a last link; nullopt when there is no such file or it holds more than maxBytes.
std::optional<std::string> ReadRegularFile(const std::filesystem::path& path, std::int64_t maxBytes);

struct ByteRange {
  enum Kind { Whole, Partial, Unsatisfiable } kind = Whole;
  std::int64_t first = 0;
  std::int64_t last = -1;  // inclusive
};

// One "bytes=" range against a resource of `size` bytes. A header that is absent,
// malformed, of another unit or lists several ranges is answered with the whole body.
ByteRange ParseRange(std::string_view header, std::int64_t size);

// Validators of one file version.
struct FileVersion {
  std::int64_t size = 0;
  std::int64_t mtimeNs = 0;  // since the epoch
  std::string etag;          // strong, quoted
  std::string lastModified;  // HTTP date
};
FileVersion DescribeFile(std::int64_t size, std::int64_t mtimeNs);

// Whether a Range may be honoured under this If-Range value: an ETag must equal the
// file's (a weak one never does), a date must equal its Last-Modified second.
bool IfRangeMatches(std::string_view ifRange, const FileVersion& version);

// "Sun, 06 Nov 1994 08:49:37 GMT".
std::string HttpDate(std::time_t t);
std::optional<std::time_t> ParseHttpDate(std::string_view text);

std::string ContentTypeFor(const std::filesystem::path& file);

}  // namespace Tools::Serve
