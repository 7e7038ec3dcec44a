#include "ZQSDK_Package/ZQSDK_LogText.h"

#include <array>

#include "Engine/Core/Ascii.h"

namespace ZQSDK_Package {

namespace {

constexpr std::string_view kMask = "***";

// Names are matched by what they contain, case aside: "token", "zq_token", "accessToken".
bool NamesASecret(std::string_view name) {
  static constexpr std::array<std::string_view, 11> kWords = {"token",  "password", "passwd", "pwd",    "secret", "sign",
                                                              "session", "ticket",  "cookie", "credential", "auth"};
  std::string lower(name);
  for (char& c : lower) c = Engine::Ascii::ToLower(c);
  for (auto word : kWords)
    if (lower.find(word) != std::string::npos) return true;
  return false;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
}

// The backslashes right before `at`: none for a quote of the text itself, one for a quote
// of JSON nested in one of its strings, three a level deeper.
std::size_t BackslashesBefore(std::string_view text, std::size_t at) {
  std::size_t n = 0;
  while (n < at && text[at - 1 - n] == '\\') ++n;
  return n;
}

// The first quote from `from` on with exactly `level` backslashes before it: the end of a
// string of that level. A quote escaped within the string has more. (A string that ends
// in an escaped backslash runs on to a later quote, which only masks more.)
std::size_t QuoteOfLevel(std::string_view text, std::size_t from, std::size_t level) {
  for (std::size_t k = text.find('"', from); k != std::string_view::npos; k = text.find('"', k + 1))
    if (BackslashesBefore(text, k) == level && k - level >= from) return k - level;
  return std::string_view::npos;
}

}  // namespace

std::string ZQSDK_LogText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;  // text before this is in out
  for (std::size_t q = text.find('"'); q != std::string_view::npos; q = text.find('"', q + 1)) {
    // A member name: a quote, name characters, a quote of the same level, then a colon.
    const std::size_t level = BackslashesBefore(text, q);
    std::size_t k = q + 1;
    while (k < text.size() && IsNameChar(text[k])) ++k;
    const std::string_view name = text.substr(q + 1, k - q - 1);
    const std::size_t close = k;
    if (name.empty() || close + level >= text.size() || BackslashesBefore(text, close + level) != level ||
        text[close + level] != '"' || text.substr(close, level).find_first_not_of('\\') != std::string_view::npos)
      continue;
    k = close + level + 1;
    while (k < text.size() && IsSpace(text[k])) ++k;
    if (k >= text.size() || text[k] != ':' || !NamesASecret(name)) continue;
    ++k;
    while (k < text.size() && IsSpace(text[k])) ++k;
    // The value: a string of the same level up to its end (to the end of the text when it
    // has none), else whatever comes before the next delimiter.
    const bool quoted = k + level < text.size() && text[k + level] == '"' &&
                        text.substr(k, level).find_first_not_of('\\') == std::string_view::npos;
    out.append(text.substr(copied, k - copied));
    if (quoted) {
      const std::size_t start = k + level + 1;
      const std::size_t end = QuoteOfLevel(text, start, level);
      out.append(text.substr(k, level + 1));
      out.append(kMask);
      if (end == std::string_view::npos) return out;
      copied = end;
      q = end + level;
    } else {
      std::size_t e = k;
      while (e < text.size() && text[e] != ',' && text[e] != '}' && text[e] != ']' && text[e] != '\\' && text[e] != '"' &&
             !IsSpace(text[e]))
        ++e;
      if (e > k) out.append(kMask);
      copied = e;
      q = e == 0 ? 0 : e - 1;
    }
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace ZQSDK_Package
