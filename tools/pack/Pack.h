#pragma once
// `t7 pack CONTENT_DIR OUT_DIR`, the publisher side of the content pipeline: builds the
// asset bundles, the bundle manifest "internal.json", the dependency manifest (bundle
// "internal"), the packed UI lookup tables, the language files, the audio manifest and the
// versioned CDN documents from a content folder laid out as README.md describes.
//
// Everything is planned in memory and checked first (names, dependencies, table sources,
// language databases, output paths that would collide), so a faulty content folder writes
// nothing. Then the whole output is built in a scratch folder beside OUT and put in OUT's
// place in one step: whatever fails, OUT holds the previous output or the new one, never a
// mix. The same content gives the same bytes, run after run.
#include <cstdint>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Tools::Pack {

// A fault of the content or of the output; the message names the file or folder and what
// is wrong with it.
struct PackError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

using Bytes = std::vector<std::uint8_t>;

// The faults of one run, gathered so that a publisher fixes them all in one go instead of
// one per run. Each step checks one file (or one row) at a time through Check and goes on.
class Faults {
 public:
  // Runs `check`; a PackError it throws is recorded instead of ending the run.
  template <class F>
  bool Check(F&& check) {
    try {
      check();
      return true;
    } catch (const PackError& e) {
      list_.emplace_back(e.what());
      return false;
    }
  }
  bool Any() const { return !list_.empty(); }
  // Throws one PackError listing every fault, one per line, when there is any.
  void ThrowIfAny() const;

 private:
  std::vector<std::string> list_;
};

// One file to write, at a path relative to the output folder ("/" separators).
struct OutputFile {
  std::string path;
  Bytes bytes;
};

struct PackSummary {
  std::size_t bundles = 0;  // including "internal"
  std::size_t languages = 0;
  std::size_t audioFiles = 0;
  std::size_t cdnDirectories = 0;
  std::size_t staticFiles = 0;
  std::vector<std::string> written;  // in writing order
  bool signedManifest = false;       // "internal.json.sig" was written
};

// How a pack goes beyond the content.
struct PackOptions {
  // An Ed25519 private key (PKCS#8 PEM, as `t7 keygen` writes it): the bundle manifest is
  // signed with it, the signature written beside it as "internal.json.sig". Empty: none.
  std::string signingKeyPem;
  // Lay the output out as the served tree (PublishedTree) instead of as a game's data
  // directory.
  bool publish = false;
};

// The served tree of a pack's output, for a web server that serves it as it stands: the
// CDN documents at their paths, and everything else below each resource root that the
// newest client configuration of each platform names (its URL's path), in
// `<root>/<gameUpdatePath>/<platform>/`, the language files in
// `<root>/<language_res>/<platform>/languages/`. Adds the host probe cdn/checkspeed.txt
// when the content has none, and kPublishMarker. A PackError names each client
// configuration that does not say where things go, or the lack of any.
std::vector<OutputFile> PublishedTree(const std::vector<OutputFile>& files);
// Marks a published tree, so that the next pack may replace the folder.
inline constexpr const char* kPublishMarker = ".t7-published";

// Reads a private key file for PackOptions; a PackError names the file when it cannot be
// read or is not an Ed25519 private key.
std::string ReadSigningKey(const std::filesystem::path& keyFile);

// Plans every output file; throws PackError naming every content fault found.
std::vector<OutputFile> Plan(const std::filesystem::path& content, PackSummary* summary = nullptr,
                             const PackOptions& options = {});
// Plans, then replaces `out` (created when missing) with the output.
PackSummary Pack(const std::filesystem::path& content, const std::filesystem::path& out, const PackOptions& options = {});

// ---- the steps, one per kind of content (each in its own file) ----

// bundles/ and tables/: the bundle files, "internal" and "internal.json".
void PlanBundles(const std::filesystem::path& content, std::vector<OutputFile>& files, PackSummary& summary,
                 Faults& faults);
// tables/<Table>.json: asset name -> FlatBuffers bytes, for the bundle configs/bytes.
std::map<std::string, Bytes> BuildTables(const std::filesystem::path& tablesDir, Faults& faults);
std::map<std::string, Bytes> BuildTables(const std::filesystem::path& tablesDir);  // throws on any fault
// languages/: one language bundle per database, and version.txt.
void PlanLanguages(const std::filesystem::path& content, std::vector<OutputFile>& files, PackSummary& summary,
                   Faults& faults);
// audios/: the files and "audios/version.json".
void PlanAudios(const std::filesystem::path& content, std::vector<OutputFile>& files, PackSummary& summary,
                Faults& faults);
// cdn/: "latest.txt" and one file per version in every CDN directory.
void PlanCdnDocuments(const std::filesystem::path& content, std::vector<OutputFile>& files, PackSummary& summary,
                      Faults& faults);

// Builds `files` beside `out` and puts them in its place; an existing `out` must be an
// earlier pack's output (or empty). Files get mode 0644, folders 0755.
void WriteOutput(const std::filesystem::path& content, const std::filesystem::path& out,
                 const std::vector<OutputFile>& files, PackSummary& summary);

// Helpers shared by the steps.
// A content file's bytes; a symbolic link is refused, not followed.
Bytes ReadFile(const std::filesystem::path& path);
// Parses a content file as JSON; a syntax error names the file and where it is.
nlohmann::ordered_json ParseJson(const std::filesystem::path& path, const Bytes& bytes);
// "/"-separated path of `path` below `root`.
std::string RelativeText(const std::filesystem::path& path, const std::filesystem::path& root);
// Regular files below `dir`, sorted by relative path; dot files are left out. A symbolic
// link below `dir` (or `dir` itself being one) is a PackError.
std::vector<std::filesystem::path> FilesBelow(const std::filesystem::path& dir);

}  // namespace Tools::Pack
