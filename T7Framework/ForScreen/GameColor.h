#pragma once
// The game's named colours and gradients, from the configuration asset
// "scriptable/GameColorConfig.asset":
//   {"colors": [{"name": "gold", "color": [1, 0.8, 0.2, 1]}],
//    "gradientColors": [{"name": "sky", "color": {"colorKeys": [...], "alphaKeys": [...]}}]}
// The first entry of a name wins. Unknown names give opaque white and the default
// gradient (white from 0 to 1).
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Engine/Core/ProcessState.h"
#include "Engine/Render/Gradient.h"

namespace T7Framework::ForScreen {

struct ColorData {
  std::string name;
  Engine::ColorRGBA color;
};
struct GradientColorData {
  std::string name;
  Engine::Gradient color;
};

class GameColor {
 public:
  static constexpr const char* kConfigAsset = "scriptable/GameColorConfig.asset";

  std::vector<ColorData> colors;
  std::vector<GradientColorData> gradientColors;

  static inline std::shared_ptr<GameColor> instance;
  static inline std::unordered_map<std::string, Engine::ColorRGBA> colorLookup;
  static inline std::unordered_map<std::string, Engine::Gradient> gradientColorLookup;

  static void Init();
  static Engine::ColorRGBA GetColor(const std::string& _name);
  static Engine::Gradient GetGradientColor(const std::string& _name);

  // The configuration from its JSON; throws std::invalid_argument naming the member at fault.
  static std::shared_ptr<GameColor> FromJson(const nlohmann::json& doc);

 private:
  static void ResetState();
  static const Engine::ProcessStateReset processReset_;
};

inline const Engine::ProcessStateReset GameColor::processReset_{"GameColor", Engine::ResetStage::Services,
                                                                 &GameColor::ResetState};

}  // namespace T7Framework::ForScreen
