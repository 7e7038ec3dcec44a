#pragma once
// Checks on user input: colour codes in rich text and characters that names may not hold.
#include <string>
#include <string_view>
#include <vector>

namespace T7Framework::Utils {

class RegexUtility {
 public:
  // Every "#" followed by hexadecimal digits, in order ("[color=#FF0000]" -> "#FF0000").
  static std::vector<std::string> GetColorsInUBB(std::string_view input);
  // Whether the text holds a space, ASCII punctuation other than backslash and '|', or
  // one of the full-width and typographic marks of the same kind.
  static bool IsSpecialChar(std::string_view str);
};

}  // namespace T7Framework::Utils
