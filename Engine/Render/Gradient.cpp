/*
 * Turns a time into a colour by sampling two separate key lists, one for colour and one for alpha.
 * The constructor, direct callers and the JSON loader all store keys through SetKeys, which leaves
 * both lists clamped, in time order, at most eight long and not empty. Sampling depends on that
 * and repeats none of those checks.
 */
#include "Engine/Render/Gradient.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace Engine {

namespace {
constexpr std::size_t kMaxKeys = 8;

template <class K, class V, class Lerp>
V Sample(const std::vector<K>& keys, float t, GradientMode mode, V K::*value, Lerp lerp) {
  // front() needs at least one key, which SetKeys guarantees. A lone key answers here or at the
  // final return, so its value holds at any time.
  if (t <= keys.front().time) return keys.front().*value;
  for (std::size_t i = 1; i < keys.size(); ++i) {
    // Stops at the first key at or after t. With keys at 0, 0.5, 0.5 and 1, t = 0.5 ends on the
    // first 0.5 key while t = 0.6 blends onward from the second, so two keys at one time make a
    // hard step.
    if (t > keys[i].time) continue;
    if (mode == GradientMode::Fixed) return keys[i].*value;
    float span = keys[i].time - keys[i - 1].time;
    // Keys at 0.2 and 0.6 with t = 0.3 give f = 0.1 / 0.4 = 0.25.
    float f = span > 0 ? (t - keys[i - 1].time) / span : 1;
    return lerp(keys[i - 1].*value, keys[i].*value, f);
  }
  return keys.back().*value;
}
}  // namespace

Gradient::Gradient() { SetKeys({{{1, 1, 1, 1}, 0}, {{1, 1, 1, 1}, 1}}, {{1, 0}, {1, 1}}); }

void Gradient::SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas) {
  for (auto& k : colors) k.time = std::clamp(k.time, 0.f, 1.f);
  for (auto& k : alphas) k.time = std::clamp(k.time, 0.f, 1.f);
  // Stable, so keys that share a time, including those clamped to the same end, keep the order
  // they were given in.
  std::stable_sort(colors.begin(), colors.end(), [](auto& a, auto& b) { return a.time < b.time; });
  std::stable_sort(alphas.begin(), alphas.end(), [](auto& a, auto& b) { return a.time < b.time; });
  // Cut after sorting, so the keys dropped are the latest in time, not the last ones passed in.
  if (colors.size() > kMaxKeys) colors.resize(kMaxKeys);
  if (alphas.size() > kMaxKeys) alphas.resize(kMaxKeys);
  if (colors.empty()) colors.push_back({{1, 1, 1, 1}, 0});
  if (alphas.empty()) alphas.push_back({1, 0});
  colorKeys_ = std::move(colors);
  alphaKeys_ = std::move(alphas);
}

ColorRGBA Gradient::Evaluate(float time) const {
  ColorRGBA c = Sample(colorKeys_, time, mode, &GradientColorKey::color, [](ColorRGBA a, ColorRGBA b, float f) {
    return ColorRGBA{a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, 1};
  });
  // Overwrites the alpha from the colour pass, which is 1 for a blend but the key's own alpha when
  // a key's colour is returned as it stands.
  c.a = Sample(alphaKeys_, time, mode, &GradientAlphaKey::alpha, [](float a, float b, float f) { return a + (b - a) * f; });
  return c;
}

Gradient Gradient::FromJson(const nlohmann::json& v, const std::string& where) {
  auto fail = [&](const std::string& at, const std::string& what) {
    throw std::invalid_argument(fmt::format("{}{}: {}", where, at, what));
  };
  // A bad time in the third colour key is reported as `where` followed by ".colorKeys[2].time:
  // expected a number".
  auto number = [&](const nlohmann::json& n, const std::string& at) {
    if (!n.is_number()) fail(at, "expected a number");
    return n.get<float>();
  };
  if (!v.is_object()) fail("", "expected a gradient object");
  Gradient g;
  if (auto m = v.find("mode"); m != v.end()) {
    if (*m == "fixed") g.mode = GradientMode::Fixed;
    else if (*m != "blend") fail(".mode", "expected \"blend\" or \"fixed\"");
  }
  std::vector<GradientColorKey> colors;
  std::vector<GradientAlphaKey> alphas;
  if (auto c = v.find("colorKeys"); c != v.end()) {
    if (!c->is_array()) fail(".colorKeys", "expected a list");
    for (std::size_t i = 0; i < c->size(); ++i) {
      std::string at = fmt::format(".colorKeys[{}]", i);
      const auto& k = (*c)[i];
      // Three components are enough; a fourth is neither checked nor read.
      if (!k.is_object() || !k.contains("color") || !k["color"].is_array() || k["color"].size() < 3)
        fail(at, "expected {\"color\": [r, g, b, a], \"time\": t}");
      const auto& col = k["color"];
      colors.push_back({{number(col[0], at), number(col[1], at), number(col[2], at), 1},
                        k.contains("time") ? number(k["time"], at + ".time") : 0});
    }
  }
  if (auto a = v.find("alphaKeys"); a != v.end()) {
    if (!a->is_array()) fail(".alphaKeys", "expected a list");
    for (std::size_t i = 0; i < a->size(); ++i) {
      std::string at = fmt::format(".alphaKeys[{}]", i);
      const auto& k = (*a)[i];
      if (!k.is_object() || !k.contains("alpha")) fail(at, "expected {\"alpha\": a, \"time\": t}");
      alphas.push_back({number(k["alpha"], at + ".alpha"), k.contains("time") ? number(k["time"], at + ".time") : 0});
    }
  }
  // A list that is absent or empty falls back to the default white or opaque keys that g was
  // constructed with.
  if (colors.empty()) colors = g.colorKeys_;
  if (alphas.empty()) alphas = g.alphaKeys_;
  g.SetKeys(std::move(colors), std::move(alphas));
  return g;
}

}  // namespace Engine
