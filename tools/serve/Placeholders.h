#pragma once
// CDN documents name the servers (the resource roots, the login server), which a
// publisher cannot know before the servers are started. A published document may say
// @HTTP_HOST@, @LS_HOST@ and @LS_PORT@ instead; the local server fills them in when it
// hands the document out, so one published tree works on whatever ports it is served from.
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "tools/serve/HttpServer.h"

namespace Tools::Serve {

// Placeholder name (without the @) -> value. HTTP_HOST, when absent, is the Host header of
// the request, so a document names the address the client reached it at.
using PlaceholderValues = std::function<std::map<std::string, std::string>()>;

// Answers GET and HEAD below /cdn/ with the file's text, each known @NAME@ replaced; files
// without a placeholder (and everything else) are served as the files they are. Call
// before Start.
void ServeDocumentPlaceholders(HttpServer& http, const std::filesystem::path& root, PlaceholderValues values);

// The text with each @NAME@ of `values` replaced; other @ signs stay as they are.
std::string FillPlaceholders(const std::string& text, const std::map<std::string, std::string>& values);

}  // namespace Tools::Serve
