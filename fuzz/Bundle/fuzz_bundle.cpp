// Downloaded asset bundles: any bytes opened as an archive, every entry loaded (text,
// structured JSON assets, the dependency manifest and its closure). Faults must be
// BundleErrors, never crashes.
#include <cstdlib>

#include "Engine/Bundle/AssetBundle.h"
#include "Engine/Bundle/AssetBundleManifest.h"

using namespace Engine::Bundle;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  AssetBundle::Ptr bundle;
  try {
    bundle = AssetBundle::OpenFromMemory(Bytes(data, data + size), "fuzz");
  } catch (const BundleError&) {
    return 0;
  }
  for (auto& name : bundle->GetAllAssetNames()) {
    try {
      auto asset = bundle->LoadAsset(name);
      if (!asset || asset != bundle->LoadAsset(name)) std::abort();  // listed names load, once
      if (auto m = std::dynamic_pointer_cast<AssetBundleManifest>(asset))
        for (auto& b : m->GetAllAssetBundles()) m->GetAllDependencies(b);
    } catch (const BundleError&) {
    }
  }
  bundle->Unload(true);
  return 0;
}
