#include "T7Framework/launch/ShellWiring.h"

#include "Engine/Bundle/AssetBundle.h"
#include "T7Framework/Asset/Assets.h"
#include "T7Framework/ForScreen/Language.h"
#include "T7Framework/ForScript/LuaManager.h"
#include "T7Framework/Network/PHP/PHP_NoticeVersion.h"

namespace T7Framework {
namespace {

// Scripts are text assets whose folder names their bundle ("Lua/game/x.lua.txt" lives in
// the bundle "lua/game").
class BundleScriptSource : public ForScript::IScriptSource {
 public:
  std::optional<std::string> LoadText(const std::string& relativePath) override {
    auto asset = Asset::Assets::Instance().Get<Engine::Bundle::TextAsset>(relativePath);
    if (!asset) return std::nullopt;
    return asset->text();
  }
};

}  // namespace

void WireShellServices() {
  // The notice text is chosen by the language the texts are shown in ("zh-CN").
  Network::PHP::PHP_NoticeVersion::CurrentLanguage = &ForScreen::Language::GetLanguageTypeString;
  ForScript::LuaManager::Instance().SetScriptSource(std::make_shared<BundleScriptSource>());
  // The language bundle is opened on its own, read, and let go at once: its table is
  // copied out before SQLite opens it.
  ForScreen::Language::bundleAssetReader = [](const std::string& bundlePath, const std::string& assetName) {
    auto bundle = Engine::Bundle::AssetBundle::LoadFromFile(bundlePath);
    if (!bundle) throw std::runtime_error("cannot open the language bundle " + bundlePath);
    auto asset = bundle->LoadAsset<Engine::Bundle::TextAsset>(assetName);
    if (!asset) {
      bundle->Unload(true);
      throw std::runtime_error("the language bundle " + bundlePath + " has no asset " + assetName);
    }
    std::string bytes = asset->text();
    bundle->Unload(true);
    return bytes;
  };
}

}  // namespace T7Framework
