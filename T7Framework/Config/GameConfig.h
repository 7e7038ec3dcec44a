#pragma once
// The build configuration in force, read by every subsystem and by the scripts (which may
// overwrite it). Copied from the selected entry configuration at start-up.
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/ProcessState.h"
#include "T7Framework/Config/Enums.h"

namespace T7Framework {

using TextList = std::shared_ptr<std::vector<std::string>>;

class GameConfig {
 public:
  static inline EnumLanguage DefaultLanguage{};
  static inline EnumLanguage DefaultVoiceLanguage{};
  // Shared with the configuration they came from, as the entry copies references.
  static inline TextList PHPUrls;
  static inline TextList Ports;  // only scripts set it
  static inline TextList APIUrls;
  static inline std::string ChannelId;
  static inline std::string GameId;
  static inline std::string Version;
  static inline EnumBuildType BuildType{};
  static inline EnumRuntimeEnvironment RuntimeEnvironment{};
  static inline EnumAssetLoadMode AssetLoadMode{};
  // The publisher's Ed25519 public key (base64 of its 32 bytes): when set, a published
  // bundle manifest is installed only with a valid signature by it. Packaged only, and
  // deliberately not bound for scripts: what it guards is where scripts come from.
  static inline std::string ContentPublicKey;

 private:
  // Back to what a fresh process has; run by Engine::ResetProcessState.
  static void ResetState();
  static const Engine::ProcessStateReset processReset_;
};

inline const Engine::ProcessStateReset GameConfig::processReset_{
    "GameConfig", Engine::ResetStage::Configuration, &GameConfig::ResetState};

}  // namespace T7Framework
