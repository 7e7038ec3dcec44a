#include <algorithm>
#include <cctype>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "Engine/Bundle/BundleBuilder.h"
#include "Engine/Core/Ascii.h"
#include "T7Framework/Utils/FileUtility.h"
#include "T7Framework/Utils/MD5Helper.h"
#include "tools/pack/Pack.h"

namespace Tools::Pack {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

constexpr const char* kTablesBundle = "configs/bytes";

struct BundleSource {
  fs::path dir;  // empty for a bundle made only of generated assets
  std::map<std::string, Bytes> assets;
  std::vector<std::string> deps;
};

// Bundle names become file paths on the client and address parts on the CDN.
void CheckBundleName(const std::string& name, const fs::path& dir) {
  std::size_t start = 0;
  for (;;) {
    std::size_t slash = name.find('/', start);
    std::string seg = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    bool plain = !seg.empty() && seg != "." && seg != ".." && std::all_of(seg.begin(), seg.end(), [](unsigned char c) {
      return std::isalnum(c) || c == '_' || c == '-' || c == '.';
    });
    if (!plain)
      throw PackError(dir.string() + ": bundle folder names may hold only letters, digits, '_', '-' and '.'");
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  std::string first = name.substr(0, name.find('/'));
  if (name == "internal" || first == "languages" || first == "audios" || first == "cdn")
    throw PackError(dir.string() + ": the bundle name " + name + " is reserved for the pack's own output");
}

// The engine reads assets with these suffixes (in any case) as JSON when a bundle is
// opened; one that does not parse would fail on every player's device instead of here.
bool IsStructured(const std::string& asset) {
  const std::string lower = Engine::Ascii::ToLower(asset);
  for (std::string_view suffix : {".prefab", ".mat", ".asset", ".sound"})
    if (lower.size() >= suffix.size() && lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0)
      return true;
  return false;
}

std::vector<std::string> ReadDeps(const fs::path& file) {
  std::vector<std::string> out;
  Bytes raw = ReadFile(file);
  std::string text(raw.begin(), raw.end());
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    pos = end == std::string::npos ? text.size() + 1 : end + 1;
    auto hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::string dep = Engine::Ascii::ToLower(Engine::Ascii::Trim(line, " \t\r"));
    if (dep.empty()) continue;
    if (std::find(out.begin(), out.end(), dep) == out.end()) out.push_back(dep);
  }
  return out;
}

std::map<std::string, BundleSource> CollectBundles(const fs::path& root, Faults& faults) {
  std::map<std::string, BundleSource> bundles;
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return bundles;
  std::set<std::string> refused;  // bundles already reported: one fault each
  for (auto& file : FilesBelow(root)) {
    faults.Check([&] {
      fs::path dir = file.parent_path();
      if (dir == root) throw PackError(file.string() + ": files directly in bundles/ belong to no bundle");
      std::string name = Engine::Ascii::ToLower(RelativeText(dir, root));
      if (refused.count(name)) return;
      if (!bundles.count(name)) {
        try {
          CheckBundleName(name, dir);
        } catch (const PackError&) {
          refused.insert(name);
          throw;
        }
      }
      auto [it, fresh] = bundles.try_emplace(name);
      BundleSource& b = it->second;
      if (fresh) {
        b.dir = dir;
      } else if (b.dir != dir) {
        throw PackError(dir.string() + " and " + b.dir.string() + " both make the bundle " + name);
      }
      Bytes bytes = ReadFile(file);
      if (IsStructured(file.filename().string())) ParseJson(file, bytes);
      b.assets.emplace(file.filename().string(), std::move(bytes));
    });
  }
  for (auto& [name, b] : bundles)
    if (fs::exists(fs::symlink_status(b.dir / ".deps", ec))) faults.Check([&] { b.deps = ReadDeps(b.dir / ".deps"); });
  // A .deps file in a folder without assets would be dropped without a word.
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
    if (it->path().filename() == ".deps" &&
        !bundles.count(Engine::Ascii::ToLower(RelativeText(it->path().parent_path(), root))) &&
        !refused.count(Engine::Ascii::ToLower(RelativeText(it->path().parent_path(), root))))
      faults.Check(
          [&] { throw PackError(it->path().string() + ": a dependency list in a folder that holds no assets"); });
  return bundles;
}

Json ManifestEntry(const std::string& relativePath, const Bytes& bytes) {
  Json e;
  e["relativePath"] = relativePath;
  e["variant"] = "";
  e["size"] = static_cast<std::int64_t>(bytes.size());
  e["crc"] = T7Framework::Utils::FileUtility::CalculateCRC32(std::span<const std::uint8_t>(bytes));
  e["md5"] = T7Framework::Utils::MD5Helper::ToMD5(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return e;
}

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

}  // namespace

void PlanBundles(const fs::path& content, std::vector<OutputFile>& files, PackSummary& summary, Faults& faults) {
  auto bundles = CollectBundles(content / "bundles", faults);

  for (auto& [asset, bytes] : BuildTables(content / "tables", faults)) {
    BundleSource& b = bundles[kTablesBundle];
    if (!b.assets.emplace(asset, std::move(bytes)).second)
      faults.Check([&] {
        throw PackError((content / "bundles" / kTablesBundle / asset).string() + ": also generated from tables/");
      });
  }

  // Every bundle is listed, with its direct dependencies as its .deps file gives them.
  Json manifest = Json::object();
  for (auto& [name, b] : bundles) {
    Json deps = Json::array();
    for (auto& d : b.deps) {
      faults.Check([&] {
        if (d == name) throw PackError((b.dir / ".deps").string() + ": the bundle " + name + " depends on itself");
        if (!bundles.count(d)) throw PackError((b.dir / ".deps").string() + ": no bundle named " + d);
        deps.push_back(d);
      });
    }
    manifest[name] = std::move(deps);
  }

  // Building bundles of faulty content would only waste the time: nothing is written.
  if (faults.Any()) return;
  Json versions = Json::array();
  auto add = [&](const std::string& name, Engine::Bundle::BundleBuilder& builder) {
    Bytes bytes = builder.Build();
    versions.push_back(ManifestEntry(name, bytes));
    files.push_back({name, std::move(bytes)});
    ++summary.bundles;
  };
  std::map<std::string, Engine::Bundle::BundleBuilder> builders;
  for (auto& [name, b] : bundles)
    for (auto& [asset, bytes] : b.assets) builders[name].Add(asset, std::move(bytes));
  builders["internal"].Add("AssetBundleManifest", std::string_view(manifest.dump()));
  for (auto& [name, builder] : builders) add(name, builder);  // std::map: sorted by relative path

  Json doc;
  doc["bundleVersions"] = std::move(versions);
  files.push_back({"internal.json", ToBytes(doc.dump())});
}

}  // namespace Tools::Pack
