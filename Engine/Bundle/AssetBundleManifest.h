#pragma once
// The dependency manifest of a build: for every bundle, the bundles it needs opened first.
// Stored as the JSON object {"bundle name": ["dependency", ...], ...} under the asset name
// "AssetBundleManifest" (by convention in the bundle "internal"). Each list names direct
// dependencies; GetAllDependencies follows them.
#include <map>
#include <string>
#include <vector>

#include "Engine/Bundle/Asset.h"

namespace Engine::Bundle {

class AssetBundleManifest : public Asset {
 public:
  using Lists = std::map<std::string, std::vector<std::string>>;

  AssetBundleManifest(std::string name, Lists direct) : Asset(std::move(name)), direct_(std::move(direct)) {}
  const char* TypeName() const override { return "AssetBundleManifest"; }

  // Anything but an object of arrays of strings is a BundleError naming the fault.
  static std::shared_ptr<AssetBundleManifest> Parse(const std::string& name, const Bytes& bytes);

  std::vector<std::string> GetAllAssetBundles() const;
  // Direct dependencies as listed; empty for a bundle the manifest does not know.
  std::vector<std::string> GetDirectDependencies(const std::string& bundle) const;
  // Every bundle reached through the lists, each once, dependencies of a dependency before
  // it, never the bundle itself (a cycle is cut where it closes). Empty for an unknown name.
  std::vector<std::string> GetAllDependencies(const std::string& bundle) const;
  bool Contains(const std::string& bundle) const { return direct_.count(bundle) != 0; }

  const Lists& lists() const { return direct_; }

 private:
  Lists direct_;
};

}  // namespace Engine::Bundle
