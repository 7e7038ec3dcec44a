/*
 * Puts the static configuration fields back to their initial values when the registered process
 * reset runs.
 */
#include "T7Framework/Config/GameConfig.h"

namespace T7Framework {

void GameConfig::ResetState() {
  DefaultLanguage = DefaultVoiceLanguage = EnumLanguage{};
  // Drops only this reference; a configuration sharing the list keeps it.
  PHPUrls.reset();
  Ports.reset();
  APIUrls.reset();
  ChannelId.clear();
  GameId.clear();
  Version.clear();
  ContentPublicKey.clear();
  BuildType = EnumBuildType{};
  RuntimeEnvironment = EnumRuntimeEnvironment{};
  AssetLoadMode = EnumAssetLoadMode{};
}

}  // namespace T7Framework
