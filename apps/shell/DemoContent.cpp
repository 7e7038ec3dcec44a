/*
 * Turns the sample game's sources into a content set to ship with the game and a signed one to
 * serve as an update, then lays both out for a run. BuildSampleCached compares a fingerprint of
 * the sources with the one stored beside the last build and calls BuildSample when they differ;
 * that stages the version folders on top of each other, generating texts, sounds and clips on the
 * way, and packs the result. Publish and InstallGame take the finished build and fill in the
 * servers' addresses, which are known only per run. The steps share state through files on disk,
 * and the failures checked for here are thrown as DemoError.
 */
#include "apps/shell/DemoContent.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "Engine/Audio/WavWriter.h"
#include "Engine/Core/Ascii.h"
#include "T7Framework/Utils/FileIO.h"
#include "T7Framework/Utils/ManifestSignature.h"
#include "T7Framework/Utils/MD5Helper.h"
#include "T7Framework/launch/Entrance.h"
#include "T7Framework/Config/Enums.h"
#include "tools/pack/Pack.h"

namespace t7demo {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kTextsFile = "texts.json";
// Holds the fingerprint of the sources a finished build was made from.
constexpr const char* kStamp = "sample.stamp";
constexpr const char* kSoundsFile = "sounds.json";

// The error_code form reports a missing or unreachable path as "not a directory" instead of
// throwing, so callers can probe freely.
bool IsDirectory(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

// content/v1, content/v2, ... up to `version`, each of which must exist.
std::vector<fs::path> VersionFolders(const fs::path& sample, int version) {
  // Oldest first, which matters to StageLayers: later folders overwrite earlier ones. Version 2
  // gives v1, v2; version 0 gives an empty list.
  std::vector<fs::path> dirs;
  for (int v = 1; v <= version; ++v) {
    fs::path dir = sample / "content" / ("v" + std::to_string(v));
    if (!IsDirectory(dir)) throw DemoError(dir.string() + ": the sample has no content folder for version " + std::to_string(v));
    dirs.push_back(dir);
  }
  return dirs;
}

void ReadSection(const Json& doc, const char* section, const fs::path& file, const std::set<std::string>& languages,
                 TextTable& into) {
  // Adds one section to `into` without clearing it. A section may be absent, so that a later
  // version can carry just the texts it changes.
  auto it = doc.find(section);
  if (it == doc.end()) return;
  if (!it->is_object()) throw DemoError(fmt::format("{}: \"{}\" must be an object of keys", file.string(), section));
  for (auto& [key, byLanguage] : it->items()) {
    // The lambda takes unsigned char because std::isspace is undefined for negative values, which
    // the bytes of UTF-8 text are where char is signed.
    if (key.empty() || std::any_of(key.begin(), key.end(), [](unsigned char c) { return std::isspace(c); }))
      throw DemoError(fmt::format("{}: the key \"{}\" is empty or holds blanks", file.string(), key));
    if (!byLanguage.is_object())
      throw DemoError(fmt::format("{}: key \"{}\" must map language codes to texts", file.string(), key));
    for (auto& [code, text] : byLanguage.items()) {
      // A code outside the list would otherwise be dropped in silence, since tables are written
      // for listed languages alone.
      if (!languages.count(code))
        throw DemoError(fmt::format("{}: key \"{}\" has a text for \"{}\", which is not in \"languages\"", file.string(),
                                    key, code));
      if (!text.is_string()) throw DemoError(fmt::format("{}: key \"{}\", language {}: the text must be a string", file.string(), key, code));
      // Overwrites one language of one key. If v1 has "Play" in en and zh_CN and v2 gives en
      // alone, the zh_CN text of v1 stays.
      into[key][code] = text.get<std::string>();
    }
  }
}

// Each lookup lower-cases its key, so two keys that differ only in case would be one row.
void CheckKeysDistinct(const Texts& texts, const fs::path& file) {
  // Maps the lower-cased key to its first spelling, so the error can quote both. One map serves
  // both tables: "Start" in launch and "START" in game clash too, as both become "start".
  std::map<std::string, std::string> seen;
  for (const TextTable* table : {&texts.launch, &texts.game})
    for (auto& [key, unused] : *table) {
      auto [it, fresh] = seen.emplace(Engine::Ascii::ToLower(key), key);
      if (!fresh)
        throw DemoError(fmt::format("{}: the keys \"{}\" and \"{}\" are the same key to the client (it ignores case)",
                                    file.string(), it->second, key));
    }
}

// Folds paths, file contents and the running program into one digest, so a file added, renamed or
// edited leads to a new build.
std::string Fingerprint(const fs::path& sample) {
  std::vector<fs::path> files;
  for (auto it = fs::recursive_directory_iterator(sample); it != fs::recursive_directory_iterator(); ++it)
    if (it->is_regular_file()) files.push_back(it->path());
  // Directory iteration has no fixed order; without the sort, unchanged sources could give a
  // different digest.
  std::sort(files.begin(), files.end());
  std::string all;
  for (auto& f : files) {
    // The path is relative with forward slashes, and the zero byte and newline keep one entry's
    // path and digest from running into the next.
    all += f.lexically_relative(sample).generic_string();
    all += '\0';
    all += T7Framework::Utils::MD5Helper::FileMD5(f.string());
    all += '\n';
  }
  // A rebuilt program may pack differently: its identity is part of the fingerprint.
  std::error_code ec;
  // Where this link cannot be read, the program's identity is left out and the sources alone
  // decide.
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    all += self.string();
    all += std::to_string(fs::file_size(self, ec));
    all += std::to_string(fs::last_write_time(self, ec).time_since_epoch().count());
  }
  return T7Framework::Utils::MD5Helper::ToMD5(all);
}

}  // namespace

// A path that does not exist is no error to remove_all, so callers use this to get a clean start
// without checking first.
void RemoveAll(const fs::path& p) {
  std::error_code ec;
  fs::remove_all(p, ec);
  if (ec) throw DemoError(fmt::format("{}: cannot be removed ({})", p.string(), ec.message()));
}

// An empty `busy` means wait until the lock is free; any other text means give up at once and
// throw that text. O_CLOEXEC keeps the descriptor out of programs started later, which would
// otherwise share the lock and could hold it after this process lets go.
FileLock::FileLock(const fs::path& file, const std::string& busy) {
  fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) throw DemoError(file.string() + ": cannot be opened as a lock");
  // The descriptor is closed by hand on failure because the destructor does not run when a
  // constructor throws.
  if (::flock(fd_, busy.empty() ? LOCK_EX : LOCK_EX | LOCK_NB) != 0) {
    ::close(fd_);
    throw DemoError(busy.empty() ? file.string() + ": cannot be locked" : busy);
  }
}

// The lock file itself stays on disk. Removing it would let one process lock the old file while
// another creates and locks a new one under the same name.
FileLock::~FileLock() {
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
}

// Gives the folder under one resource root where the update is placed; Publish uses it with
// "res1".
std::string UpdateLocation(const std::string& resourceRoot) {
  return resourceRoot + "/" + kUpdatePath + "/pc";
}

// Folds both ways a read can fail, an empty result and a filesystem_error, into one DemoError.
std::string ReadText(const fs::path& file) {
  std::optional<std::string> text;
  try {
    text = T7Framework::Utils::ReadWholeFile(file);
  } catch (const fs::filesystem_error&) {
  }
  if (!text) throw DemoError(file.string() + ": cannot be read");
  // The move is needed: `*text` is not a plain local variable, so returning it without std::move
  // would copy the string.
  return std::move(*text);
}

void WriteText(const fs::path& file, std::string_view text) {
  // The result is not checked here: if the folder could not be made, opening the file fails and
  // the test at the end reports it.
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Closed before the test, because buffered bytes may be written only now and a full disk would
  // show up here.
  out.close();
  if (!out) throw DemoError(file.string() + ": cannot be written");
}

// Merges instead of replacing: files of the same name are overwritten, others in `to` stay.
// Layering versions relies on this.
void CopyInto(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::create_directories(to, ec);
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  if (ec) throw DemoError(fmt::format("cannot copy {} to {}: {}", from.string(), to.string(), ec.message()));
}

// A given hint is final: if it is not a sample folder the call throws, and does not fall back to
// another copy that the caller did not ask for.
fs::path FindSample(const std::string& hint) {
  auto holdsSample = [](const fs::path& p) { return IsDirectory(p / "content" / "v1") && fs::exists(p / "entrance.json"); };
  if (!hint.empty()) {
    if (!holdsSample(hint)) throw DemoError(hint + ": not the sample game's folder (no content/v1 and entrance.json)");
    return fs::absolute(hint);
  }
  // Candidates are collected in order of preference, the environment variable first, and kept so
  // that the error can list where the search went.
  std::vector<fs::path> tried;
  if (const char* src = std::getenv("T7_SOURCE_DIR"); src && *src) tried.push_back(fs::path(src) / "samples" / "demo");
  // This file sits in apps/shell of the source tree the program was built from.
  tried.push_back(fs::path(__FILE__).parent_path().parent_path().parent_path() / "samples" / "demo");
  for (auto& p : tried)
    if (holdsSample(p)) return p;
  std::string where;
  for (auto& p : tried) where += "\n  " + p.string();
  throw DemoError("cannot find the sample game's sources; looked in:" + where + "\npass the folder with --sample");
}

// With `over` the result starts as a copy of the earlier version's texts and the file is laid on
// top; with null it starts empty.
Texts ReadTexts(const fs::path& file, const Texts* over) {
  // With exceptions turned off, bad JSON yields a discarded value, which the next line tests
  // together with the type.
  Json doc = Json::parse(ReadText(file), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) throw DemoError(file.string() + ": not a JSON object");
  Texts texts = over ? *over : Texts{};
  // The list may be missing as long as an earlier version supplied one. New codes are appended,
  // and codes already known are kept.
  if (auto it = doc.find("languages"); it != doc.end()) {
    if (!it->is_array()) throw DemoError(file.string() + ": \"languages\" must be an array of language codes");
    for (auto& code : *it) {
      auto parsed = code.is_string() ? T7Framework::ParseEnum<T7Framework::EnumLanguage>(code.get<std::string>())
                                     : std::nullopt;
      // NONE is tested separately because it is a member of the enumeration and parses without
      // error, yet names no language.
      if (!parsed || *parsed == T7Framework::EnumLanguage::NONE)
        throw DemoError(file.string() + ": \"languages\" holds " + code.dump() + ", not a language code such as en or zh_CN");
      // Skips duplicates: a code listed twice would make WriteLanguageTables create the same table
      // twice and fail.
      if (std::find(texts.languages.begin(), texts.languages.end(), code.get<std::string>()) == texts.languages.end())
        texts.languages.push_back(code.get<std::string>());
    }
  }
  if (texts.languages.empty()) throw DemoError(file.string() + ": no \"languages\" listed");
  const std::set<std::string> known(texts.languages.begin(), texts.languages.end());
  ReadSection(doc, "launch", file, known, texts.launch);
  ReadSection(doc, "game", file, known, texts.game);
  // Looks at the merged tables, so moving a key from launch in v1 to game in v2 is refused too:
  // the v1 entry is still there.
  for (auto& [key, unused] : texts.game)
    if (texts.launch.count(key)) throw DemoError(fmt::format("{}: the key \"{}\" is both a launch and a game text", file.string(), key));
  CheckKeysDistinct(texts, file);
  return texts;
}

// Writes one table per language into a single SQLite file, each with the rows of all given text
// tables. Keys must be distinct once lower-cased, which ReadTexts has checked, or the primary key
// rejects the second row.
void WriteLanguageTables(const fs::path& file, const std::vector<std::string>& languages,
                         const std::vector<const TextTable*>& tables) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  // An older file would still hold its tables and make CREATE TABLE fail. A missing one is fine,
  // so the error code is ignored.
  fs::remove(file, ec);
  try {
    SQLite::Database db(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // Rolls back if an exception leaves the block before the commit, and spares SQLite a commit
    // for each inserted row.
    SQLite::Transaction tx(db);
    for (const auto& code : languages) {
      // Codes were checked against the language enumeration, so quoting is all they need.
      db.exec("CREATE TABLE \"" + code + "\" (Id TEXT PRIMARY KEY NOT NULL, Langugae TEXT NOT NULL)");
      // Prepared after the table exists, since SQLite resolves table names while preparing. One
      // statement then serves all rows of the language.
      SQLite::Statement insert(db, "INSERT INTO \"" + code + "\" (Id, Langugae) VALUES (?, ?)");
      for (const TextTable* table : tables)
        for (auto& [key, byLanguage] : *table) {
          auto text = byLanguage.find(code);
          // A missing translation leaves no row, not an empty text.
          if (text == byLanguage.end()) continue;
          insert.bind(1, Engine::Ascii::ToLower(key));
          insert.bind(2, text->second);
          insert.exec();
          // SQLite refuses new values on a statement that has been stepped until it is reset.
          insert.reset();
        }
    }
    tx.commit();
  } catch (const SQLite::Exception& e) {
    throw DemoError(fmt::format("{}: cannot write the language tables ({})", file.string(), e.what()));
  }
}

// The sample's sounds are described, not stored: "sounds.json" maps a content path to a
// melody (notes of [hz, seconds] at "level" and "rate"), written as WAV or Ogg Vorbis by
// the path's extension.
void GenerateSounds(const fs::path& file, const fs::path& out) {
  // Parsed with exceptions on, unlike ReadTexts, so that the parser's own message with the
  // position can go into the error.
  Json doc;
  try {
    doc = Json::parse(ReadText(file));
  } catch (const Json::exception& e) {
    throw DemoError(fmt::format("{}: not valid JSON ({})", file.string(), e.what()));
  }
  if (!doc.is_object()) throw DemoError(file.string() + ": must map content paths to sounds");
  for (auto& [path, desc] : doc.items()) {
    const auto where = fmt::format("{}: \"{}\"", file.string(), path);
    const auto notes = desc.value("notes", Json::array());
    const int rate = desc.value("rate", 48000);
    const double level = desc.value("level", 0.3);
    // The path test looks for ".." anywhere, so a name like "a..b.ogg" is turned down as well. The
    // bounds on `rate` also keep the divisions below away from zero.
    if (!notes.is_array() || notes.empty() || rate < 8000 || rate > 192000 || fs::path(path).is_absolute() ||
        path.find("..") != std::string::npos)
      throw DemoError(where + ": needs notes, a rate from 8000 to 192000 and a path inside the content");
    std::vector<float> samples;
    for (auto& n : notes) {
      if (!n.is_array() || n.size() != 2 || !n[0].is_number() || !n[1].is_number())
        throw DemoError(where + ": a note is [hz, seconds]");
      const double hz = n[0].get<double>(), seconds = n[1].get<double>();
      // Fractions of a sample are cut off: 0.5 seconds at 48000 gives 24000 samples, and a note
      // shorter than one sample gives none.
      const auto count = static_cast<std::size_t>(seconds * rate);
      // The fade lasts 0.005 * rate samples, 240 at a rate of 48000. Sample 0 is silent, sample
      // 120 is at half strength, and from 240 on the factor is 1 until the same slope falls at the
      // end.
      for (std::size_t i = 0; i < count; ++i) {
        // A short fade at both ends of each note keeps the joins from clicking.
        const double edge = std::min({1.0, i / (0.005 * rate), (count - i) / (0.005 * rate)});
        samples.push_back(static_cast<float>(level * edge * std::sin(2 * 3.141592653589793 * hz * i / rate)));
      }
    }
    // The Ogg encoder numbers its stream at random: a sound made once is reused, so that
    // both versions of the sample carry the same bytes and an unchanged bundle stays unchanged.
    static std::map<std::string, std::vector<std::uint8_t>> made;
    // The key joins path and full description, so an edited melody is made anew, while the same
    // sound met again in this process is taken from the map.
    auto& bytes = made[path + '\n' + desc.dump()];
    // Looking up an unknown key inserts an empty vector, so empty stands for "not made yet".
    if (bytes.empty()) {
      const bool ogg = fs::path(path).extension() == ".ogg";
      bytes = ogg ? Engine::Audio::EncodeOggVorbis(samples, 1, rate) : Engine::Audio::EncodeWav(samples, 1, rate);
    }
    WriteText(out / path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
}

// The packaged clips are described, not stored: "videos/clips.json" among the packaged
// resources maps a clip's path to a test picture of the ffmpeg tool ("testsrc", ...) with
// its seconds, size and rate. The description itself is not shipped.
void GenerateClips(const fs::path& resources) {
  // Works in the staged copy of the resources, not in the sample's sources: the description file
  // is deleted at the end, so passing the source folder would lose it.
  const fs::path file = resources / "videos" / "clips.json";
  std::error_code ec;
  if (!fs::exists(file, ec)) return;
  Json doc;
  try {
    doc = Json::parse(ReadText(file));
  } catch (const Json::exception& e) {
    throw DemoError(fmt::format("{}: not valid JSON ({})", file.string(), e.what()));
  }
  if (!doc.is_object()) throw DemoError(file.string() + ": must map clip paths to test pictures");
  // The picture name stands unquoted in the command line below, so letters, digits and underscores
  // are all it may hold.
  auto plain = [](const std::string& v) {
    return !v.empty() && std::all_of(v.begin(), v.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
  };
  for (auto& [path, desc] : doc.items()) {
    const auto where = fmt::format("{}: \"{}\"", file.string(), path);
    const std::string pattern = desc.value("pattern", std::string("testsrc"));
    const double seconds = desc.value("seconds", 2.0);
    const int width = desc.value("width", 320), height = desc.value("height", 180), rate = desc.value("rate", 15);
    // A single quote in the path is refused because the command wraps the path in single quotes.
    if (!plain(pattern) || seconds <= 0 || seconds > 60 || width < 16 || width > 1920 || height < 16 || height > 1920 ||
        rate < 1 || rate > 60 || fs::path(path).is_absolute() || path.find("..") != std::string::npos ||
        path.find('\'') != std::string::npos)
      throw DemoError(where + ": needs a test picture name, 0 to 60 seconds, a size from 16 to 1920 and a rate from 1 to 60");
    const fs::path clip = resources / path;
    fs::create_directories(clip.parent_path());
    // With the defaults this makes 2 seconds at 15 pictures a second, 30 frames of 320x180. Input
    // comes from /dev/null so that ffmpeg does not read the terminal, and -y replaces an existing
    // clip without asking.
    const std::string command =
        fmt::format("ffmpeg -v error -y -f lavfi -i {}=duration={}:size={}x{}:rate={} -pix_fmt yuv420p -c:v mpeg4 '{}' </dev/null",
                    pattern, seconds, width, height, rate, clip.string());
    // A missing tool also ends here, since the shell then returns a non-zero status.
    if (std::system(command.c_str()) != 0)
      throw DemoError(where + ": the ffmpeg tool could not make the clip (./dev setup installs it)");
  }
  fs::remove(file, ec);
}

// Stages versions 1 to `version` without their cdn folders. An empty path tells StageLayers to
// leave the packaged resources out.
void StageVersion(const fs::path& sample, int version, const fs::path& out, bool packaged) {
  StageLayers(VersionFolders(sample, version), out, false, packaged ? sample / "packaged" : fs::path());
}

// Lays the folders over each other in the given order, so a later file replaces an earlier one of
// the same name. Texts are the exception: they are merged key by key in memory and written once at
// the end.
void StageLayers(const std::vector<fs::path>& layers, const fs::path& out, bool withCdn, const fs::path& packagedResources) {
  RemoveAll(out);
  fs::create_directories(out);
  Texts texts;
  bool haveTexts = false;
  for (const fs::path& dir : layers) {
    for (auto it = fs::directory_iterator(dir); it != fs::directory_iterator(); ++it) {
      const std::string name = it->path().filename().string();
      if (name == "cdn" && !withCdn) continue;  // the sample publishes them per run, with the servers' addresses
      if (name == kSoundsFile) {
        GenerateSounds(it->path(), out);
        continue;
      }
      if (name == "languages" && it->is_directory()) {
        // Other files beside the texts are copied as they are. The generated tables come after all
        // layers, so a copied file named like one, such as en.db, is replaced.
        for (auto& f : fs::directory_iterator(it->path())) {
          if (f.path().filename() == kTextsFile) {
            // Passing the texts gathered so far is what makes a later layer an addition instead of
            // a replacement.
            texts = ReadTexts(f.path(), haveTexts ? &texts : nullptr);
            haveTexts = true;
          } else {
            fs::create_directories(out / "languages");
            fs::copy(f.path(), out / "languages" / f.path().filename(),
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
          }
        }
        continue;
      }
      if (it->is_directory())
        CopyInto(it->path(), out / name);
      else
        fs::copy_file(it->path(), out / name, fs::copy_options::overwrite_existing);
    }
  }
  // `layers` is tested before front(), which is undefined on an empty list.
  if (!haveTexts)
    throw DemoError(((layers.empty() ? fs::path("content") : layers.front()) / "languages" / kTextsFile).string() +
                    ": missing");
  // One file per language with a single table: en and zh_CN give en.db and zh_CN.db. The launch
  // file further down holds both tables in one file.
  for (const auto& code : texts.languages)
    WriteLanguageTables(out / "languages" / (code + ".db"), {code}, {&texts.launch, &texts.game});

  if (!packagedResources.empty()) {
    const fs::path& resources = packagedResources;
    // The folder may be missing; the launch table is still written, as it comes from the texts.
    if (IsDirectory(resources)) CopyInto(resources, out / "static");
    GenerateClips(out / "static");
    // The launch table holds only what the launch shows, in every language.
    WriteLanguageTables(out / "static" / "Loading" / "language.bytes", texts.languages, {&texts.launch});
  }
}

// Wipes `dir` first, the old key pair included, so each build signs with a new key. A game
// installed from an earlier build holds the old public key and has to be installed again.
BuiltSample BuildSample(const fs::path& sample, const fs::path& dir) {
  RemoveAll(dir);
  // The public key starts empty and is filled in once the pair exists.
  BuiltSample built{dir / "packaged", dir / "published", dir / "content.key", {}};
  // A key of the build's own: the demo publishes signed content and its shell checks it.
  const auto pair = T7Framework::Utils::ManifestSignature::Generate();
  built.publicKey = pair.publicKey;
  WriteText(built.signingKey, pair.privateKeyPem);
  // Narrows the private key file to its owner, since WriteText creates it with the default
  // permissions.
  fs::permissions(built.signingKey, fs::perms::owner_read | fs::perms::owner_write);
  // The public key is kept on disk so that BuildSampleCached can return it without building.
  WriteText(dir / "content.pub", pair.publicKey + "\n");
  Tools::Pack::PackOptions signing;
  signing.signingKeyPem = pair.privateKeyPem;
  try {
    // The packaged set is version 1 with the shipped resources, packed without signing options.
    // The published set is version 1 with 2 laid over it, signed, and without those resources.
    StageVersion(sample, 1, dir / "stage-v1", true);
    Tools::Pack::Pack(dir / "stage-v1", built.packaged);
    StageVersion(sample, 2, dir / "stage-v2", false);
    Tools::Pack::Pack(dir / "stage-v2", built.published, signing);
  } catch (const Tools::Pack::PackError& e) {
    throw DemoError(std::string("the sample does not pack: ") + e.what());
  }
  RemoveAll(dir / "stage-v1");
  RemoveAll(dir / "stage-v2");
  return built;
}

// Returns the last build if it still matches, otherwise builds anew. `rebuilt` may be null when
// the caller does not care which it was.
BuiltSample BuildSampleCached(const fs::path& sample, const fs::path& dir, bool* rebuilt) {
  const std::string fingerprint = Fingerprint(sample);
  BuiltSample built{dir / "packaged", dir / "published", dir / "content.key", {}};
  std::error_code ec;
  // The stamp alone is not enough: someone may have deleted an output since, so each is checked.
  // The stamp is read last, after exists() has confirmed it, because ReadText throws on a missing
  // file.
  if (fs::exists(dir / kStamp, ec) && IsDirectory(built.packaged) && IsDirectory(built.published) &&
      fs::exists(built.signingKey, ec) && fs::exists(dir / "content.pub", ec) &&
      fs::exists(built.published / "internal.json.sig", ec) && ReadText(dir / kStamp) == fingerprint) {
    // Strips the newline that BuildSample writes after the key.
    built.publicKey = std::string(Engine::Ascii::Trim(ReadText(dir / "content.pub"), " \r\n"));
    if (rebuilt) *rebuilt = false;
    return built;
  }
  // Clears the old stamp along with the rest of `dir`, so a failed build cannot be mistaken for
  // the previous one.
  built = BuildSample(sample, dir);
  // Written last: a build that stopped half-way has no stamp and is made again.
  WriteText(dir / kStamp, fingerprint);
  if (rebuilt) *rebuilt = true;
  return built;
}

// Replaces @NAME@ marks, where NAME is made of capitals, digits and underscores. Other uses of "@"
// pass through unchanged, and inserted values are not searched again; `origin` serves the error
// messages.
std::string Substitute(std::string_view text, const std::map<std::string, std::string>& values,
                       const std::string& origin) {
  std::string out;
  std::size_t pos = 0;
  for (;;) {
    const auto open = text.find('@', pos);
    if (open == std::string_view::npos) break;
    const auto close = text.find('@', open + 1);
    // Without a closing "@" the name is empty, which the next test treats as ordinary text.
    const std::string_view name = close == std::string_view::npos ? std::string_view{} : text.substr(open + 1, close - open - 1);
    const bool placeholder = !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
      return std::isupper(c) || std::isdigit(c) || c == '_';
    });
    if (!placeholder) {
      // Copies up to and including this "@" and goes on right behind it, because the closing one
      // may open a real mark. In "a@b@LS_PORT@" the pair around "b" fails, then the second "@"
      // starts LS_PORT.
      out.append(text.substr(pos, open + 1 - pos));
      pos = open + 1;
      continue;
    }
    auto it = values.find(std::string(name));
    if (it == values.end()) throw DemoError(fmt::format("{}: no value for the placeholder @{}@", origin, name));
    // Values go in without escaping, so a quote, backslash or line break would damage the JSON
    // around them.
    if (it->second.find_first_of("\"\\\n\r\t") != std::string::npos)
      throw DemoError(fmt::format("{}: the value of @{}@ cannot stand inside a JSON string", origin, name));
    out.append(text.substr(pos, open - pos));
    out.append(it->second);
    pos = close + 1;
  }
  out.append(text.substr(pos));
  return out;
}

namespace {

std::map<std::string, std::string> PlaceholderValues(const Addresses& a) {
  // These are all the marks the sample's documents may use; Substitute throws on another name.
  return {{"HTTP_HOST", a.http}, {"LS_HOST", a.lsHost}, {"LS_PORT", std::to_string(a.lsPort)}};
}

}  // namespace

// Builds the web folder from scratch: the signed update under res1, a second root pointing at it,
// and the CDN documents for these addresses.
void Publish(const fs::path& sample, const BuiltSample& built, const fs::path& www, const Addresses& addresses) {
  RemoveAll(www);
  const fs::path location = www / UpdateLocation("res1");
  CopyInto(built.published, location);
  // The host probe is answered by t7 serve without a file; a plain web server needs one.
  WriteText(www / "cdn" / "checkspeed.txt", "ok\n");
  std::error_code ec;
  // The target is relative and so resolves against the link's own folder; `www` can be moved as a
  // whole. Both roots serve the same files.
  fs::create_directory_symlink("res1", www / "res2", ec);
  if (ec) throw DemoError(fmt::format("{}: cannot link the second resource root ({})", (www / "res2").string(), ec.message()));

  // The documents name the servers, so they are made for each run: substituted into a
  // folder beside the served one, then packed into its cdn/.
  const fs::path stage = www.string() + ".cdn-stage";
  // Clears what an interrupted run may have left; the removal at the end is reached only on
  // success.
  RemoveAll(stage);
  const auto values = PlaceholderValues(addresses);
  // Version 1 is written first, so a document of the same name in version 2 replaces it.
  for (const fs::path& dir : VersionFolders(sample, 2)) {
    const fs::path cdn = dir / "cdn";
    if (!IsDirectory(cdn)) continue;
    for (auto it = fs::recursive_directory_iterator(cdn); it != fs::recursive_directory_iterator(); ++it) {
      if (!it->is_regular_file()) continue;
      WriteText(stage / "cdn" / it->path().lexically_relative(cdn),
                Substitute(ReadText(it->path()), values, it->path().string()));
    }
  }
  try {
    for (auto& file : Tools::Pack::Plan(stage)) {
      // Writes just the planned files under cdn/ and drops anything else the plan holds, so
      // nothing lands beside the update by accident.
      if (file.path.rfind("cdn/", 0) != 0) continue;
      WriteText(www / file.path, std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()));
    }
  } catch (const Tools::Pack::PackError& e) {
    throw DemoError(std::string("the sample's CDN documents do not pack: ") + e.what());
  }
  RemoveAll(stage);
}

// Replaces the whole game folder, so anything a previous run saved in it is gone. The build must
// be finished before this is called.
void InstallGame(const fs::path& sample, const BuiltSample& built, const fs::path& gameDir, const Addresses& addresses) {
  RemoveAll(gameDir);
  CopyInto(built.packaged, gameDir);
  // On desktop the script loader reads these development folders of the game directory
  // before the bundles: shipped, they would hide every script the update brings.
  for (const char* dev : {"T7Framework", "Scripts"})
    if (IsDirectory(gameDir / dev))
      throw DemoError((gameDir / dev).string() + ": a script folder in the packaged data would take the place of the "
                      "bundled scripts on desktop");
  const fs::path source = sample / "entrance.json";
  std::string text = Substitute(ReadText(source), PlaceholderValues(addresses), source.string());
  if (!built.publicKey.empty()) {
    // A text that does not parse, or has no "configs" array, is left as it is; the check by
    // EntranceFile below then judges it.
    auto doc = nlohmann::ordered_json::parse(text, nullptr, false);
    if (doc.is_object() && doc.contains("configs") && doc["configs"].is_array()) {
      // A config that brings its own key keeps it; the build's key fills in where none is given.
      for (auto& config : doc["configs"])
        if (config.is_object() && !config.contains("ContentPublicKey")) config["ContentPublicKey"] = built.publicKey;
      text = doc.dump(2) + "\n";
    }
  }
  try {
    // Run for its checks alone, the result is dropped. A faulty entrance file is thus reported
    // here, before it is written, and not when the game starts.
    T7Framework::EntranceFile::Parse(text, source.string());
  } catch (const std::exception& e) {
    throw DemoError(e.what());
  }
  WriteText(gameDir / T7Framework::EntranceFile::kFileName, text);
  // What the desktop native SDK layer answers when the sample runs as a phone build.
  const fs::path profile = sample / "nativesdk.json";
  // The profile is optional; without it nothing is written and the install still succeeds.
  if (fs::exists(profile)) WriteText(gameDir / "nativesdk.json", ReadText(profile));
}

}  // namespace t7demo
