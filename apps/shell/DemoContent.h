#pragma once
// The sample game's content pipeline, shared by `t7 demo`, its tests and its benchmark.
//
// The sample (samples/demo) is kept as text: content/v1 is what ships with the client,
// content/v2 holds only what the published version changes or adds, laid over v1 file by
// file. Language texts are one JSON file per version (texts.json: every language side by
// side, later versions override single texts); the SQLite tables the client reads are
// generated from it here, as is the packaged launch table "Loading/language". Everything
// binary is made by `t7 pack` at demo time, so the sample needs nothing prepared.
//
// The published side is laid out for one local server: the CDN documents under cdn/, the
// update location under res1/<gameUpdatePath>/pc/, and a second resource root res2 that
// serves the same files, so host rotation has somewhere to go. Addresses in the documents
// and in the entry file are filled in per run from @NAME@ placeholders.
#include <cstdint>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace t7demo {

namespace fs = std::filesystem;

// A fault in the sample's sources or in a folder the demo works in; the message names the
// file and what is wrong with it.
struct DemoError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The update path of the published version: "gameUpdatePath" and "language_res" of its
// client configuration both name it, so bundles and language files share one folder.
inline constexpr const char* kUpdatePath = "2";
// The update location below the served folder, for either resource root.
std::string UpdateLocation(const std::string& resourceRoot = "res1");

// samples/demo: `hint` when given, else $T7_SOURCE_DIR/samples/demo, else the sample of
// the source tree this program was built from. Throws DemoError when none holds it.
fs::path FindSample(const std::string& hint = {});

// ---- language texts ----

// key -> language code -> text, keys as written in the source.
using TextTable = std::map<std::string, std::map<std::string, std::string>>;
struct Texts {
  std::vector<std::string> languages;  // the language enumeration's names ("en", "zh_CN")
  TextTable launch;                    // what the launch shows before the update
  TextTable game;                      // everything else
};
// Reads one texts.json; `over` (when given) is the earlier version it overrides.
Texts ReadTexts(const fs::path& file, const Texts* over = nullptr);
// An SQLite language table file: one table per language code with the columns Id (lower
// case) and Langugae, holding the texts that have that language. Replaces `file`.
void WriteLanguageTables(const fs::path& file, const std::vector<std::string>& languages,
                         const std::vector<const TextTable*>& tables);

// ---- building ----

// One version as a `t7 pack` content folder: content/v1 up to content/v<version> laid over
// each other (CDN documents left out: they name the servers), with the language databases
// generated. With `packaged`, the packaged-only resources (samples/demo/packaged and the
// generated launch table) go into static/ so that the pack output is a game directory.
void StageVersion(const fs::path& sample, int version, const fs::path& out, bool packaged);
// The same over any folders laid over each other (each in the layout of content/v1), with
// their CDN documents when `withCdn`, and with `packagedResources` (when not empty) as the
// packaged-only resources.
void StageLayers(const std::vector<fs::path>& layers, const fs::path& out, bool withCdn,
                 const fs::path& packagedResources);

struct BuiltSample {
  fs::path packaged;   // version 1 packed: the game's packaged data, without entrance.json
  fs::path published;  // version 2 packed: bundles, internal.json (signed) and languages/
  // The key pair made for the build (<dir>/content.key and .pub): the published manifest
  // is signed with it, and the installed game is configured with its public key.
  fs::path signingKey;
  std::string publicKey;
};
// Stages and packs both versions into `dir`, replacing what was there.
BuiltSample BuildSample(const fs::path& sample, const fs::path& dir);
// The same, but keeps an earlier build in `dir` made from the same sources by the same
// program. `rebuilt` tells which happened.
BuiltSample BuildSampleCached(const fs::path& sample, const fs::path& dir, bool* rebuilt = nullptr);

// ---- one run ----

// Where the local servers listen, as the documents and the entry file name them.
struct Addresses {
  std::string http;  // "127.0.0.1:PORT": web front end, CDN and resource roots
  std::string lsHost = "127.0.0.1";
  int lsPort = 0;
};

// Fills each @NAME@ with its value. A placeholder without a value is a DemoError naming
// `origin`, and so is a value that would need escaping inside a JSON string.
std::string Substitute(std::string_view text, const std::map<std::string, std::string>& values,
                       const std::string& origin);

// Makes `www` the servers' root for the published version (replacing what was there).
void Publish(const fs::path& sample, const BuiltSample& built, const fs::path& www, const Addresses& addresses);
// Copies the packaged data to `gameDir` (replacing it) with an entrance.json that names
// the servers and, in every configuration without one, the build's content public key.
void InstallGame(const fs::path& sample, const BuiltSample& built, const fs::path& gameDir,
                 const Addresses& addresses);

// File helpers the steps share.
// Removes a folder with everything in it; a failure is a DemoError naming it.
void RemoveAll(const fs::path& p);
// Holds an exclusive lock on `file` (created when missing) for its lifetime. With no
// `busy` text it waits for the lock; with one, a lock held elsewhere is a DemoError saying it.
class FileLock {
 public:
  explicit FileLock(const fs::path& file, const std::string& busy = {});
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_ = -1;
};
std::string ReadText(const fs::path& file);
void WriteText(const fs::path& file, std::string_view text);
// Copies a folder's contents into `to` (created when missing), replacing files of the
// same names.
void CopyInto(const fs::path& from, const fs::path& to);

}  // namespace t7demo
