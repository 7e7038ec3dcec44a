#pragma once
// A font as far as text layout asks of it: which characters it has glyphs for. Fonts are
// packaged resources described in JSON ("<path>.json": {"name": ..., "ranges":
// [[first, last], ...]} of Unicode code points), since the window draws with its own
// built-in face.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Core/Scene.h"

namespace Engine {

// Glyph metrics of one character; a character the font lacks gets the box (-1, -1) to
// (1, 1), which is how callers tell it apart.
struct CharacterInfo {
  float minX = -1, minY = -1, maxX = 1, maxY = 1;
  float advance = 0;
};

class Font : public Object {
 public:
  Font(std::string name, std::vector<std::pair<char32_t, char32_t>> ranges);
  // The packaged font at `path` (below the packaged data directory, without extension),
  // or null with a warning when there is none or it cannot be read.
  static std::shared_ptr<Font> Load(const std::string& path);

  const std::string& name() const { return name_; }
  bool HasCharacter(char32_t c) const;
  // Prepares the glyphs of the text (UTF-8); the stand-in has nothing to render.
  void RequestCharactersInTexture(const std::string& text) const { (void)text; }
  // False when the font has no glyph for c (info then holds the empty box).
  bool GetCharacterInfo(char32_t c, CharacterInfo& info) const;

 private:
  std::string name_;
  std::vector<std::pair<char32_t, char32_t>> ranges_;
};

}  // namespace Engine
