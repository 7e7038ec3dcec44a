/*
 * Turns a JSON object of bundle names and dependency lists into an asset that answers dependency
 * queries. Parse checks the shape completely before it builds the object, and the queries then
 * only read that map. GetAllDependencies walks it depth first to give an opening order.
 */
#include "Engine/Bundle/AssetBundleManifest.h"

#include <functional>
#include <set>

namespace Engine::Bundle {

std::shared_ptr<AssetBundleManifest> AssetBundleManifest::Parse(const std::string& name, const Bytes& bytes) {
  // The final false turns off parse exceptions; bad input comes back as a discarded value instead.
  nlohmann::json doc = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (doc.is_discarded()) throw BundleError("dependency manifest '" + name + "' is not valid JSON");
  if (!doc.is_object()) throw BundleError("dependency manifest '" + name + "' must be a JSON object of bundle lists");
  Lists lists;
  for (auto& [bundle, deps] : doc.items()) {
    if (!deps.is_array())
      throw BundleError("dependency manifest '" + name + "': the entry of '" + bundle + "' is not an array");
    // Creates the key even for an empty array, so a bundle without dependencies still counts as
    // known.
    auto& out = lists[bundle];
    for (auto& d : deps) {
      if (!d.is_string())
        throw BundleError("dependency manifest '" + name + "': a dependency of '" + bundle + "' is not a string");
      out.push_back(d.get<std::string>());
    }
  }
  return std::make_shared<AssetBundleManifest>(name, std::move(lists));
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
  std::vector<std::string> out;
  out.reserve(direct_.size());
  for (auto& [k, v] : direct_) out.push_back(k);
  return out;
}

std::vector<std::string> AssetBundleManifest::GetDirectDependencies(const std::string& bundle) const {
  auto it = direct_.find(bundle);
  return it == direct_.end() ? std::vector<std::string>{} : it->second;
}

std::vector<std::string> AssetBundleManifest::GetAllDependencies(const std::string& bundle) const {
  std::vector<std::string> out;
  // Starting with the bundle itself cuts cycles: for a: [b], b: [a], asking for a gives just b.
  std::set<std::string> seen{bundle};
  std::function<void(const std::string&)> visit = [&](const std::string& b) {
    auto it = direct_.find(b);
    if (it == direct_.end()) return;
    for (auto& d : it->second) {
      if (!seen.insert(d).second) continue;
      visit(d);
      // Added after its own dependencies were visited. With a: [b, c], b: [d], c: [d], asking for
      // a gives d, b, c.
      out.push_back(d);
    }
  };
  visit(bundle);
  return out;
}

}  // namespace Engine::Bundle
