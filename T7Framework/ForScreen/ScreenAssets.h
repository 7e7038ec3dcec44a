#pragma once
// What the screen services read from the asset loader: UI package bundles, the colour
// configuration, the alpha-mask material and the dissolve texture. The asset loader sits
// above this module (its hot update uses the language tables), so it installs itself here
// (Asset::InstallScreenAssets, called when the shell is wired) and tests install their own.
#include <memory>
#include <string>

#include "Engine/Bundle/Asset.h"
#include "Engine/Bundle/AssetBundle.h"

namespace T7Framework::ForScreen {

class IScreenAssets {
 public:
  virtual ~IScreenAssets() = default;
  // Opens a bundle (with the bundles it depends on); null when it cannot be opened, which
  // the loader has logged.
  virtual Engine::Bundle::AssetBundle::Ptr LoadBundle(const std::string& bundleName) = 0;
  // Whether the installed content has a bundle of that name.
  virtual bool HasBundle(const std::string& bundleName) = 0;
  // An asset by its full name ("dir/.../asset"), or null.
  virtual std::shared_ptr<Engine::Bundle::Asset> Get(const std::string& fullName) = 0;
};

// The installed source, or null. Frame thread only.
IScreenAssets* CurrentScreenAssets();
void InstallScreenAssets(std::shared_ptr<IScreenAssets> assets);

}  // namespace T7Framework::ForScreen
