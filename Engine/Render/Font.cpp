/*
 * Loads lists of code point ranges from JSON and answers from them which characters a font covers.
 * Load reports failures as a warning and a null pointer, not as an exception.
 */
#include "Engine/Render/Font.h"

#include <nlohmann/json.hpp>

#include "Engine/Core/Log.h"
#include "Engine/Core/Resources.h"

namespace Engine {

Font::Font(std::string name, std::vector<std::pair<char32_t, char32_t>> ranges)
    : name_(std::move(name)), ranges_(std::move(ranges)) {}

std::shared_ptr<Font> Font::Load(const std::string& path) {
  auto text = Resources::LoadText(path);
  if (!text) {
    Debug::LogWarning("Font.Load: no font resource " + path);
    return nullptr;
  }
  try {
    auto doc = nlohmann::json::parse(*text);
    std::vector<std::pair<char32_t, char32_t>> ranges;
    for (const auto& r : doc.at("ranges")) {
      const auto first = r.at(0).get<std::uint32_t>(), last = r.at(1).get<std::uint32_t>();
      // The throw is caught below, so one bad range rejects the whole font.
      if (first > last || last > 0x10FFFF) throw std::invalid_argument("a range must run upwards within Unicode");
      ranges.emplace_back(first, last);
    }
    // The name may be absent and falls back to the path, while a missing "ranges" throws.
    return std::make_shared<Font>(doc.value("name", path), std::move(ranges));
  } catch (const std::exception& e) {
    Debug::LogWarning("Font.Load: " + path + " is not a font description: " + e.what());
    return nullptr;
  }
}

bool Font::HasCharacter(char32_t c) const {
  // Both ends count, and the linear scan lets ranges overlap or stand in any order.
  for (const auto& [first, last] : ranges_)
    if (c >= first && c <= last) return true;
  return false;
}

bool Font::GetCharacterInfo(char32_t c, CharacterInfo& info) const {
  // Resetting first keeps a failed lookup from leaving an earlier glyph's metrics in info.
  info = CharacterInfo{};
  if (!HasCharacter(c)) return false;
  // Metrics of a plain box glyph: enough for coverage and rough layout.
  info = CharacterInfo{0, 0, 10, 14, 11};
  return true;
}

}  // namespace Engine
