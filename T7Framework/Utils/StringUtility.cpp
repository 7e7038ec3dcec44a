#include "T7Framework/Utils/StringUtility.h"

#include <fmt/format.h>
#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "T7Framework/Utils/MD5Helper.h"

namespace T7Framework::Utils {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// One code point from s at i, advancing past it. A malformed sequence gives U+FFFD and
// consumes only its longest valid-looking prefix, so the next sequence is not swallowed.
char32_t DecodeUtf8(std::string_view s, std::size_t& i) {
  auto b0 = static_cast<unsigned char>(s[i++]);
  if (b0 < 0x80) return b0;
  int need;
  char32_t cp;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1, cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2, cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3, cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return kReplacement;
  }
  for (int k = 0; k < need; ++k) {
    if (i >= s.size()) return kReplacement;
    auto b = static_cast<unsigned char>(s[i]);
    if (b < lo || b > hi) return kReplacement;
    cp = (cp << 6) | (b & 0x3F);
    ++i;
    lo = 0x80, hi = 0xBF;
  }
  return cp;
}

bool IsValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    std::size_t start = i;
    char32_t cp = DecodeUtf8(s, i);
    if (cp == kReplacement && s.substr(start, i - start) != "\xEF\xBF\xBD") return false;
  }
  return true;
}

char16_t UpperUnit(char16_t c) {
  // Case mapping independent of the process locale; plain ASCII if the system lacks it.
  static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  if (c < 0x80) return c >= 'a' && c <= 'z' ? static_cast<char16_t>(c - 32) : c;
  if (!utf8 || (c >= 0xD800 && c <= 0xDFFF)) return c;
  auto u = towupper_l(static_cast<wint_t>(c), utf8);
  return u <= 0xFFFF ? static_cast<char16_t>(u) : c;
}

bool InList(char16_t c, std::u16string_view set) { return set.find(c) != std::u16string_view::npos; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent sequences become their bytes; a '%' without two hexadecimal digits stays.
std::string PercentDecode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      int h = HexValue(s[i + 1]), l = HexValue(s[i + 2]);
      if (h >= 0 && l >= 0) {
        out.push_back(static_cast<char>(h * 16 + l));
        i += 2;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

}  // namespace

void StringUtility::AppendUtf8(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string StringUtility::Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 3 / 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    AppendUtf8(out, c);  // a lone surrogate becomes U+FFFD there
  }
  return out;
}

std::u16string StringUtility::Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t cp = DecodeUtf8(text, i);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string StringUtility::SanitizeUtf8(std::string_view text) {
  if (IsValidUtf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  std::size_t i = 0;
  while (i < text.size()) AppendUtf8(out, DecodeUtf8(text, i));
  return out;
}

std::string StringUtility::Contact(const Engine::FormatArgs& _objects) {
  std::string out;
  for (const auto& o : _objects)
    if (!std::holds_alternative<std::monostate>(o)) out += Engine::ToText(o);
  return out;
}

std::string StringUtility::Format(std::string_view _content, const Engine::FormatArgs& _params) {
  return Engine::CompositeFormat(_content, _params);
}

std::string StringUtility::FirstUpper(std::string_view text) {
  if (text.empty()) return {};
  std::size_t end = 0;
  char32_t first = DecodeUtf8(text, end);
  if (first == kReplacement || first > 0xFFFF) return std::string(text);
  std::string out;
  AppendUtf8(out, UpperUnit(static_cast<char16_t>(first)));
  out.append(text.substr(end));
  return out;
}

std::string StringUtility::UnicodeToString(std::string_view _unicode) {
  std::u16string units;
  std::size_t pos = 0;
  while (pos <= _unicode.size()) {
    std::size_t next = _unicode.find("\\u", pos);
    std::string_view part = _unicode.substr(pos, next == std::string_view::npos ? std::string_view::npos : next - pos);
    pos = next == std::string_view::npos ? _unicode.size() + 1 : next + 2;
    if (part.empty()) continue;
    int value = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      int d = k < part.size() ? HexValue(part[k]) : -1;
      if (d < 0)
        throw std::invalid_argument(
            fmt::format("UnicodeToString: \"{}\" does not start with four hexadecimal digits", part));
      value = value * 16 + d;
    }
    units.push_back(static_cast<char16_t>(value));
  }
  return SanitizeUtf8(PercentDecode(Utf16ToUtf8(units)));
}

std::string StringUtility::ToMD5x2(std::string_view text) { return MD5Helper::ToMD5(text); }

std::string StringUtility::ListToString(const Engine::FormatArgs& list) {
  std::string out;
  for (const auto& item : list) {
    out += Engine::ToText(item);
    out.push_back(',');
  }
  return out;
}

std::string StringUtility::FormatNumberWithSuffix(std::int64_t number) {
  if (number < 1000) return std::to_string(number);
  constexpr int kLast = static_cast<int>(std::size(kSuffixes)) - 1;
  double x = static_cast<double>(number);
  int i = 0;
  do {
    if (i == kLast) break;
    ++i;
    x /= 1000;
  } while (x >= 1000);
  auto h = static_cast<std::int64_t>(x * 100);
  const char* suffix = kSuffixes[i];
  if (h % 100 == 0) return Engine::ToText(std::floor(x)) + suffix;
  return Engine::CompositeFormat(h % 10 == 0 ? "{0:F1}{1}" : "{0:F2}{1}", {x, std::string(suffix)});
}

bool StringUtility::IsRu(char16_t c) { return c >= 0x0400 && c <= 0x052F; }

bool StringUtility::IsLa(char16_t c) {
  return c <= 0x007F || (c >= 0x0100 && c <= 0x02AF) || (c >= 0x1E00 && c <= 0x1EFF);
}

bool StringUtility::IsDe(char16_t c) { return InList(c, u"ÄÖÜßäöü"); }
bool StringUtility::IsFr(char16_t c) { return InList(c, u"ÀÂÄÆÇÈÉÊËÎÏÔÖÙÛÜàâäæçèéêëîïôöùûüÿŒœŸ"); }
bool StringUtility::IsIt(char16_t c) { return InList(c, u"ÀÁÈÉÌÒÙàáèéìòù"); }
bool StringUtility::IsEs(char16_t c) { return InList(c, u"¡ªº¿ÁÉÍÑÓÚáéíñóúü"); }
bool StringUtility::IsPt(char16_t c) { return InList(c, u"ªºÀÁÂÃÇÉÊÍÓÔÚàáâãçéêíóôúü"); }
bool StringUtility::IsPl(char16_t c) { return InList(c, u"ÓóĄąĆćĘęŁłŃńŎŏŚśŹźŻż"); }
bool StringUtility::IsRo(char16_t c) { return InList(c, u"ÂÎâîĂăȘșȚț"); }
bool StringUtility::IsTr(char16_t c) { return InList(c, u"IiÇÖÜçöüĞğİıŞş"); }

}  // namespace T7Framework::Utils
