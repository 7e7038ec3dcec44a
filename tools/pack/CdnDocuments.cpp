#include <map>

#include <nlohmann/json.hpp>

#include "tools/pack/Pack.h"

namespace Tools::Pack {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

bool IsVersion(const std::string& s) {
  if (s.empty() || s.size() > 18 || (s.size() > 1 && s[0] == '0')) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

// A CDN directory holds one file per published version, "<version>.txt", each naming the
// version that supersedes it in "next_version", and "latest.txt", a copy of the newest
// document, which names none. A client that last saw version v walks the links from v's
// file; one that saw none reads latest.txt.
void PlanCdnDocuments(const fs::path& content, std::vector<OutputFile>& files, PackSummary& summary, Faults& faults) {
  const fs::path root = content / "cdn";
  // directory (relative to cdn/) -> version -> source
  std::map<std::string, std::map<long long, fs::path>> dirs;
  for (auto& file : FilesBelow(root))
    faults.Check([&] {
      std::string stem = file.stem().string();
      if (file.extension() != ".json" || !IsVersion(stem))
        throw PackError(file.string() + ": CDN sources are named <version>.json with a whole-number version");
      if (file.parent_path() == root)
        throw PackError(file.string() + ": a CDN source must sit in a directory below cdn/");
      dirs[RelativeText(file.parent_path(), root)][std::stoll(stem)] = file;
    });
  for (auto& [dir, versions] : dirs) {
    Json newest;
    for (auto it = versions.begin(); it != versions.end(); ++it)
      faults.Check([&] {
        Bytes raw = ReadFile(it->second);
        Json body = ParseJson(it->second, raw);
        if (!body.is_object()) throw PackError(it->second.string() + ": a CDN document must be a JSON object");
        if (body.contains("version") || body.contains("next_version"))
          throw PackError(it->second.string() + ": \"version\" and \"next_version\" are written by the pack");
        Json doc;
        doc["version"] = it->first;
        if (auto next = std::next(it); next != versions.end()) doc["next_version"] = next->first;
        for (auto& [key, value] : body.items()) doc[key] = value;
        std::string text = doc.dump();
        files.push_back({"cdn/" + dir + "/" + std::to_string(it->first) + ".txt", Bytes(text.begin(), text.end())});
        newest = std::move(doc);
      });
    std::string text = newest.dump();
    files.push_back({"cdn/" + dir + "/latest.txt", Bytes(text.begin(), text.end())});
    ++summary.cdnDirectories;
  }
}

}  // namespace Tools::Pack
