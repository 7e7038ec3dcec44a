/*
 * Reads manifest JSON into entries and writes bundle entries back as JSON, refusing bad input by
 * throwing ManifestError. Text goes through WithDocument, which opens it with a per-thread parser,
 * and ForEachObject, which walks the array; each entry is checked before it is handed on. The
 * bundle readers all share ParseBundleVersions and differ in where the text comes from and whether
 * entries arrive as views or as owned records. Callbacks run while the document is still being
 * walked, so a failure further on is thrown after earlier entries have been delivered.
 */
#include "T7Framework/Asset/BundleVersion.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

#include "Engine/Core/Ascii.h"

namespace T7Framework::Asset {

namespace od = simdjson::ondemand;

namespace {

std::string Quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

[[noreturn]] void Fail(std::string_view origin, const std::string& what) {
  throw ManifestError(std::string(origin) + ": " + what);
}

// Builds the position used in error messages, counted from zero: the third entry of "list" is
// "list[2]".
std::string EntryName(std::string_view array, std::size_t index) {
  return std::string(array) + "[" + std::to_string(index) + "]";
}

// The parser keeps its buffers between documents; one per thread, since the main thread
// and a benchmark's helpers may parse at the same time.
od::parser& Parser() {
  // A document borrows this parser's buffers while it is walked, so a callback must not start
  // parsing another document on the same thread; that would pull the buffers from under the outer
  // one.
  thread_local od::parser parser;
  return parser;
}

template <class Body>
void WithDocument(simdjson::padded_string_view view, std::string_view origin, Body&& body) {
  od::document doc;
  if (auto e = Parser().iterate(view).get(doc)) Fail(origin, std::string("not JSON: ") + simdjson::error_message(e));
  od::object root;
  if (auto e = doc.get_object().get(root)) Fail(origin, std::string("not a JSON object: ") + simdjson::error_message(e));
  // The on-demand parser checks values as they are reached, so malformed text deep in the document
  // surfaces while the body runs, not at iterate above.
  body(root);
  // Anything after the root object is a damaged or concatenated document.
  const char* rest = nullptr;
  // After a complete walk the location is past the end and asking for it yields an error; success
  // therefore means some text is left.
  if (doc.current_location().get(rest) == simdjson::SUCCESS) Fail(origin, "unexpected text after the JSON object");
}

// Runs `body` over the document, in place when the text has room for the padding.
template <class Body>
void WithDocument(const std::string& json, std::string_view origin, Body&& body) {
  // simdjson reads in blocks and may touch bytes past the end of the text, so the spare capacity
  // has to cover the padding. With 64 bytes of padding, a 1000-byte text needs a capacity of at
  // least 1064 to skip the copy.
  if (json.capacity() >= json.size() + simdjson::SIMDJSON_PADDING)
    return WithDocument(simdjson::padded_string_view(json.data(), json.size(), json.capacity()), origin, body);
  simdjson::padded_string copy(json.data(), json.size());
  WithDocument(simdjson::padded_string_view(copy), origin, body);
}

std::string_view GetString(od::value v, std::string_view origin, const std::string& where) {
  std::string_view s;
  // The unescaped text lands in the parser's string buffer, so the returned view must be copied if
  // it is to outlive the document.
  if (auto e = v.get_string().get(s)) Fail(origin, where + " is not a string (" + simdjson::error_message(e) + ")");
  return s;
}

std::uint32_t GetCrc(od::value v, std::string_view origin, const std::string& where) {
  std::uint64_t n = 0;
  // Negative numbers, fractions and strings already fail get_uint64; the second test refuses what
  // would lose bits in the cast, so 4294967295 passes and 4294967296 does not.
  if (v.get_uint64().get(n) || n > 0xFFFFFFFFull)
    Fail(origin, where + " is not an unsigned 32-bit integer");
  return static_cast<std::uint32_t>(n);
}

bool IsHex(char c) {
  static constexpr auto kTable = [] {
    std::array<bool, 256> t{};
    // The cast to unsigned char matters here and in the lookup: where char is signed, a byte above
    // 0x7F would otherwise become a negative index.
    for (char d : std::string_view("0123456789abcdefABCDEF")) t[static_cast<unsigned char>(d)] = true;
    return t;
  }();
  return kTable[static_cast<unsigned char>(c)];
}

// Looks at each character without an early exit. An empty text counts as all hexadecimal, so
// callers test the length as well.
bool AllHex(std::string_view s) {
  bool ok = true;
  for (char c : s) ok &= IsHex(c);
  return ok;
}

// Iterates an array member of objects, calling `entry(object, name)` for each.
template <class Entry>
void ForEachObject(od::value v, std::string_view origin, std::string_view member, Entry&& entry) {
  od::array array;
  if (v.get_array().get(array)) Fail(origin, Quote(member) + " is not an array");
  std::size_t index = 0;
  // The array is read forward once, so `entry` has to take what it needs from the object during
  // its call.
  for (auto item : array) {
    od::object object;
    if (item.get_object().get(object)) Fail(origin, EntryName(member, index) + " is not an object");
    entry(object, index);
    ++index;
  }
}

void AppendJsonString(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (char c : s) {
    auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (u < 0x20) {
          out += "\\u00";
          out.push_back(kHex[u >> 4]);
          out.push_back(kHex[u & 15]);
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

}  // namespace

bool IsSafeRelativePath(std::string_view p) {
  if (p.empty() || p.front() == '/' || p.find('\0') != std::string_view::npos) return false;
  // Without two adjacent dots no segment can be "..". A name such as "a..b" does contain them and
  // goes on to the exact check below.
  if (p.find("..") == std::string_view::npos) return true;  // the usual case, by memchr
  // One pass: a NUL anywhere, or a segment that is exactly "..".
  std::size_t segment = 0;
  for (std::size_t i = 0; i <= p.size(); ++i) {
    // A separator is imagined after the last character so that the final segment is tested too.
    // For "a/.." the segment starts at 2 and the loop ends it at 4, giving length 2 and a refusal;
    // "a..b" has length 4 and passes.
    const char c = i < p.size() ? p[i] : '/';
    if (c != '/') continue;
    if (i - segment == 2 && p[segment] == '.' && p[segment + 1] == '.') return false;
    segment = i + 1;
  }
  return true;
}

void CheckRelativePath(std::string_view relativePath, std::string_view origin) {
  if (!IsSafeRelativePath(relativePath))
    Fail(origin, "the relative path " + Quote(relativePath) +
                     " is refused: it is empty, absolute or leads out of its directory");
}

bool IsShellOwnPath(std::string_view relativePath) {
  // Compared without case: a case-insensitive file system would land "Settings.db" on the
  // store as well.
  const std::string p = Engine::Ascii::ToLower(relativePath);
  // Every download's temporary file and resume note ends so; an entry (or a folder of one)
  // named like them could be destroyed by another entry's download, or resumed from it.
  {
    // The note's name is the temporary file's name plus its own suffix, so the ending to look for
    // is ".tmp.validator"; a name ending in ".validator" alone is allowed.
    const std::string note = std::string(kTempSuffix) + std::string(kResumeNoteSuffix);
    std::string_view rest = p;
    for (;;) {
      const auto slash = rest.find('/');
      // With no slash left, the count is npos and the segment is the whole remainder. Folders are
      // tested like file names, so "a.tmp/b" is refused at its first segment.
      const std::string_view segment = rest.substr(0, slash);
      if (segment.ends_with(kTempSuffix) || segment.ends_with(note)) return true;
      if (slash == std::string_view::npos) break;
      rest.remove_prefix(slash + 1);
    }
  }
  static constexpr std::string_view kFiles[] = {
      "settings.db", "settings.db-wal", "settings.db-shm", "settings.db-journal",  // the settings store
      "internal.json", "internal.json.damaged",                                     // the installed manifest
      "lang.a", "pl_pl.a",                                                          // language working copies
      "debuglog",                                                                   // the debug log switch
  };
  // These names match the whole path only: "settings.db" is refused, "sub/settings.db" is not.
  for (auto f : kFiles)
    if (p == f) return true;
  // Folders the shell fills itself: language tables, the voice cache and its index,
  // streamed audio, and the script override folder.
  static constexpr std::string_view kFolders[] = {"languages", "audios", "audiostream", "debug"};
  // Without a slash this is the entire path, so a plain file called "debug" is refused along with
  // "debug/x", while "debugger/x" passes.
  const std::string_view first = std::string_view(p).substr(0, p.find('/'));
  for (auto f : kFolders)
    if (first == f) return true;
  return false;
}

void CheckEntryPath(std::string_view relativePath, std::string_view origin) {
  // The general rule runs first, so an empty, absolute or climbing path is reported as such, not
  // as a clash with the shell's files.
  CheckRelativePath(relativePath, origin);
  if (IsShellOwnPath(relativePath))
    Fail(origin, "the entry " + Quote(relativePath) +
                     " is refused: it would land on one of the shell's own files or folders, or on a temporary file");
}

bool SameMD5(std::string_view a, std::string_view b) {
  // Text that is no digest (empty, say, when nothing was hashed) matches nothing, not even
  // the same text.
  if (a.size() != 32 || b.size() != 32 || !AllHex(a) || !AllHex(b)) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Engine::Ascii::ToLower(a[i]) != Engine::Ascii::ToLower(b[i])) return false;
  return true;
}

namespace {

// Input is either a std::string or an already padded view; the type selects the WithDocument
// overload, and with it whether a copy may be needed.
template <class Input>
void ParseBundleVersions(const Input& json, std::string_view origin,
                         const std::function<void(const BundleVersionView&)>& each) {
  WithDocument(json, origin, [&](od::object& root) {
    bool found = false;
    for (auto field : root) {
      std::string_view key;
      if (field.unescaped_key().get(key)) Fail(origin, "a member name does not parse");
      if (key != "bundleVersions") continue;
      found = true;
      ForEachObject(field.value(), origin, "bundleVersions", [&](od::object& object, std::size_t index) {
        // Messages are only built on the way to an error: this runs for every entry.
        auto fail = [&](std::string_view member, const char* what) {
          Fail(origin, EntryName("bundleVersions", index) + (member.empty() ? "" : ".") + std::string(member) + what);
        };
        BundleVersionView bv;
        // Presence is tracked apart from the values because 0 is a valid size and a valid crc.
        // There is no flag for variant: an entry without it is accepted and keeps an empty one.
        bool hasPath = false, hasSize = false, hasCrc = false, hasMd5 = false;
        // Members may come in any order and unknown ones are skipped; if one is repeated, the
        // later value replaces the earlier.
        for (auto f : object) {
          std::string_view k;
          if (f.unescaped_key().get(k)) fail({}, " has a member name that does not parse");
          if (k == "relativePath") {
            if (f.value().get_string().get(bv.relativePath)) fail(k, " is not a string");
            hasPath = true;
          } else if (k == "variant") {
            if (f.value().get_string().get(bv.variant)) fail(k, " is not a string");
          } else if (k == "size") {
            if (f.value().get_int64().get(bv.size) || bv.size < 0) fail(k, " is not a non-negative integer");
            hasSize = true;
          } else if (k == "crc") {
            std::uint64_t n = 0;
            if (f.value().get_uint64().get(n) || n > 0xFFFFFFFFull) fail(k, " is not an unsigned 32-bit integer");
            bv.crc = static_cast<std::uint32_t>(n);
            hasCrc = true;
          } else if (k == "md5") {
            if (f.value().get_string().get(bv.md5)) fail(k, " is not a string");
            if (bv.md5.size() != 32 || !AllHex(bv.md5))
              fail(k, " is not 32 hexadecimal digits");
            hasMd5 = true;
          }
        }
        if (!hasPath) fail("relativePath", " is missing");
        if (!hasSize) fail("size", " is missing");
        if (!hasCrc) fail("crc", " is missing");
        if (!hasMd5) fail("md5", " is missing");
        // Runs before the callback, so a reader never receives a path that breaks the rules.
        CheckEntryPath(bv.relativePath, origin);
        each(bv);
      });
    }
    // An absent member is an error, whereas an empty array is valid and simply produces no
    // callbacks.
    if (!found) Fail(origin, "the member \"bundleVersions\" is missing");
  });
}

}  // namespace

void ForEachBundleVersionView(const std::string& json, std::string_view origin,
                              const std::function<void(const BundleVersionView&)>& each) {
  ParseBundleVersions(json, origin, each);
}

void ForEachBundleVersionInFile(const std::filesystem::path& file, const std::function<void(BundleVersion&&)>& each) {
  // Loaded straight into a padded buffer: a large manifest is neither zero-filled nor
  // copied before it is parsed.
  simdjson::padded_string text;
  if (auto e = simdjson::padded_string::load(file.string()).get(text))
    throw std::runtime_error("cannot read " + file.string() + ": " + simdjson::error_message(e) +
                             (errno ? std::string(" (") + std::strerror(errno) + ")" : std::string()));
  // The buffer and the origin string both live until this call returns, which covers the whole
  // walk; each entry is turned into an owned record before it is passed on.
  ParseBundleVersions(simdjson::padded_string_view(text), file.string(),
                      [&](const BundleVersionView& v) { each(v.ToRecord()); });
}

// Copies the texts out of the parser's buffers, so the record stays valid after the callback.
BundleVersion BundleVersionView::ToRecord() const {
  BundleVersion bv;
  bv.relativePath.assign(relativePath);
  bv.variant.assign(variant);
  bv.size = size;
  bv.crc = crc;
  bv.md5.assign(md5);
  return bv;
}

void ForEachBundleVersion(const std::string& json, std::string_view origin,
                          const std::function<void(BundleVersion&&)>& each) {
  ForEachBundleVersionView(json, origin, [&](const BundleVersionView& v) { each(v.ToRecord()); });
}

BundleVersionFile ParseBundleVersionFile(const std::string& json, std::string_view origin) {
  BundleVersionFile file;
  // If a later entry fails, the exception discards the entries gathered so far; the caller gets
  // the full list or none.
  ForEachBundleVersion(json, origin, [&](BundleVersion&& bv) { file.bundleVersions.push_back(std::move(bv)); });
  return file;
}

RemoteResVersionList ParseRemoteResVersionList(const std::string& json, std::string_view origin) {
  RemoteResVersionList out;
  WithDocument(json, origin, [&](od::object& root) {
    bool found = false;
    for (auto field : root) {
      std::string_view key;
      if (field.unescaped_key().get(key)) Fail(origin, "a member name does not parse");
      if (key != "list") continue;
      found = true;
      ForEachObject(field.value(), origin, "list", [&](od::object& object, std::size_t index) {
        RemoteResVersion r;
        bool hasPath = false, hasCrc = false;
        for (auto f : object) {
          std::string_view k;
          if (f.unescaped_key().get(k)) Fail(origin, EntryName("list", index) + " has a member name that does not parse");
          if (k == "relativePath") {
            r.relativePath.assign(GetString(f.value(), origin, EntryName("list", index) + ".relativePath"));
            hasPath = true;
          } else if (k == "crc") {
            r.crc = GetCrc(f.value(), origin, EntryName("list", index) + ".crc");
            hasCrc = true;
          }
        }
        if (!hasPath) Fail(origin, EntryName("list", index) + ".relativePath is missing");
        if (!hasCrc) Fail(origin, EntryName("list", index) + ".crc is missing");
        // Only the general path rule applies to this list; names that CheckEntryPath refuses for
        // bundle entries, such as those under "audios", are accepted.
        CheckRelativePath(r.relativePath, origin);
        out.list.push_back(std::move(r));
      });
    }
    if (!found) Fail(origin, "the member \"list\" is missing");
  });
  return out;
}

// Writes the members that the parser requires, plus variant even when it is empty. Values are
// written as they stand, without the path and digest checks made on reading.
void AppendBundleVersionJson(std::string& out, const BundleVersion& bv) {
  out += "{\"relativePath\":";
  AppendJsonString(out, bv.relativePath);
  out += ",\"variant\":";
  AppendJsonString(out, bv.variant);
  out += ",\"size\":";
  out += std::to_string(bv.size);
  out += ",\"crc\":";
  out += std::to_string(bv.crc);
  out += ",\"md5\":";
  AppendJsonString(out, bv.md5);
  out.push_back('}');
}

std::string SerializeBundleVersionFile(const BundleVersionFile& file) {
  std::string out(kBundleVersionFileHead);
  bool first = true;
  for (const auto& bv : file.bundleVersions) {
    // The comma goes before each entry but the first, so none trails the last; an empty list gives
    // {"bundleVersions":[]}, which parses back as an empty list.
    if (!first) out.push_back(',');
    first = false;
    AppendBundleVersionJson(out, bv);
  }
  out += kBundleVersionFileTail;
  return out;
}

}  // namespace T7Framework::Asset
