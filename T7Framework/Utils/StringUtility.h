#pragma once
// Text helpers for the shell and the scripts: joining, composite formatting, number
// abbreviations, escaped code units, and the per-language letter sets that input checks
// use. Texts are UTF-8; a letter-set test looks at one UTF-16 code unit, as the scripts'
// text fields hand them over.
//
// ASCII trimming and lower-casing (keys, file names, header fields) are Engine::Ascii's
// (Engine/Core/Ascii.h), shared with the engine and the tools, which cannot reach here.
#include <cstdint>
#include <string>
#include <string_view>

#include "Engine/Core/FormatArg.h"

namespace T7Framework::Utils {

class StringUtility {
 public:
  // The texts of the non-null items, joined with nothing between them.
  static std::string Contact(const Engine::FormatArgs& _objects);
  // The composite format ("{0}", "{1:F2}"); throws Engine::FormatError for a bad format.
  static std::string Format(std::string_view _content, const Engine::FormatArgs& _params);
  // First character upper-cased (full Unicode case mapping), the rest unchanged.
  static std::string FirstUpper(std::string_view text);
  // "\u4F60\u597D" -> "你好": split at backslash-u, each part's first four characters a
  // hexadecimal UTF-16 code unit (the rest of a part is dropped), then percent sequences
  // decoded. A part of fewer than four hexadecimal digits is an error (std::invalid_argument).
  static std::string UnicodeToString(std::string_view _unicode);
  // MD5 of the text's UTF-8 bytes, 32 lower-case hexadecimal digits.
  static std::string ToMD5x2(std::string_view text);
  // Every item's text followed by ",".
  static std::string ListToString(const Engine::FormatArgs& list);
  // 999 -> "999", 1500 -> "1.5K", 1999 -> "2.00K", 2000000 -> "2M"; up to "T".
  static std::string FormatNumberWithSuffix(std::int64_t number);

  static bool IsRu(char16_t c);
  static bool IsLa(char16_t c);
  static bool IsDe(char16_t c);
  static bool IsFr(char16_t c);
  static bool IsIt(char16_t c);
  static bool IsEs(char16_t c);
  static bool IsPt(char16_t c);
  static bool IsPl(char16_t c);
  static bool IsRo(char16_t c);
  static bool IsTr(char16_t c);

  // Encoding helpers shared by the file and text utilities. Invalid input (unpaired
  // surrogates, malformed UTF-8) becomes U+FFFD rather than an error, as text readers do.
  static std::string Utf16ToUtf8(std::u16string_view text);
  static std::u16string Utf8ToUtf16(std::string_view text);
  static std::string SanitizeUtf8(std::string_view text);
  static void AppendUtf8(std::string& out, char32_t codePoint);

  static constexpr const char* kSuffixes[] = {"", "K", "M", "B", "T"};
};

}  // namespace T7Framework::Utils
