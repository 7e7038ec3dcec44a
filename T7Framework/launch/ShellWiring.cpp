#include "T7Framework/launch/ShellWiring.h"

#include "T7Framework/Asset/AssetHotfixManager.h"
#include "T7Framework/Asset/AssetVersionManager.h"
#include "T7Framework/Asset/Assets.h"
#include "T7Framework/ForScript/LuaManager.h"
#include "T7Framework/launch/ConfirmDialog.h"
#include "audio/SoundAgent.h"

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

// The asset module's questions, asked with the launch's confirm dialog.
class ConfirmDialogPrompt : public Asset::IPlayerPrompt {
 public:
  void Ask(Asset::PromptRequest r) override {
    CommonComfirm::Open(r.title, r.content, r.sizePage, r.buttonPage, std::move(r.left), std::move(r.right),
                        r.leftCaption, r.rightCaption);
  }
};

}  // namespace

void WireShellServices() {
  Asset::AssetHotfixManager::Instance().SetPrompt(std::make_shared<ConfirmDialogPrompt>());
  ForScript::LuaManager::Instance().SetScriptSource(std::make_shared<BundleScriptSource>());
  // The audio cache check names the root that voice clips are downloaded from.
  Asset::AssetVersionManager::remoteAudioRootSink = [](const std::string& root) {
    Audio::SoundAgent::Instance()->SetRemoteUrl(root);
  };
}

}  // namespace T7Framework
