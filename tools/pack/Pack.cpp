/*
 * Turns a content folder into an in-memory list of output files and hands that list to
 * WriteOutput. Pack calls Plan, which runs the planning steps over one shared file list, one
 * summary and one fault collector, then signs, rearranges, checks and orders the list. Faults from
 * the steps are gathered and thrown together, so WriteOutput is reached only with a list that
 * passed. The helpers for reading, JSON parsing and folder walking raise PackError, the type that
 * Faults::Check records; other exceptions pass straight through it.
 */
#include "tools/pack/Pack.h"

#include <algorithm>
#include <optional>
#include <set>

#include "T7Framework/Utils/FileIO.h"
#include "T7Framework/Utils/ManifestSignature.h"

namespace Tools::Pack {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void RefuseLink(const fs::path& path) {
  throw PackError(path.string() + ": is a symbolic link; content must be regular files and folders");
}

}  // namespace

// A single fault keeps its own message unchanged. With three, the text starts "3 faults, nothing
// was written:" and each fault follows on its own indented line. The steps must therefore be
// finished before any output is touched, or that heading would be untrue.
void Faults::ThrowIfAny() const {
  if (list_.empty()) return;
  if (list_.size() == 1) throw PackError(list_.front());
  std::string all = std::to_string(list_.size()) + " faults, nothing was written:";
  for (auto& f : list_) all += "\n  " + f;
  throw PackError(all);
}

Bytes ReadFile(const fs::path& path) {
  std::error_code ec;
  // symlink_status looks at the link itself, where status would follow it. The error code is not
  // examined: a path that does not exist is simply no link, and the read below reports it.
  if (fs::is_symlink(fs::symlink_status(path, ec))) RefuseLink(path);
  std::optional<std::string> text;
  try {
    text = T7Framework::Utils::ReadWholeFile(path);
  } catch (const fs::filesystem_error&) {
  }
  // Both ways a read can fail, an empty result and a filesystem_error, end here, so callers see
  // one PackError that Faults::Check can record.
  if (!text) throw PackError(path.string() + ": cannot be read");
  return Bytes(text->begin(), text->end());
}

nlohmann::ordered_json ParseJson(const fs::path& path, const Bytes& bytes) {
  using Json = nlohmann::ordered_json;
  // A member given twice keeps only one of its values, silently: the other may be the
  // faulty one. The walk keeps where it is, to name the place ("Datas[2]").
  struct Level {
    // One entry per object or array still open. An object uses `keys` and `key`, the member being
    // read; an array uses `index`, the number of elements already finished and so the position of
    // the current one.
    bool object;
    std::set<std::string> keys;
    std::string key;
    std::size_t index = 0;
  };
  std::vector<Level> levels;
  std::string repeated;
  auto where = [&] {
    std::string at;
    // The innermost level is left out because it is the object holding the repeated member, and
    // its current key is that member. For a repeat inside the third element of "Datas", the outer
    // levels give "Datas" and then "[2]".
    for (std::size_t i = 0; i + 1 < levels.size(); ++i)
      at += levels[i].object ? (at.empty() ? "" : ".") + levels[i].key : "[" + std::to_string(levels[i].index) + "]";
    return at;
  };
  auto elementDone = [&] {
    // Only arrays count elements. The empty test matters when the outermost value ends, since no
    // level is left then.
    if (!levels.empty() && !levels.back().object) ++levels.back().index;
  };
  Json::parser_callback_t track = [&](int, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
      case Json::parse_event_t::array_start:
        levels.push_back({event == Json::parse_event_t::object_start, {}, {}, 0});
        break;
      case Json::parse_event_t::key:
        levels.back().key = parsed.get<std::string>();
        // Only the first repeat is kept, and parsing goes on, so a syntax error further down is
        // reported in preference to it.
        if (!levels.back().keys.insert(levels.back().key).second && repeated.empty()) {
          std::string at = where();
          repeated = (at.empty() ? "" : at + ": ") + "member \"" + levels.back().key + "\" appears twice";
        }
        break;
      case Json::parse_event_t::object_end:
      case Json::parse_event_t::array_end:
        // The closed container is popped first, because it is itself an element of its parent, and
        // it is the parent's index that must advance.
        levels.pop_back();
        elementDone();
        break;
      case Json::parse_event_t::value:
        elementDone();
        break;
    }
    // Returning true keeps every parsed value; false would drop it from the document.
    return true;
  };
  Json doc;
  try {
    doc = Json::parse(bytes.begin(), bytes.end(), track);
  } catch (const nlohmann::json::parse_error& e) {
    throw PackError(path.string() + ": not valid JSON (" + e.what() + ")");
  }
  if (!repeated.empty()) throw PackError(path.string() + ": " + repeated);
  return doc;
}

std::string RelativeText(const fs::path& path, const fs::path& root) {
  // Works on the text of the paths alone, without touching the disk:
  // content/static/Loading/language.bytes below content/static gives "Loading/language.bytes".
  return path.lexically_relative(root).generic_string();
}

std::vector<fs::path> FilesBelow(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(dir, ec))) RefuseLink(dir);
  // A missing folder gives an empty list, not a fault, which makes an absent static/ folder
  // acceptable.
  if (!fs::is_directory(dir, ec)) return out;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
    const auto name = it->path().filename().string();
    if (!name.empty() && name[0] == '.') {
      // Skipping the entry alone would not be enough: the iterator would still descend into a dot
      // folder and list the ordinary names inside it.
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    // A link would copy whatever it points at, anywhere on the machine, into a folder
    // that is published to everyone.
    if (it->is_symlink()) RefuseLink(it->path());
    if (it->is_regular_file()) out.push_back(it->path());
  }
  // Directory iteration has no fixed order, so the sort is what makes the result repeatable. Whole
  // strings are compared, not path elements: "a-b" comes before "a/b" because '-' sorts before
  // '/'.
  std::sort(out.begin(), out.end(), [&](const fs::path& a, const fs::path& b) {
    return RelativeText(a, dir) < RelativeText(b, dir);
  });
  return out;
}

namespace {

// static/: copied as they are (packaged resources such as "Loading/language.bytes", the
// host probe "checkspeed.txt").
void PlanStatic(const fs::path& content, std::vector<OutputFile>& files, PackSummary& summary) {
  const fs::path dir = content / "static";
  for (auto& file : FilesBelow(dir)) {
    files.push_back({RelativeText(file, dir), ReadFile(file)});
    ++summary.staticFiles;
  }
}

// A document that names others goes after them: a reader that sees it finds what it names.
// Compared by the end of the path, which a published tree keeps.
int WriteOrder(const std::string& path) {
  auto is = [&path](const std::string& name) {
    // The name must be the whole path or follow a slash. "res1/1/android/internal.json" matches
    // "internal.json", while "myinternal.json" does not. The size test comes first so that the
    // index of the character before the name is valid.
    return path == name || (path.size() > name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0 &&
                            path[path.size() - name.size() - 1] == '/');
  };
  if (is("internal.json")) return 4;
  // The signature ranks just below the manifest, so it is already written when the manifest
  // appears.
  if (is(std::string("internal.json") + T7Framework::Utils::ManifestSignature::kSuffix)) return 3;
  if (is("latest.txt")) return 2;
  if (is("audios/version.json")) return 1;
  return 0;
}

}  // namespace

std::string ReadSigningKey(const fs::path& keyFile) {
  std::optional<std::string> text;
  try {
    text = T7Framework::Utils::ReadWholeFile(keyFile);
  } catch (const fs::filesystem_error&) {
  }
  if (!text) throw PackError(keyFile.string() + ": the signing key cannot be read");
  // The public key is derived only to prove that the text is a usable private key, and is then
  // discarded. A bad key is thus reported against its file before any content is planned.
  try {
    (void)T7Framework::Utils::ManifestSignature::PublicKeyOf(*text);
  } catch (const std::exception& e) {
    throw PackError(keyFile.string() + ": " + e.what() + " (make one with t7 keygen)");
  }
  return std::move(*text);
}

std::vector<OutputFile> Plan(const fs::path& content, PackSummary* summary, const PackOptions& options) {
  std::error_code ec;
  if (!fs::is_directory(content, ec)) throw PackError(content.string() + ": content folder not found");
  PackSummary local;
  // Callers that pass no summary still give the steps something to count into.
  PackSummary& s = summary ? *summary : local;
  std::vector<OutputFile> files;
  Faults faults;
  // Each step has its own Check, so a PackError that escapes one ends only that step and the later
  // ones still add their faults. PlanStatic takes no collector, so its first fault ends it.
  faults.Check([&] { PlanBundles(content, files, s, faults); });
  faults.Check([&] { PlanLanguages(content, files, s, faults); });
  faults.Check([&] { PlanAudios(content, files, s, faults); });
  faults.Check([&] { PlanCdnDocuments(content, files, s, faults); });
  faults.Check([&] { PlanStatic(content, files, s); });
  faults.ThrowIfAny();
  if (!options.signingKeyPem.empty()) {
    // The exact bytes a client downloads are signed, so the manifest's own format (and
    // every reader of it) stays as it is.
    for (std::size_t i = 0, n = files.size(); i < n; ++i) {
      // Signing must come before PublishedTree, which moves the manifest below a resource root
      // where this exact comparison would no longer match. The signature is then placed beside the
      // manifest like any other file. The loop bound was taken beforehand, so the appended entry
      // is not visited.
      if (files[i].path != "internal.json") continue;
      const std::string_view bytes(reinterpret_cast<const char*>(files[i].bytes.data()), files[i].bytes.size());
      std::string signature;
      try {
        signature = T7Framework::Utils::ManifestSignature::Sign(options.signingKeyPem, bytes);
      } catch (const std::exception& e) {
        throw PackError(std::string("the signing key: ") + e.what());
      }
      files.push_back({files[i].path + T7Framework::Utils::ManifestSignature::kSuffix,
                       Bytes(signature.begin(), signature.end())});
      s.signedManifest = true;
    }
  }

  if (options.publish) files = PublishedTree(files);

  std::set<std::string> seen;
  for (auto& f : files)
    if (!seen.insert(f.path).second) throw PackError("output " + f.path + " would be written twice");
  // Catches one path used both as a file and as a folder. With outputs "a" and "a/b", the prefix
  // "a" of the second is already in `seen`. `seen` must be complete first, since either of the two
  // may come earlier in the list.
  for (auto& f : files)
    for (std::size_t slash = f.path.find('/'); slash != std::string::npos; slash = f.path.find('/', slash + 1))
      if (seen.count(f.path.substr(0, slash)))
        throw PackError("output " + f.path + " needs a folder where " + f.path.substr(0, slash) + " is a file");

  // A stable sort keeps the planned order among files of equal rank, which is most of what makes
  // the writing order repeatable.
  std::stable_sort(files.begin(), files.end(),
                   [](const OutputFile& a, const OutputFile& b) { return WriteOrder(a.path) < WriteOrder(b.path); });
  return files;
}

PackSummary Pack(const fs::path& content, const fs::path& out, const PackOptions& options) {
  PackSummary summary;
  // Plan throws before WriteOutput is called, so a content fault leaves `out` untouched.
  auto files = Plan(content, &summary, options);
  WriteOutput(content, out, files, summary);
  return summary;
}

}  // namespace Tools::Pack
