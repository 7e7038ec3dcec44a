/*
 * Converts between hex colour text and float components, so that a colour parsed from text formats
 * back to the same byte values.
 */
#include "Engine/UI/Color.h"

#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

namespace Engine::UI {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Clamps before scaling, so the result is 0 to 255: 1.5 gives 255 and 0.5 gives 128.
int Byte(float v) { return static_cast<int>(std::lround(std::fmax(0.f, std::fmin(1.f, v)) * 255.f)); }

}  // namespace

std::optional<Color> Color::TryParse(std::string_view hex) {
  if (hex.empty() || hex.front() != '#') return std::nullopt;
  hex.remove_prefix(1);
  for (char c : hex)
    if (HexDigit(c) < 0) return std::nullopt;
  float v[4] = {1, 1, 1, 1};
  if (hex.size() == 3 || hex.size() == 4) {
    // Multiplying by 17 doubles the digit: 8 becomes 136, which is 0x88. Alpha stays 1 with three
    // digits.
    for (std::size_t i = 0; i < hex.size(); ++i) v[i] = HexDigit(hex[i]) * 17 / 255.f;
  } else if (hex.size() == 6 || hex.size() == 8) {
    for (std::size_t i = 0; i < hex.size() / 2; ++i)
      v[i] = (HexDigit(hex[2 * i]) * 16 + HexDigit(hex[2 * i + 1])) / 255.f;
  } else {
    return std::nullopt;
  }
  return Color{v[0], v[1], v[2], v[3]};
}

Color Color::Parse(std::string_view hex) {
  if (auto c = TryParse(hex)) return *c;
  throw std::invalid_argument(fmt::format("not a colour: \"{}\" (expected #RGB, #RGBA, #RRGGBB or #RRGGBBAA)", hex));
}

std::string Color::ToHex() const {
  // Tested after rounding, so an alpha of 0.999 counts as opaque and is left out.
  if (Byte(a) == 255) return fmt::format("#{:02X}{:02X}{:02X}", Byte(r), Byte(g), Byte(b));
  return fmt::format("#{:02X}{:02X}{:02X}{:02X}", Byte(r), Byte(g), Byte(b), Byte(a));
}

}  // namespace Engine::UI
