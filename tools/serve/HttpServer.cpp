/*
 * Answers HTTP requests on one background thread, trying a fault status, the registered routes, a
 * rewriting fault and finally a file below the root. Each connection is a Session kept alive by
 * the shared pointers in its pending handlers, so it ends when no operation is left. A request
 * runs through ReadHeader, OnRequest, Answer, StartResponse, SendBody and EndResponse, then back
 * to ReadRequest unless closeAfter_ is set. Handlers run on that single thread and therefore take
 * no locks around session state. Start fills Core before the thread exists, and Stop joins the
 * thread before tearing anything down.
 */
#include "tools/serve/HttpServer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <fmt/format.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

#include "T7Framework/Utils/ManifestSignature.h"
#include "tools/serve/HttpFiles.h"
#include "tools/serve/Listen.h"

namespace Tools::Serve {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace fs = std::filesystem;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// Shared by the accept loop and the sessions, so it can outlive HttpServer's own pointer. `faults`
// and `requests` point into the HttpServer, which must therefore stay in place until Stop has
// destroyed the handlers.
struct HttpServer::Core {
  explicit Core(asio::io_context& io) : acceptor(io) {}
  fs::path root;
  FaultSet* faults = nullptr;
  std::function<void(const std::string&)> log;
  std::vector<std::pair<std::string, Route>> routes;
  std::vector<std::pair<std::string, UpgradeHandler>> upgrades;
  std::atomic<std::size_t>* requests = nullptr;
  std::chrono::milliseconds headerTimeout{};
  std::chrono::milliseconds idleTimeout{};
  std::size_t maxConnections = 0;
  std::size_t open = 0;  // sessions alive; server thread only
  std::string foreignKey;  // the resign fault's key, made on first use; server thread only
  tcp::acceptor acceptor;
};

namespace {

constexpr std::size_t kChunk = 64 * 1024;
// The documents the rewriting faults work on are manifests, read whole.
constexpr std::int64_t kMaxRewritten = 64 << 20;


// One connection: reads requests one after another and answers each, streaming bodies
// in chunks so that faults can strike between them.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, std::shared_ptr<HttpServer::Core> core)
      : socket_(std::move(socket)), timer_(socket_.get_executor()), deadline_(socket_.get_executor()), core_(std::move(core)) {
    ++core_->open;
    beast::error_code ec;
    // Fails when the peer has already disconnected; the session then goes on under the name "?"
    // and ends at its first read.
    auto ep = socket_.remote_endpoint(ec);
    peer_ = ec ? "?" : fmt::format("{}:{}", ep.address().to_string(), ep.port());
  }
  // Runs once the last handler holding the session is gone, and only then frees its place under
  // maxConnections. After an upgrade the socket has moved away, so that connection no longer
  // counts.
  ~Session() {
    CloseFile();
    --core_->open;
  }

  // Must follow make_shared, since the handlers call shared_from_this. The first request goes
  // straight to the header timeout, so a client that connects and stays silent is not granted the
  // idle timeout.
  void Run() { ReadHeader(); }

 private:
  // A body comes from the file when fd is 0 or more, otherwise from memory. `offset` is where it
  // starts in the file; `length` is how much to send, and HEAD answers declare it too.
  struct Body {
    std::string memory;
    int fd = -1;
    std::int64_t offset = 0;
    std::int64_t length = 0;
  };

  // The next request on a kept-alive connection: idle until its first byte, unless it
  // came with the previous one.
  void ReadRequest() {
    // Pipelined bytes are already in buffer_, so the socket may not become readable again and
    // waiting for it could last until the idle timeout.
    if (buffer_.size() > 0) return ReadHeader();
    Arm(core_->idleTimeout, "idle timeout");
    socket_.async_wait(tcp::socket::wait_read, [self = shared_from_this()](beast::error_code ec) {
      if (ec) return self->Close();
      self->ReadHeader();
    });
  }

  void ReadHeader() {
    // A parser handles one message only, so each request gets a new one. A body over 1 MiB ends in
    // a read error, which closes the connection without an answer.
    parser_.emplace();
    parser_->body_limit(1 << 20);
    Arm(core_->headerTimeout, "header timeout");
    http::async_read_header(socket_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      // A request without a body is complete here. Otherwise one idle timeout covers the whole
      // body, however many pieces it arrives in.
      if (ec || self->parser_->is_done()) return self->OnRequest(ec);
      self->Arm(self->core_->idleTimeout, "idle timeout");
      http::async_read(self->socket_, self->buffer_, *self->parser_,
                       [self](beast::error_code e, std::size_t) { self->OnRequest(e); });
    });
  }

  // Clears what the previous request left behind, because one Session serves many. Both an error
  // and a complete request end up here.
  void OnRequest(beast::error_code ec) {
    Disarm();
    if (ec) return Close();  // the peer went away or sent something that is not HTTP
    inRequest_ = true;
    req_ = parser_->release();
    started_ = Clock::now();
    sent_ = 0;
    status_ = 0;
    body_ = Body{};
    head_.reset();
    fault_.reset();
    closeAfter_ = false;
    // For "/a/b?x=1" target_ keeps the whole string for the log, while path_ becomes "/a/b" for
    // matching prefixes, faults and files.
    auto target = std::string_view(req_.target().data(), req_.target().size());
    target_ = std::string(target);
    path_ = std::string(target.substr(0, target.find('?')));
    method_ = std::string(req_.method_string());

    // Checked before faults are matched, so an upgrade meets none of them. If no prefix fits, the
    // request is answered like any other.
    if (beast::websocket::is_upgrade(req_)) {
      for (auto& [prefix, handler] : core_->upgrades) {
        if (path_.starts_with(prefix)) {
          // Only for the log line: the handler itself has to send the 101. Logging comes first
          // because request and socket are given away below.
          status_ = 101;
          LogLine("upgrade");
          Disarm();
          handler(std::move(socket_), std::move(req_));
          return;
        }
      }
    }

    // The session holds its own Fault, so replacing the rules later does not change an answer
    // under way.
    fault_ = core_->faults->Match(method_, path_);
    // No deadline is armed during the delay, so it may exceed the idle timeout without the
    // connection being closed.
    if (fault_ && fault_->delayMs > 0) {
      timer_.expires_after(std::chrono::milliseconds(fault_->delayMs));
      timer_.async_wait([self = shared_from_this()](beast::error_code e) {
        if (!e) self->Answer();
      });
      return;
    }
    Answer();
  }

  // Turns an exception, such as one from a route, into a 500. If it escaped, the session would
  // lose its last handler and the client would see a bare disconnect.
  void Answer() {
    try {
      AnswerOrThrow();
    } catch (const std::exception& e) {
      SendText(http::status::internal_server_error, fmt::format("server error: {}\n", e.what()));
    }
  }

  // Picks the answer, and the order matters: routes see every method, while files take only GET
  // and HEAD, and a request answered by a route never reaches the rewriting faults or range
  // handling.
  void AnswerOrThrow() {
    if (fault_ && fault_->status) {
      return SendText(static_cast<http::status>(*fault_->status), fmt::format("fault {}\n", *fault_->status));
    }
    for (auto& [prefix, route] : core_->routes) {
      if (!path_.starts_with(prefix)) continue;
      // Routes are tried in the order they were added; one that returns nullopt passes the request
      // on to the next matching prefix.
      if (auto res = route(req_)) {
        // Header and body are split so that route answers stream through SendBody and meet the
        // same faults as files. StartResponse overwrites any Content-Length the route set.
        body_.memory = std::move(res->body());
        body_.length = static_cast<std::int64_t>(body_.memory.size());
        head_.emplace(std::move(res->base()));
        return StartResponse();
      }
    }
    if (req_.method() != http::verb::get && req_.method() != http::verb::head) {
      SendText(http::status::method_not_allowed, "method not allowed\n");
      return;
    }
    if (fault_ && (fault_->resign || fault_->tamper)) {
      auto file = ResolveRequestPath(core_->root, path_);
      if (!file) return SendText(http::status::forbidden, "forbidden\n");
      if (auto rewritten = Rewrite(*file)) return SendRewritten(*file, std::move(*rewritten));
    }

    // This thread serves every connection, so opening must not wait: the open never blocks
    // on a FIFO (or a device), and only regular files are read.
    auto file = OpenRequestFile(core_->root, path_);
    if (!file) return SendText(http::status::forbidden, "forbidden\n");
    struct stat st {};
    // Until body_ takes it over further down, the descriptor is owned by this local, and each
    // early return has to close it.
    int fd = file->fd;
    const int openError = file->error;
    if (fd >= 0 && ::fstat(fd, &st) != 0) {
      ::close(fd);
      fd = -1;
    }
    // A directory counts as missing and gives 404, as do ENOENT and ENOTDIR. A FIFO, or a file
    // that may not be opened, gives 403.
    const bool missing = fd < 0 ? openError == ENOENT || openError == ENOTDIR : S_ISDIR(st.st_mode);
    if (fd < 0 || !S_ISREG(st.st_mode)) {
      if (fd >= 0) ::close(fd);
      if (!missing) return SendText(http::status::forbidden, "forbidden: not a regular file\n");
      // The host probe answers on any server, whether or not the directory has one.
      if (file->named.filename() == "checkspeed.txt") return SendText(http::status::ok, "ok\n");
      return SendText(http::status::not_found, "not found\n");
    }
    body_.fd = fd;
    std::int64_t size = st.st_size;
    auto version = DescribeFile(size, static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec);

    ByteRange range;
    auto rangeHeader = req_[http::field::range];
    // When If-Range no longer matches the file, the Range header is disregarded and the client
    // gets the current file whole, rather than a piece that does not fit what it already has.
    if (!rangeHeader.empty() && !(fault_ && fault_->ignoreRange)) {
      auto ifRange = req_[http::field::if_range];
      if (ifRange.empty() || IfRangeMatches(std::string_view(ifRange.data(), ifRange.size()), version))
        range = ParseRange(std::string_view(rangeHeader.data(), rangeHeader.size()), size);
    }
    if (range.kind == ByteRange::Unsatisfiable) {
      // Needed before answering from memory: SendBody prefers an open descriptor and would send
      // file bytes instead of the text.
      CloseFile();
      head_.emplace(http::status::range_not_satisfiable, req_.version());
      head_->set(http::field::content_range, fmt::format("bytes */{}", size));
      head_->set(http::field::content_type, "text/plain; charset=utf-8");
      body_.memory = "range not satisfiable\n";
      body_.length = static_cast<std::int64_t>(body_.memory.size());
      return StartResponse();
    }

    bool partial = range.kind == ByteRange::Partial;
    head_.emplace(partial ? http::status::partial_content : http::status::ok, req_.version());
    head_->set(http::field::content_type, ContentTypeFor(file->named));
    head_->set(http::field::accept_ranges, "bytes");
    head_->set(http::field::etag, version.etag);
    head_->set(http::field::last_modified, version.lastModified);
    // Both ends of a range are inclusive: 100 to 199 of a 1000-byte file gives offset 100, length
    // 100 and "bytes 100-199/1000".
    body_.offset = partial ? range.first : 0;
    body_.length = partial ? range.last - range.first + 1 : size;
    if (partial) head_->set(http::field::content_range, fmt::format("bytes {}-{}/{}", range.first, range.last, size));
    StartResponse();
  }

  // The body of a rewriting fault, or nullopt to serve the request as it is.
  std::optional<std::string> Rewrite(const RequestFile& file) {
    namespace Signature = T7Framework::Utils::ManifestSignature;
    const std::string_view suffix = Signature::kSuffix;
    // A path ending in the suffix is answered with a new signature over the document it belongs
    // to, made with the foreign key. The length check requires some path to be left once the
    // suffix is cut off.
    if (fault_->resign && path_.size() > suffix.size() && path_.ends_with(suffix)) {
      auto document = ResolveRequestPath(core_->root, std::string_view(path_).substr(0, path_.size() - suffix.size()));
      std::optional<std::string> bytes = document ? ReadRegularFile(document->real, kMaxRewritten) : std::nullopt;
      if (!bytes) return std::nullopt;
      // Kept in Core, so signatures made during one run of the server share a key.
      if (core_->foreignKey.empty()) core_->foreignKey = Signature::Generate().privateKeyPem;
      return Signature::Sign(core_->foreignKey, *bytes);
    }
    if (fault_->tamper) {
      std::optional<std::string> bytes = ReadRegularFile(file.real, kMaxRewritten);
      if (!bytes || bytes->empty()) return std::nullopt;
      // Changes one byte and keeps the length. The last digit moves by one, so 120 becomes 121 and
      // 129 becomes 128; without any digit the lowest bit of the final byte flips.
      const auto digit = bytes->find_last_of("0123456789");
      if (digit == std::string::npos)
        bytes->back() = static_cast<char>(bytes->back() ^ 1);
      else
        (*bytes)[digit] = (*bytes)[digit] == '9' ? '8' : static_cast<char>((*bytes)[digit] + 1);
      return bytes;
    }
    return std::nullopt;
  }

  void SendRewritten(const RequestFile& file, std::string bytes) {
    CloseFile();
    head_.emplace(http::status::ok, req_.version());
    head_->set(http::field::content_type, ContentTypeFor(file.named));
    body_.memory = std::move(bytes);
    body_.length = static_cast<std::int64_t>(body_.memory.size());
    StartResponse();
  }

  // Replaces whatever head and body were prepared, so it can be called at any point before the
  // header is written.
  void SendText(http::status status, std::string text) {
    CloseFile();
    head_.emplace(status, req_.version());
    head_->set(http::field::content_type, "text/plain; charset=utf-8");
    if (status == http::status::method_not_allowed) head_->set(http::field::allow, "GET, HEAD");
    body_.memory = std::move(text);
    body_.length = static_cast<std::int64_t>(body_.memory.size());
    StartResponse();
  }

  // Expects head_ and body_ to be filled in. The declared length may differ from body_.length,
  // which still decides how much is sent: declaring 500 for a 200-byte body leaves the client 300
  // short when the connection closes.
  void StartResponse() {
    status_ = head_->result_int();
    // After these faults the client cannot tell where a next response would begin, so the
    // connection is not reused.
    if (fault_ && (fault_->declaredLength || fault_->resetAfter || fault_->stallAfter)) closeAfter_ = true;
    if (!req_.keep_alive()) closeAfter_ = true;
    head_->version(req_.version());
    head_->content_length(fault_ && fault_->declaredLength ? static_cast<std::uint64_t>(*fault_->declaredLength)
                                                           : static_cast<std::uint64_t>(body_.length));
    head_->keep_alive(!closeAfter_);
    Arm(core_->idleTimeout, "idle timeout");
    // The write refers to head_ until it completes, which is why the header is a member and not a
    // local.
    http::async_write(socket_, *head_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return self->Abandon("header write failed");
      self->SendBody();
    });
  }

  // Sends one chunk and is called again from its completion until the body is done. HEAD stops at
  // once, after a header that carries the full length.
  void SendBody() {
    if (req_.method() == http::verb::head || sent_ >= body_.length) return EndResponse();
    auto n = std::min<std::int64_t>(static_cast<std::int64_t>(kChunk), body_.length - sent_);
    if (fault_) {
      // Clipping makes the cut exact: with resetAfter 100000 the chunks are 65536 and 34464 bytes,
      // then comes the reset. A body that ends at or before the mark finishes normally, because
      // the length check above comes first.
      if (fault_->resetAfter) {
        if (sent_ >= *fault_->resetAfter) return Reset();
        n = std::min(n, *fault_->resetAfter - sent_);
      }
      if (fault_->stallAfter) {
        if (sent_ >= *fault_->stallAfter) return Stall();
        n = std::min(n, *fault_->stallAfter - sent_);
      }
      // A twentieth of the rate goes out before each 50 ms pause: 10000 per second becomes 500
      // bytes at a time. The minimum of one byte keeps rates below 20 moving.
      if (fault_->bytesPerSecond > 0) n = std::min(n, std::max<std::int64_t>(1, fault_->bytesPerSecond / 20));
    }
    chunk_.resize(static_cast<std::size_t>(n));
    if (body_.fd >= 0) {
      // A short read is fine, since the next chunk starts from sent_. Zero means the file shrank
      // after its size was declared, and with the header gone only closing can signal that.
      auto got = ::pread(body_.fd, chunk_.data(), chunk_.size(), body_.offset + sent_);
      if (got <= 0) return Abandon("file read failed");
      chunk_.resize(static_cast<std::size_t>(got));
    } else {
      chunk_.assign(body_.memory, static_cast<std::size_t>(sent_), static_cast<std::size_t>(n));
    }
    if (fault_ && fault_->corruptAt) {
      // corruptAt counts from the start of the file, not of the response: with a range starting at
      // 1000 and corruptAt 1500, index 500 of the first chunk is inverted. Only the copy in chunk_
      // changes.
      const std::int64_t at = *fault_->corruptAt - (body_.offset + sent_);
      if (at >= 0 && at < static_cast<std::int64_t>(chunk_.size())) chunk_[static_cast<std::size_t>(at)] ^= '\xFF';
    }
    // Armed anew for each chunk, so a long download may take any time as long as every chunk is
    // written within the timeout.
    Arm(core_->idleTimeout, "idle timeout");
    asio::async_write(socket_, asio::buffer(chunk_), [self = shared_from_this()](beast::error_code ec, std::size_t written) {
      if (ec) return self->Abandon("peer closed");
      self->sent_ += static_cast<std::int64_t>(written);
      if (self->fault_ && self->fault_->bytesPerSecond > 0) {
        self->timer_.expires_after(std::chrono::milliseconds(50));
        self->timer_.async_wait([self](beast::error_code e) {
          if (!e) self->SendBody();
        });
      } else {
        self->SendBody();
      }
    });
  }

  void EndResponse() {
    CloseFile();
    LogLine({});
    if (closeAfter_) {
      beast::error_code ec;
      // Only the sending side is shut. Closing a socket with unread input can make TCP reset the
      // connection and lose the end of the answer.
      socket_.shutdown(tcp::socket::shutdown_send, ec);
      // Wait for the peer to close its side, so that it reads everything we sent.
      return DrainUntilClosed();
    }
    ReadRequest();
  }

  // Disarming keeps the deadline from closing the socket in the ordinary way during the short
  // wait.
  void Reset() {
    Disarm();
    CloseFile();
    LogLine("reset");
    // Give the bytes already written a moment to reach the peer before the reset
    // discards anything still queued.
    timer_.expires_after(std::chrono::milliseconds(30));
    timer_.async_wait([self = shared_from_this()](beast::error_code) {
      beast::error_code ec;
      // Linger with zero seconds makes close send a reset instead of an orderly end.
      self->socket_.set_option(asio::socket_base::linger(true, 0), ec);
      self->socket_.close(ec);
    });
  }

  // Leaves the body unfinished and the connection open. It ends when the peer closes or sends
  // nothing for the idle timeout, and is logged when the stall begins.
  void Stall() {
    CloseFile();
    LogLine("stalled");
    DrainUntilClosed();
  }

  void DrainUntilClosed() {
    Arm(core_->idleTimeout, "idle timeout");
    socket_.async_read_some(asio::buffer(drain_), [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return self->Close();
      self->DrainUntilClosed();
    });
  }

  void Abandon(const char* why) {
    // Closing aborts a pending write, whose handler then arrives here with an error. Without this
    // check a timed-out request would be logged and counted twice.
    if (closed_) return;
    CloseFile();
    LogLine(why);
    Close();
  }

  // Pending operations complete with an error after this, and as their handlers finish they
  // release the session.
  void Close() {
    closed_ = true;
    beast::error_code ec;
    timer_.cancel();
    Disarm();
    socket_.close(ec);
  }

  // Closes the connection when the wait on the peer that starts now outlasts `after`.
  // Each Arm replaces the one before; a deadline that fired while its wait was already
  // done counts for nothing.
  void Arm(std::chrono::milliseconds after, const char* why) {
    const auto generation = ++deadlineGeneration_;
    deadline_.expires_after(after);
    deadline_.async_wait([self = shared_from_this(), generation, why](beast::error_code ec) {
      // Cancelling cannot recall a handler that is already queued with success; its older
      // generation number gives it away.
      if (ec || generation != self->deadlineGeneration_) return;
      // In the middle of a request the timeout becomes that request's log line; between requests
      // only the connection is reported and nothing is counted.
      if (self->inRequest_) return self->Abandon(why);
      if (self->core_->log) self->core_->log(fmt::format("{} closed: {}", self->peer_, why));
      self->Close();
    });
  }

  void Disarm() {
    ++deadlineGeneration_;
    deadline_.cancel();
  }

  void CloseFile() {
    if (body_.fd >= 0) ::close(body_.fd);
    // Makes repeated calls harmless: a second close could hit an unrelated file that was given the
    // same number.
    body_.fd = -1;
  }

  // Called once per request, and counts it even without a log. The bytes are body bytes only, and
  // the time runs from the complete request, so it includes a fault's delay.
  void LogLine(std::string_view note) {
    inRequest_ = false;
    core_->requests->fetch_add(1);
    if (!core_->log) return;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started_).count();
    std::string line = fmt::format("{} {} {} {} {}B {}ms", peer_, method_, target_, status_, sent_, ms);
    if (fault_) line += fmt::format(" fault={}", fault_->text);
    if (!note.empty()) line += fmt::format(" ({})", note);
    core_->log(line);
  }

  tcp::socket socket_;
  asio::steady_timer timer_;
  asio::steady_timer deadline_;
  std::uint64_t deadlineGeneration_ = 0;
  std::shared_ptr<HttpServer::Core> core_;
  // Can hold the start of the next request, so it is not cleared between requests.
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  HttpServer::Request req_;
  std::optional<http::response<http::empty_body>> head_;
  Body body_;
  // Must stay untouched while a write is pending, since the write reads straight from it.
  std::string chunk_;
  char drain_[512];
  std::optional<Fault> fault_;
  std::string peer_, method_, target_, path_;
  Clock::time_point started_;
  std::int64_t sent_ = 0;
  unsigned status_ = 0;
  bool closeAfter_ = false;
  bool inRequest_ = false;  // between reading a request and logging its line
  bool closed_ = false;
};

void OnConnection(const std::shared_ptr<HttpServer::Core>& core, tcp::socket socket) {
  // Closed at once rather than queued: a client that finds the server full retries, and
  // nothing waits on its behalf.
  if (core->open >= core->maxConnections) {
    if (core->log) core->log(fmt::format("connection refused: {} open, the most allowed", core->open));
    beast::error_code ignored;
    socket.close(ignored);
    return;
  }
  // Headers and body go out in separate writes; without this the body waits for the
  // peer's delayed acknowledgement of the headers.
  beast::error_code ignored;
  socket.set_option(tcp::no_delay(true), ignored);
  // The first pending read takes over ownership from this temporary pointer.
  std::make_shared<Session>(std::move(socket), core)->Run();
}

}  // namespace

HttpServer::HttpServer(ServerOptions options) : options_(std::move(options)) {}

HttpServer::~HttpServer() { Stop(); }

void HttpServer::AddRoute(std::string pathPrefix, Route route) {
  // The server thread reads the list without a lock, so it may not change while running.
  if (running_) throw std::logic_error("routes are added before the server starts");
  pendingRoutes_.emplace_back(std::move(pathPrefix), std::move(route));
}

void HttpServer::AddUpgrade(std::string pathPrefix, UpgradeHandler handler) {
  if (running_) throw std::logic_error("upgrade handlers are added before the server starts");
  pendingUpgrades_.emplace_back(std::move(pathPrefix), std::move(handler));
}

// Does nothing when already running. After Stop it can be called again: routes are copied, not
// moved, and the request count carries on.
void HttpServer::Start() {
  if (running_) return;
  io_ = std::make_unique<asio::io_context>(1);
  core_ = std::make_shared<Core>(*io_);
  core_->root = options_.root;
  // A pointer rather than a copy, so that SetFaults reaches the running server.
  core_->faults = &options_.faults;
  core_->log = options_.log;
  core_->routes = pendingRoutes_;
  core_->upgrades = pendingUpgrades_;
  core_->requests = &requests_;
  core_->headerTimeout = options_.headerTimeout;
  core_->idleTimeout = options_.idleTimeout;
  core_->maxConnections = options_.maxConnections;

  try {
    port_ = Listen(core_->acceptor, options_.host, options_.port);
  } catch (...) {
    // The acceptor inside Core must go before the context it was built on.
    core_.reset();
    io_.reset();
    throw;
  }
  // Queued before the thread starts: run() returns at once when it has no work, and the thread
  // would end.
  AcceptConnections(
      core_->acceptor, [core = core_](tcp::socket socket) { OnConnection(core, std::move(socket)); }, options_.log);
  running_ = true;
  thread_ = std::thread([io = io_.get(), log = options_.log] {
    for (;;) {
      try {
        io->run();
        return;
      } catch (const std::exception& e) {
        // A handler that throws must not take the whole server down.
        if (log) log(fmt::format("server error: {}", e.what()));
      }
    }
  });
}

// The running handler finishes and the rest are dropped without being called. Must not be called
// from the server thread, which cannot join itself.
void HttpServer::Stop() {
  if (!running_) return;
  running_ = false;
  io_->stop();
  thread_.join();
  // Connections still open are owned by their pending handlers; destroying the context
  // destroys those, and with them the sockets.
  core_.reset();
  io_.reset();
}

std::string HttpServer::url() const {
  auto host = options_.host.find(':') != std::string::npos ? "[" + options_.host + "]" : options_.host;
  return fmt::format("http://{}:{}", host, port_);
}

void HttpServer::SetFaults(const FaultSet& faults) { options_.faults = faults; }

}  // namespace Tools::Serve
