/*
 * Registers a route that serves small text documents with their @NAME@ marks filled in for each
 * request. Whatever it cannot or need not change it declines with nullopt, which leaves the
 * request to later routes and the server's file handling, including ranges and ETags.
 */
#include "tools/serve/Placeholders.h"

#include <boost/beast/http/field.hpp>
#include <boost/beast/http/verb.hpp>

#include <optional>

#include "tools/serve/HttpFiles.h"

namespace Tools::Serve {

namespace http = boost::beast::http;

namespace {

// Documents are small; anything larger is served as a plain file.
constexpr std::int64_t kMaxDocument = 1 << 20;

}  // namespace

// Scans once, left to right, and does not search inserted values again. An unknown name gives up
// only its first @, because the second may open a real one: in "a@b@HTTP_HOST@" the text "a@" is
// copied, then "b", and HTTP_HOST is still replaced.
std::string FillPlaceholders(const std::string& text, const std::map<std::string, std::string>& values) {
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto open = text.find('@', pos);
    if (open == std::string::npos) break;
    const auto close = text.find('@', open + 1);
    if (close == std::string::npos) break;
    auto it = values.find(text.substr(open + 1, close - open - 1));
    if (it == values.end()) {
      out.append(text, pos, open + 1 - pos);
      pos = open + 1;
      continue;
    }
    out.append(text, pos, open - pos);
    out.append(it->second);
    pos = close + 1;
  }
  out.append(text, pos, std::string::npos);
  return out;
}

void ServeDocumentPlaceholders(HttpServer& server, const std::filesystem::path& root, PlaceholderValues values) {
  // Captures copies, since the route outlives this call.
  server.AddRoute("/cdn/", [root, values](const HttpServer::Request& req) -> std::optional<HttpServer::Response> {
    if (req.method() != http::verb::get && req.method() != http::verb::head) return std::nullopt;
    const std::string_view target(req.target().data(), req.target().size());
    auto file = ResolveRequestPath(root, target.substr(0, target.find('?')));
    if (!file) return std::nullopt;
    auto text = ReadRegularFile(file->real, kMaxDocument);
    if (!text || text->find('@') == std::string::npos) return std::nullopt;
    // Asked anew for each document, so values that become known after Start are picked up.
    auto known = values ? values() : std::map<std::string, std::string>{};
    if (!known.count("HTTP_HOST")) {
      const auto host = req[http::field::host];
      if (!host.empty()) known["HTTP_HOST"] = std::string(host);
    }
    std::string filled = FillPlaceholders(*text, known);
    // The document held @ signs but no known name.
    if (filled == *text) return std::nullopt;
    HttpServer::Response res{http::status::ok, req.version()};
    res.set(http::field::content_type, ContentTypeFor(file->named));
    // The text depends on the Host header and the current values, so caches must revalidate it
    // before reuse.
    res.set(http::field::cache_control, "no-cache");
    res.body() = std::move(filled);
    return res;
  });
}

}  // namespace Tools::Serve
