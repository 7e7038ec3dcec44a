/*
 * Adapts the asset loader to ForScreen's asset interface. The installed object holds no state:
 * each call goes to the Assets or AssetVersionManager singleton, and a missing bundle comes back
 * as null instead of an exception.
 */
#include "T7Framework/Asset/ScreenAssets.h"

#include "T7Framework/Asset/AssetVersionManager.h"
#include "T7Framework/Asset/Assets.h"
#include "T7Framework/ForScreen/ScreenAssets.h"

namespace T7Framework::Asset {

namespace {

class LoaderScreenAssets final : public ForScreen::IScreenAssets {
 public:
  Engine::Bundle::AssetBundle::Ptr LoadBundle(const std::string& bundleName) override {
    // Only MissingBundleError becomes null; other exceptions still reach the caller.
    try {
      auto info = Assets::Instance().LoadBundle(bundleName);
      return info ? info->Bundle : nullptr;
    } catch (const MissingBundleError&) {
      return nullptr;  // logged by the loader
    }
  }
  bool HasBundle(const std::string& bundleName) override {
    return AssetVersionManager::Instance().ContainsBundle(bundleName);
  }
  std::shared_ptr<Engine::Bundle::Asset> Get(const std::string& fullName) override {
    try {
      return Assets::Instance().Get(fullName);
    } catch (const MissingBundleError&) {
      return nullptr;
    }
  }
};

}  // namespace

void InstallScreenAssets() { ForScreen::InstallScreenAssets(std::make_shared<LoaderScreenAssets>()); }

}  // namespace T7Framework::Asset
