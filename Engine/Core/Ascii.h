#pragma once
// ASCII trimming and case folding, independent of the process locale, for the names, keys,
// header fields and small configuration texts that the engine, the shell and the tools
// compare. Bytes of 0x80 and above (UTF-8 sequences) pass through unchanged, so a UTF-8
// text stays valid. Full Unicode case mapping is StringUtility's business.
#include <string>
#include <string_view>

namespace Engine::Ascii {

// What isspace() accepts in the "C" locale.
inline constexpr std::string_view kSpace = " \t\n\v\f\r";

// `s` without the leading and trailing characters found in `blanks`; a view into `s`.
constexpr std::string_view Trim(std::string_view s, std::string_view blanks = kSpace) {
  const auto first = s.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

constexpr char ToLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string ToLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ToLower(c);
  return out;
}

}  // namespace Engine::Ascii
