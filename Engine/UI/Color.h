#pragma once
// An RGBA colour with components in 0..1, as the UI packages and the debug GUI write them.
#include <optional>
#include <string>
#include <string_view>

namespace Engine::UI {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;

  // "#RGB", "#RGBA", "#RRGGBB" or "#RRGGBBAA"; nothing for any other text.
  static std::optional<Color> TryParse(std::string_view hex);
  // As TryParse, but throws std::invalid_argument naming the text.
  static Color Parse(std::string_view hex);
  // "#RRGGBB", or "#RRGGBBAA" when not opaque.
  std::string ToHex() const;

  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }

  friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace Engine::UI
