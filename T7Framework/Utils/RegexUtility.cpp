#include "T7Framework/Utils/RegexUtility.h"

#include "T7Framework/Utils/StringUtility.h"

namespace T7Framework::Utils {
namespace {

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// One class of characters, scanned directly: no pattern engine, and so no backtracking on
// long input.
constexpr std::u32string_view kSpecial =
    U" []^-_*×―()$%~!＠@＃#…&￥—+=<>《》！?？:：•`·、。，；,.;/'\"{}（）‘’“”";

}  // namespace

std::vector<std::string> RegexUtility::GetColorsInUBB(std::string_view input) {
  std::vector<std::string> out;
  for (std::size_t i = input.find('#'); i != std::string_view::npos; i = input.find('#', i)) {
    std::size_t end = i + 1;
    while (end < input.size() && IsHex(input[end])) ++end;
    if (end > i + 1) out.emplace_back(input.substr(i, end - i));
    i = end;
  }
  return out;
}

bool RegexUtility::IsSpecialChar(std::string_view str) {
  for (char c : str)
    if (static_cast<unsigned char>(c) < 0x80 && kSpecial.find(static_cast<char32_t>(c)) != std::u32string_view::npos)
      return true;
  for (char16_t unit : StringUtility::Utf8ToUtf16(str))
    if (unit >= 0x80 && kSpecial.find(static_cast<char32_t>(unit)) != std::u32string_view::npos) return true;
  return false;
}

}  // namespace T7Framework::Utils
