#include "tools/serve/Placeholders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/beast/http/field.hpp>
#include <boost/beast/http/verb.hpp>

#include <optional>

#include "tools/serve/HttpFiles.h"

namespace Tools::Serve {

namespace http = boost::beast::http;

namespace {

// Documents are small; anything larger is served as a plain file.
constexpr off_t kMaxDocument = 1 << 20;

std::optional<std::string> ReadDocument(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<std::string> out;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxDocument) {
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    if (done == bytes.size()) out = std::move(bytes);
  }
  ::close(fd);
  return out;
}

}  // namespace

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
  server.AddRoute("/cdn/", [root, values](const HttpServer::Request& req) -> std::optional<HttpServer::Response> {
    if (req.method() != http::verb::get && req.method() != http::verb::head) return std::nullopt;
    const std::string_view target(req.target().data(), req.target().size());
    auto file = ResolveRequestPath(root, target.substr(0, target.find('?')));
    if (!file) return std::nullopt;
    auto text = ReadDocument(file->real);
    if (!text || text->find('@') == std::string::npos) return std::nullopt;
    auto known = values ? values() : std::map<std::string, std::string>{};
    if (!known.count("HTTP_HOST")) {
      const auto host = req[http::field::host];
      if (!host.empty()) known["HTTP_HOST"] = std::string(host);
    }
    std::string filled = FillPlaceholders(*text, known);
    if (filled == *text) return std::nullopt;
    HttpServer::Response res{http::status::ok, req.version()};
    res.set(http::field::content_type, ContentTypeFor(file->named));
    res.set(http::field::cache_control, "no-cache");
    res.body() = std::move(filled);
    return res;
  });
}

}  // namespace Tools::Serve
