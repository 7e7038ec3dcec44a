#pragma once
// A colour gradient: colour keys and alpha keys over 0..1, each list kept in time order.
// Evaluated as the engine's gradients are: below the first key the first value, past the
// last key the last value, between two keys a linear blend (or, in Fixed mode, the value
// of the key at or after the time).
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "Engine/Render/Material.h"

namespace Engine {

enum class GradientMode { Blend, Fixed };

struct GradientColorKey {
  ColorRGBA color;  // alpha ignored
  float time = 0;
};
struct GradientAlphaKey {
  float alpha = 1;
  float time = 0;
};

class Gradient {
 public:
  // White and opaque from 0 to 1.
  Gradient();
  GradientMode mode = GradientMode::Blend;
  const std::vector<GradientColorKey>& colorKeys() const { return colorKeys_; }
  const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeys_; }
  // At most 8 keys of each kind are kept, sorted by time (times clamped to 0..1).
  void SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas);
  ColorRGBA Evaluate(float time) const;

  // {"mode": "blend"|"fixed", "colorKeys": [{"color": [r,g,b,a], "time": t}],
  //  "alphaKeys": [{"alpha": a, "time": t}]}; throws std::invalid_argument naming `where`.
  static Gradient FromJson(const nlohmann::json& v, const std::string& where);

 private:
  std::vector<GradientColorKey> colorKeys_;
  std::vector<GradientAlphaKey> alphaKeys_;
};

}  // namespace Engine
