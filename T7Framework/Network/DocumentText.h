#pragma once
// How the web-service documents are read: JSON kept in document order, values "taken as
// text" the way the service's own tools print them, and decimal integers parsed strictly.
// Every failure is an exception whose message names the document and the member.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace T7Framework::Network {

using Json = nlohmann::ordered_json;

// A document the shell cannot use (not JSON, a member missing or of the wrong kind).
struct DocumentError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A string gives its characters, a number its decimal form, a boolean "True" or "False",
// null the empty text; objects and arrays give their compact JSON text.
std::string TextOf(const Json& value);

// A scalar (string or number) as text; nullopt for anything else.
std::optional<std::string> ScalarText(const Json& value);

// Parses `body`; throws DocumentError "<what>: the document is not JSON (...)".
Json ParseDocument(std::string_view body, std::string_view what);

// The member `key` of an object; throws DocumentError naming `what` and the key when the
// value is not an object or has no such member.
const Json& Member(const Json& object, std::string_view key, std::string_view what);

// Decimal integers with an optional sign and surrounding blanks, nothing else. The Try
// forms give nullopt; the others throw DocumentError naming `what`.
std::optional<std::int32_t> TryParseInt32(std::string_view text);
std::optional<std::int64_t> TryParseInt64(std::string_view text);
std::int32_t ParseInt32(std::string_view text, std::string_view what);
std::int64_t ParseInt64(std::string_view text, std::string_view what);

// The pieces between separators, empty ones kept ("a;;b" gives "a", "", "b"; "" gives "").
std::vector<std::string> Split(std::string_view text, std::string_view separator);

// One path segment built from outside text: percent-encoded, and never "." or "..", so a
// value from a document cannot move the address to another directory.
std::string PathSegment(std::string_view text, std::string_view what);

}  // namespace T7Framework::Network
