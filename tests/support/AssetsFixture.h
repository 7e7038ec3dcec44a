#pragma once
// A clean loader in bundle mode per test, and a way to write bundles into the packaged or
// persistent data directory.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "Engine/Bundle/BundleBuilder.h"
#include "T7Framework/Asset/Assets.h"
#include "T7Framework/Config/GameConfig.h"
#include "tests/support/EngineFixture.h"

namespace t7test {

class AssetsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    T7Framework::GameConfig::AssetLoadMode = T7Framework::EnumAssetLoadMode::AssetBundle;
  }

  static T7Framework::Asset::Assets& assets() { return T7Framework::Asset::Assets::Instance(); }

  static std::filesystem::path WriteBundle(const TempDir& root, const std::string& name,
                                           const std::map<std::string, std::string>& entries) {
    Engine::Bundle::BundleBuilder b;
    for (auto& [asset, text] : entries) b.Add(asset, std::string_view(text));
    auto bytes = b.Build();
    auto path = root / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
  }
  std::filesystem::path Packaged(const std::string& name, const std::map<std::string, std::string>& entries) {
    return WriteBundle(streaming, name, entries);
  }
  // The bundle "internal" with a dependency manifest, then Init.
  void Manifest(const std::string& json) {
    Packaged("internal", {{"AssetBundleManifest", json}});
    assets().Init();
  }
};

}  // namespace t7test
