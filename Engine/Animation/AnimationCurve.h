#pragma once
// Authored curves: keys of time, value and tangents, evaluated as cubic Hermite segments;
// before the first key the first value holds, after the last the last.
#include <vector>

namespace Engine {

struct Keyframe {
  float time = 0, value = 0, inTangent = 0, outTangent = 0;
};

class AnimationCurve {
 public:
  std::vector<Keyframe> keys;  // by time

  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> k) : keys(std::move(k)) {}
  // A straight line from (t0, v0) to (t1, v1).
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  static AnimationCurve Constant(float t0, float t1, float v);
  float Evaluate(float t) const;
};

}  // namespace Engine
