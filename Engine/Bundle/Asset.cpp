/*
 * Turns a bundle entry's name and bytes into an asset object. Make compares the lower-cased name
 * with the suffixes in one shared registry and runs the factory of the longest match, or falls
 * back to a TextAsset. The registry starts with the JSON kinds and the bundle manifest, and
 * Register adds to it or replaces entries.
 */
#include "Engine/Bundle/Asset.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "Engine/Bundle/AssetBundleManifest.h"
#include "Engine/Core/Ascii.h"

namespace Engine::Bundle {

std::string FoldCase(std::string_view s) { return Ascii::ToLower(s); }

namespace {

std::map<std::string, AssetTypes::Factory>& Registry() {
  // Built on first use, so a Register call during static initialisation finds it ready, built-in
  // kinds included.
  static std::map<std::string, AssetTypes::Factory> registry = [] {
    std::map<std::string, AssetTypes::Factory> r;
    for (const char* ext : {".prefab", ".mat", ".asset", ".sound"}) {
      std::string kind = ext + 1;
      r[ext] = [kind](const std::string& name, SharedBytes bytes) -> std::shared_ptr<Asset> {
        return JsonAsset::Parse(name, kind, *bytes);
      };
    }
    // Folded because Make searches with a lower-cased name; a key with capitals would not match.
    r[FoldCase("AssetBundleManifest")] = [](const std::string& name, SharedBytes bytes) -> std::shared_ptr<Asset> {
      return AssetBundleManifest::Parse(name, *bytes);
    };
    return r;
  }();
  return registry;
}

}  // namespace

std::shared_ptr<JsonAsset> JsonAsset::Parse(const std::string& name, std::string kind, const Bytes& bytes) {
  // The last argument turns exceptions off, so bad input comes back as a discarded value and can
  // be reported with the asset's name.
  nlohmann::json doc = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (doc.is_discarded()) throw BundleError("asset '" + name + "' is not valid JSON");
  return std::make_shared<JsonAsset>(name, std::move(kind), std::move(doc));
}

void AssetTypes::Register(std::string suffix, Factory factory) { Registry()[FoldCase(suffix)] = std::move(factory); }

std::shared_ptr<Asset> AssetTypes::Make(const std::string& name, SharedBytes bytes) {
  const std::string lower = FoldCase(name);
  const Factory* best = nullptr;
  std::size_t bestLen = 0;
  for (auto& [suffix, factory] : Registry()) {
    // The length check keeps the subtraction from wrapping below zero. An empty suffix cannot win,
    // as its length does not exceed the initial 0.
    if (suffix.size() > bestLen && lower.size() >= suffix.size() &&
        lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0) {
      best = &factory;
      bestLen = suffix.size();
    }
  }
  if (best) return (*best)(name, std::move(bytes));
  return std::make_shared<TextAsset>(name, std::move(bytes));
}

}  // namespace Engine::Bundle
