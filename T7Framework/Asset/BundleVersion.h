#pragma once
// The records of the bundle manifest "internal.json" and of the audio manifest
// "version.json", their JSON form, and the rule every relative path read from them must
// pass before it is joined to a data directory.
//
// Both documents come from outside the client (the packaged data, the update host), so
// parsing checks every member it uses and throws ManifestError naming the document, the
// entry and the member at fault. Relative paths that are empty, absolute, hold a NUL or a
// ".." segment are refused the same way: nothing read from a manifest may lead outside
// the directory it is joined to.
//
// Parsing uses simdjson's on-demand parser: published manifests list up to a hundred
// thousand bundles and are parsed at every start.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace T7Framework::Asset {

// One bundle of a manifest. Field names are the JSON member names.
struct BundleVersion {
  std::string relativePath;  // "/"-separated, below the data directory root
  std::string variant;
  std::int64_t size = 0;
  std::uint32_t crc = 0;
  std::string md5;  // 32 hexadecimal digits

  BundleVersion Clone() const { return *this; }
  bool operator==(const BundleVersion&) const = default;
};

struct BundleVersionFile {
  std::vector<BundleVersion> bundleVersions;
};

struct RemoteResVersion {
  std::string relativePath;
  std::uint32_t crc = 0;
};

struct RemoteResVersionList {
  std::vector<RemoteResVersion> list;
};

enum class CompareErrorType : std::int32_t { None = 0, ParamError = 1, FileEmpty = 2, ConnectError = 3 };

struct ManifestError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// `origin` names the document in error messages (a path or an address). A text whose
// capacity leaves SIMDJSON_PADDING (64) bytes beyond its size is parsed in place; any
// other is copied first.
BundleVersionFile ParseBundleVersionFile(const std::string& json, std::string_view origin);
// Calls `each` for every entry in document order, without building the whole list.
void ForEachBundleVersion(const std::string& json, std::string_view origin,
                          const std::function<void(BundleVersion&&)>& each);

// One entry as parsed, its texts pointing into the parser's buffers: valid during the
// callback only. For readers that keep a few of many entries.
struct BundleVersionView {
  std::string_view relativePath;
  std::string_view variant;
  std::int64_t size = 0;
  std::uint32_t crc = 0;
  std::string_view md5;
  BundleVersion ToRecord() const;
};
void ForEachBundleVersionView(const std::string& json, std::string_view origin,
                              const std::function<void(const BundleVersionView&)>& each);
// The manifest in a file; throws std::runtime_error naming it when it cannot be read.
void ForEachBundleVersionInFile(const std::filesystem::path& file, const std::function<void(BundleVersion&&)>& each);
RemoteResVersionList ParseRemoteResVersionList(const std::string& json, std::string_view origin);

// {"bundleVersions":[{"relativePath":..,"variant":..,"size":..,"crc":..,"md5":..},...]}
// without indentation.
std::string SerializeBundleVersionFile(const BundleVersionFile& file);
// The pieces of the same text, for writers that hold their entries elsewhere.
void AppendBundleVersionJson(std::string& out, const BundleVersion& bv);
inline constexpr std::string_view kBundleVersionFileHead = "{\"bundleVersions\":[";
inline constexpr std::string_view kBundleVersionFileTail = "]}";

// Throws ManifestError naming `origin` and the path when it may not be joined to a root.
void CheckRelativePath(std::string_view relativePath, std::string_view origin);
bool IsSafeRelativePath(std::string_view relativePath);
// What a download appends to its target's path for the temporary file, and what the
// temporary file's resume note appends to that. No segment of an entry may end with
// either, so no entry (nor any folder an entry needs) is another entry's temporary file
// or note.
inline constexpr std::string_view kTempSuffix = ".tmp";
inline constexpr std::string_view kResumeNoteSuffix = ".validator";

// Whether a bundle entry would land on what the shell keeps in the persistent data folder
// (the settings store, the installed manifest, language files and working copies, the audio
// caches, the script override folder, the debug log switch) or on a download's temporary
// file or resume note (a segment ending ".tmp" or ".tmp.validator"), compared without case.
bool IsShellOwnPath(std::string_view relativePath);
// CheckRelativePath, then refuses such an entry, naming it.
void CheckEntryPath(std::string_view relativePath, std::string_view origin);

// Whether two MD5 texts name the same digest: 32 hexadecimal digits each, compared without
// case. Anything else names no digest and matches nothing.
bool SameMD5(std::string_view a, std::string_view b);

}  // namespace T7Framework::Asset
