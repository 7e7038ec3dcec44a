#pragma once
// Inline text markup: "[color=#RRGGBB]red[/color]", "[b]", "[i]", "[size=24]". The UI text
// fields use square brackets; the debug GUI reads the same tags in angle brackets
// ("<color=#FFFF00>...</color>").
//
// Markup is display text, not a program: a tag that is unknown or malformed, or a closing
// tag with nothing open, stays in the text as it was written, and a tag left open styles
// the rest of the text.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/UI/Color.h"

namespace Engine::UI {

struct TextRun {
  std::string text;
  std::optional<Color> color;  // none: the field's own colour
  bool bold = false;
  bool italic = false;
  int size = 0;  // 0: the field's own font size

  friend bool operator==(const TextRun&, const TextRun&) = default;
};

struct MarkupSyntax {
  char open = '[';
  char close = ']';
};
inline constexpr MarkupSyntax kSquareTags{'[', ']'};
inline constexpr MarkupSyntax kAngleTags{'<', '>'};

// Consecutive runs of equal style are merged; an empty text gives no runs.
std::vector<TextRun> ParseMarkup(std::string_view text, MarkupSyntax syntax = kSquareTags);

// The text without its tags.
std::string StripMarkup(std::string_view text, MarkupSyntax syntax = kSquareTags);

}  // namespace Engine::UI
