// One hot-update pass as the launch runs it, in a process of its own so that the kill
// test can stop it at any moment: client configuration, installed manifest, comparison
// with the first resource host, the downloads (every retry accepted), the manifest
// written back. Exits 0 when the pass completed, 2 with a message when it failed.
//
//   hotupdate_pass WEB_HOST PERSISTENT_DIR PACKAGED_DIR [PERSIST_INTERVAL_SECONDS]
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Async/Task.h"
#include "Engine/Core/Application.h"
#include "Engine/Core/FrameLoop.h"
#include "Engine/Core/Log.h"
#include "T7Framework/Asset/AssetHotfixManager.h"
#include "T7Framework/Asset/AssetVersionManager.h"
#include "T7Framework/Network/PHP/PHP_ClientConfig.h"
#include "T7Framework/Config/GameConfig.h"

namespace {

using namespace T7Framework;
using namespace T7Framework::Asset;
using Network::PHP::PHP_ClientConfig;

Engine::Async::Task<void> Pass() {
  const bool configured = co_await PHP_ClientConfig::Query();
  if (!configured) throw std::runtime_error("the client configuration could not be fetched");
  auto& versions = AssetVersionManager::Instance();
  versions.Init();
  co_await versions.Analysis();
  const std::string root = PHP_ClientConfig::GetResCdnURL();
  const CompareErrorType compared =
      co_await versions.CompareLocalAndRemote(root + "/" + PHP_ClientConfig::Get("gameUpdatePath") + "/pc");
  if (compared != CompareErrorType::None)
    throw std::runtime_error("comparison failed with " + std::to_string(static_cast<int>(compared)));
  auto& hotfix = AssetHotfixManager::Instance();
  hotfix.AddRange(root, versions.UpdateBundles);
  hotfix.CalculateTotalSize();
  Engine::Async::TaskCompletionSource<void> finished;
  hotfix.Start({}, [&finished] { finished.SetResult(); });
  const auto done = finished.GetTask();
  co_await done;
  versions.RefreshBundleVersionFile();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s WEB_HOST PERSISTENT_DIR PACKAGED_DIR [PERSIST_INTERVAL_SECONDS]\n", argv[0]);
    return 64;
  }
  Engine::Debug::SetConsoleEnabled(false);
  Engine::Application::SetDirectories(argv[2], argv[3], argv[3]);
  Engine::Application::setVersion("1.0.0");
  GameConfig::PHPUrls = std::make_shared<std::vector<std::string>>(std::vector<std::string>{argv[1]});
  GameConfig::ChannelId = "5000";
  GameConfig::RuntimeEnvironment = EnumRuntimeEnvironment::pc;
  GameConfig::AssetLoadMode = EnumAssetLoadMode::AssetBundle;
  if (argc > 4) AssetVersionManager::persistInterval = std::atof(argv[4]);
  AssetHotfixManager::Instance().SetPrompt(
      std::make_shared<FunctionPrompt>([](PromptRequest& r) { r.right(); }));

  auto pass = Pass();
  pass.Then([&pass] {
    if (!pass.IsFaulted()) return Engine::Application::Quit(0);
    try {
      pass.Result();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "hot update failed: %s\n", e.what());
    }
    Engine::Application::Quit(2);
  });
  return Engine::FrameLoop::Main().Run(0);
}
