#pragma once
// The entry component: selects one build configuration, copies it into GameConfig and
// starts the launch. Its configurations come from "entrance.json" in the packaged data.
#include <optional>
#include <string>
#include <vector>

#include "Engine/Async/Task.h"
#include "Engine/Core/Scene.h"
#include "T7Framework/Config/GameConfig.h"

namespace T7Framework {

struct Config {
  std::string Name;  // editor label, never copied
  EnumLanguage DefaultLanguage = EnumLanguage::zh_CN;
  EnumLanguage DefaultVoiceLanguage = EnumLanguage::zh_CN;
  TextList PHPUrls;
  TextList APIUrls;
  std::string ChannelId;
  std::string GameId;
  std::string Version;
  EnumRuntimeEnvironment RuntimeEnvironment = EnumRuntimeEnvironment::pc;
  EnumBuildType BuildType = EnumBuildType::Release;
  EnumAssetLoadMode AssetLoadMode = EnumAssetLoadMode::LocalResources;
  std::string ContentPublicKey;  // empty: downloaded content is not authenticated
};

// The packaged entry file: the editor data of the entry component and the application
// version.
struct EntranceFile {
  int selectIndex = 0;
  std::optional<std::vector<Config>> configs;
  std::string applicationVersion;

  static constexpr const char* kFileName = "entrance.json";
  // Throws std::runtime_error naming the file and the field for malformed content.
  static EntranceFile Parse(const std::string& jsonText, const std::string& origin = kFileName);
  static EntranceFile Load(const std::string& path);
};

class Entrance : public Engine::Component {
 public:
  int selectIndex = 0;
  std::optional<std::vector<Config>> configs;

  // The start-up routine started at creation (for observers and tests).
  const Engine::Async::Task<void>& routine() const { return routine_; }

 protected:
  void Awake() override;

 private:
  Engine::Async::Task<void> Run();
  Engine::Async::Task<void> routine_;
};

}  // namespace T7Framework
