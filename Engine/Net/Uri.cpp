/*
 * Converts between file-system paths, addresses and percent-encoded text, working byte by byte and
 * keeping no state. HasScheme decides whether ToAbsoluteUri passes its input through or encodes it
 * as a path; FileUriToPath goes the other way and decodes. Form fields go through the same
 * encoder.
 */
#include "Engine/Net/Uri.h"

#include <cctype>
#include <stdexcept>

#include "Engine/Core/Ascii.h"

namespace Engine::Net {
namespace {

// Plain ASCII ranges, so the result does not depend on the locale and bytes above 127 are never
// letters.
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUnreserved(char c) { return IsAlpha(c) || IsDigit(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool HasScheme(std::string_view address) {
  // "scheme:" before any "/", with at least two characters so that a drive letter is not
  // taken for one; "jar:file:///x.apk!/y" counts as well as "http://h/x".
  auto colon = address.find(':');
  // Without a slash, find gives npos, which is not below colon, so "mailto:x" passes; "a/b:c"
  // fails.
  if (colon == std::string_view::npos || colon < 2 || address.find('/') < colon || !IsAlpha(address[0])) return false;
  for (char c : address.substr(0, colon))
    if (!(IsAlpha(c) || IsDigit(c) || c == '+' || c == '-' || c == '.')) return false;
  return true;
}

std::string PercentEncode(std::string_view text, std::string_view keep) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (IsUnreserved(c) || keep.find(c) != std::string_view::npos) {
      out += c;
    } else {
      // Going through unsigned char keeps the table index within 0 to 15 for bytes above 127: the
      // bytes C3 A9 become %C3%A9.
      auto b = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

std::string PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // The bound covers both digits, so a cut-off "%4" is rejected without reading past the end;
    // "%41" gives 4 * 16 + 1 = 65, the letter A.
    int hi = i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
    int lo = hi >= 0 ? HexValue(text[i + 2]) : -1;
    if (lo < 0) throw std::invalid_argument("bad percent escape in \"" + std::string(text) + "\"");
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

std::string ToAbsoluteUri(std::string_view pathOrAddress) {
  if (HasScheme(pathOrAddress)) return std::string(pathOrAddress);
  auto absolute = std::filesystem::absolute(std::filesystem::path(pathOrAddress)).lexically_normal();
  return "file://" + PercentEncode(absolute.generic_string(), "/");
}

std::optional<std::filesystem::path> FileUriToPath(std::string_view address) {
  constexpr std::string_view kScheme = "file://";
  if (address.size() < kScheme.size()) return std::nullopt;
  for (std::size_t i = 0; i < kScheme.size(); ++i)
    if (Ascii::ToLower(address[i]) != kScheme[i]) return std::nullopt;
  auto rest = address.substr(kScheme.size());
  auto slash = rest.find('/');
  auto host = rest.substr(0, slash);
  if (!host.empty() && host != "localhost")
    throw std::invalid_argument("file address names a host other than this machine: " + std::string(address));
  if (slash == std::string_view::npos) throw std::invalid_argument("file address without a path: " + std::string(address));
  auto path = rest.substr(slash);
  // A query or fragment is not part of the file name.
  path = path.substr(0, path.find_first_of("?#"));
  // Decoding comes after the cut, so an escaped %3F stays in the file name as a question mark.
  return std::filesystem::path(PercentDecode(path));
}

std::string FormEncode(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string out;
  for (const auto& [name, value] : fields) {
    // A pair adds at least "=", so out is non-empty after the first one even when its name and
    // value are both empty.
    if (!out.empty()) out += '&';
    out += PercentEncode(name);
    out += '=';
    out += PercentEncode(value);
  }
  return out;
}

}  // namespace Engine::Net
