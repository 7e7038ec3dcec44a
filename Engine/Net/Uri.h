#pragma once
// Address helpers shared by the HTTP layer and its callers.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine::Net {

// Whether the text starts with "scheme:" (http://..., file://..., jar:file://...).
bool HasScheme(std::string_view address);

// An address with a scheme stays as it is; a file-system path becomes an absolute
// file:// address (relative paths are resolved against the current directory).
std::string ToAbsoluteUri(std::string_view pathOrAddress);

// The local path of a file:// address (host empty or "localhost"), percent-decoded;
// nullopt for any other scheme. Throws std::invalid_argument for a malformed one.
std::optional<std::filesystem::path> FileUriToPath(std::string_view address);

// RFC 3986 percent-encoding of everything but unreserved characters; `keep` lists extra
// characters left as they are (for example "/" for paths).
std::string PercentEncode(std::string_view text, std::string_view keep = {});
// Throws std::invalid_argument on a bad escape.
std::string PercentDecode(std::string_view text);

// name=value pairs joined with "&", each side percent-encoded.
std::string FormEncode(const std::vector<std::pair<std::string, std::string>>& fields);

}  // namespace Engine::Net
