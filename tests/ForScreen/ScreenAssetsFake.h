#pragma once
// Bundles in memory for the screen services: each named bundle is built from texts, and the
// installed content lists the bundles marked so. Records what was opened.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Engine/Bundle/AssetBundle.h"
#include "Engine/Bundle/BundleBuilder.h"
#include "Engine/Bundle/Asset.h"
#include "T7Framework/ForScreen/ScreenAssets.h"

namespace t7test {

class MemoryScreenAssets : public T7Framework::ForScreen::IScreenAssets {
 public:
  void AddBundle(const std::string& name, const std::map<std::string, std::string>& entries, bool installed = true) {
    Engine::Bundle::BundleBuilder b;
    for (auto& [asset, text] : entries) b.Add(asset, std::string_view(text));
    bundles_[Engine::Bundle::FoldCase(name)] = b.Build();
    if (installed) installed_.insert(Engine::Bundle::FoldCase(name));
  }
  // Bundle names are compared in lower case, as the asset loader does.
  Engine::Bundle::AssetBundle::Ptr LoadBundle(const std::string& given) override {
    loads.push_back(given);
    const std::string name = Engine::Bundle::FoldCase(given);
    if (auto open = open_.find(name); open != open_.end()) return open->second;
    auto it = bundles_.find(name);
    if (it == bundles_.end()) return nullptr;
    return open_[name] = Engine::Bundle::AssetBundle::OpenFromMemory(it->second, name);
  }
  bool HasBundle(const std::string& name) override { return installed_.count(Engine::Bundle::FoldCase(name)) > 0; }
  std::shared_ptr<Engine::Bundle::Asset> Get(const std::string& fullName) override {
    auto slash = fullName.rfind('/');
    if (slash == std::string::npos) return nullptr;
    auto bundle = LoadBundle(fullName.substr(0, slash));
    return bundle ? bundle->LoadAsset(fullName.substr(slash + 1)) : nullptr;
  }
  std::vector<std::string> loads;

 private:
  std::map<std::string, Engine::Bundle::Bytes> bundles_;
  std::map<std::string, Engine::Bundle::AssetBundle::Ptr> open_;
  std::set<std::string> installed_;
};

}  // namespace t7test
