/*
 * Turns JSON documents into values the caller can use: parsing, member lookup, conversion to text
 * and strict integer reading. The integer functions share one template, whose empty result the
 * Parse forms turn into a DocumentError.
 */
#include "T7Framework/Network/DocumentText.h"

#include <fmt/format.h>

#include <charconv>
#include <limits>

#include "Engine/Core/Ascii.h"
#include "Engine/Net/Uri.h"

namespace T7Framework::Network {
namespace {

std::string_view Trim(std::string_view s) { return Engine::Ascii::Trim(s, " \t\r\n"); }

// std::from_chars takes a minus but no plus, so a leading plus is removed first. Then "+5" gives
// 5, while "+-5" is refused instead of being read as -5.
template <class T>
std::optional<T> TryParse(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Both tests are needed: ec catches overflow, and end catches leftovers, as in "12a", where
  // parsing stops after 12.
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string TextOf(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return {};
    case Json::value_t::string:
      return value.get_ref<const std::string&>();
    case Json::value_t::boolean:
      return value.get<bool>() ? "True" : "False";
    default:
      return value.dump();
  }
}

std::optional<std::string> ScalarText(const Json& value) {
  // Booleans and null are left out although TextOf could print them.
  if (value.is_string() || value.is_number()) return TextOf(value);
  return std::nullopt;
}

Json ParseDocument(std::string_view body, std::string_view what) {
  try {
    return Json::parse(body);
  } catch (const Json::exception& e) {
    throw DocumentError(fmt::format("{}: the document is not JSON ({})", what, e.what()));
  }
}

// The reference points into object, which must outlive it.
const Json& Member(const Json& object, std::string_view key, std::string_view what) {
  if (!object.is_object()) throw DocumentError(fmt::format("{}: expected an object holding \"{}\", got {}", what, key, object.type_name()));
  auto it = object.find(key);
  if (it == object.end()) throw DocumentError(fmt::format("{}: \"{}\" is missing", what, key));
  return *it;
}

std::optional<std::int32_t> TryParseInt32(std::string_view text) { return TryParse<std::int32_t>(text); }
std::optional<std::int64_t> TryParseInt64(std::string_view text) { return TryParse<std::int64_t>(text); }

std::int32_t ParseInt32(std::string_view text, std::string_view what) {
  if (auto v = TryParseInt32(text)) return *v;
  throw DocumentError(fmt::format("{}: \"{}\" is not a 32-bit integer", what, text));
}

std::int64_t ParseInt64(std::string_view text, std::string_view what) {
  if (auto v = TryParseInt64(text)) return *v;
  throw DocumentError(fmt::format("{}: \"{}\" is not a 64-bit integer", what, text));
}

std::vector<std::string> Split(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (;;) {
    const auto at = text.find(separator, start);
    // For "a;;b" the starts are 0, 2 and 3, giving "a", "" and "b".
    pieces.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return pieces;
    // The separator must not be empty, since its length moves the search on.
    start = at + separator.size();
  }
}

std::string PathSegment(std::string_view text, std::string_view what) {
  // Dots are unreserved in URIs, so percent-encoding would not neutralise these two names.
  if (text == "." || text == "..")
    throw DocumentError(fmt::format("{}: \"{}\" cannot be used as a path segment", what, text));
  return Engine::Net::PercentEncode(text);
}

}  // namespace T7Framework::Network
