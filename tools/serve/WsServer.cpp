// GCC 12 in C++20 mode needs <utility> ahead of Asio.
#include <utility>

#include "tools/serve/WsServer.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <fmt/format.h>

#include <charconv>
#include <deque>
#include <mutex>
#include <stdexcept>

#include "tools/serve/Listen.h"

namespace Tools::Serve {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// The digits must fill the whole value: empty text, "3x", a negative number and one too large for
// int all throw.
int ParseCount(std::string_view name, std::string_view value, std::string_view spec) {
  int n = 0;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
  if (ec != std::errc() || end != value.data() + value.size() || n < 0)
    throw std::invalid_argument(fmt::format("WebSocket fault \"{}\" in \"{}\": {} takes a whole number", name, spec, name));
  return n;
}

}  // namespace

WsFaults WsFaults::Parse(std::string_view spec) {
  WsFaults f;
  f.text = std::string(spec);
  std::size_t start = 0;
  // start is one past the end once the last item is taken. For "refuse=2,drop" (13 characters) it
  // goes 0, 9, 14, and the loop ends. An empty spec makes one pass over an empty item and yields
  // the defaults.
  while (start <= spec.size()) {
    auto comma = spec.find(',', start);
    auto item = spec.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    start = comma == std::string_view::npos ? spec.size() + 1 : comma + 1;
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    if (item.empty()) continue;
    auto eq = item.find('=');
    auto name = item.substr(0, eq);
    auto value = eq == std::string_view::npos ? std::string_view() : item.substr(eq + 1);
    // A name in the wrong form falls through to the error: close and delay require a value, drop
    // takes none. A repeated fault overwrites the earlier one.
    if (name == "refuse") {
      f.refuse = eq == std::string_view::npos ? -1 : ParseCount(name, value, spec);
    } else if (name == "close" && eq != std::string_view::npos) {
      f.closeAfter = ParseCount(name, value, spec);
    } else if (name == "delay" && eq != std::string_view::npos) {
      f.delayMs = ParseCount(name, value, spec);
    } else if (name == "drop" && eq == std::string_view::npos) {
      f.drop = true;
    } else {
      throw std::invalid_argument(fmt::format(
          "unknown WebSocket fault \"{}\" in \"{}\" (known: refuse[=N], close=N, delay=MS, drop)", item, spec));
    }
  }
  return f;
}

// State shared by the server and its sessions, held by shared_ptr so that pending handlers can
// keep it. The raw pointers lead back into the WsServer; they stay valid because Stop joins the
// thread and destroys the handlers before the server goes away.
struct WsServer::Core {
  explicit Core(asio::io_context& io) : acceptor(io) {}
  tcp::acceptor acceptor;
  std::mutex mutex;  // faults: replaced from other threads
  WsFaults faults;
  Options* options = nullptr;
  Handlers* handlers = nullptr;
  WsServer* server = nullptr;
  std::uint64_t nextId = 1;

  // Nested, so it may keep the server's counters.
  void Opened() { ++server->accepted_, ++server->open_; }
  void Ended() { --server->open_; }
  void Refused() { ++server->refused_; }
  void Received() { ++server->messagesIn_; }

  void Log(const std::string& line) const {
    if (options->log) options->log(fmt::format("[{}] {}", options->name, line));
  }
  // The faults for a new connection; uses up one refusal.
  WsFaults Take(bool& refuse) {
    // Tests before it decrements: with refuse=1 the first connection sees 1 and is refused,
    // leaving 0 for the next. -1 is not decremented, so it goes on refusing. The caller gets a
    // copy, which a later SetFaults leaves untouched.
    std::lock_guard lock(mutex);
    refuse = faults.refuse != 0;
    if (faults.refuse > 0) --faults.refuse;
    return faults;
  }
};

namespace {

// One client connection, run on the server thread without locks. The path is Run, OnRequest,
// OnAccept, then Read and OnRead in a loop that passes messages to Handle, while Write drains the
// queue beside it. Pending socket operations hold a shared_ptr to the session, and that is what
// keeps it alive.
class Session : public WsSession, public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, std::shared_ptr<WsServer::Core> core)
      : ws_(std::move(socket)), timer_(ws_.get_executor()), core_(std::move(core)), id_(core_->nextId++) {}

  std::uint64_t id() const override { return id_; }

  // Needs the session to be owned by a shared_ptr already, so it cannot be called from the
  // constructor. The deadline covers the whole request, however the client spreads its bytes.
  void Run() {
    bool refuse = false;
    faults_ = core_->Take(refuse);
    auto self = shared_from_this();
    beast::get_lowest_layer(ws_).expires_after(core_->options->headerTimeout);
    http::async_read(beast::get_lowest_layer(ws_), buffer_, request_,
                     [self, refuse](beast::error_code ec, std::size_t) { self->OnRequest(ec, refuse); });
  }

  void Send(Bytes message) override {
    if (closing_ || ended_) return;
    queue_.push_back(std::move(message));
    Write();
  }

  void SendAfter(int ms, Bytes message) override {
    // Each call has its own timer, kept alive by its own handler, so several can be pending at
    // once. The session is held weakly, so a long delay does not keep a finished connection in
    // memory.
    auto timer = std::make_shared<asio::steady_timer>(ws_.get_executor(), std::chrono::milliseconds(ms));
    auto held = std::make_shared<Bytes>(std::move(message));
    timer->async_wait([weak = weak_from_this(), timer, held](beast::error_code ec) {
      auto self = weak.lock();
      if (!ec && self) self->Send(std::move(*held));
    });
  }

  void Close(std::uint16_t code, const std::string& reason) override {
    // The first Close wins. Setting closing_ blocks later Sends, while Write still sends what was
    // queued before it.
    if (closing_ || ended_) return;
    closing_ = true;
    closeReason_ = websocket::close_reason(static_cast<websocket::close_code>(code), reason);
    Write();
  }

  void Drop() override {
    // Closing the socket makes a pending read fail, and OnRead then does the bookkeeping in End.
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(ws_).socket().close(ignored);
  }

 private:
  void OnRequest(beast::error_code ec, bool refuse) {
    if (ec == beast::error::timeout) return core_->Log(fmt::format("#{} closed: header timeout", id_));
    if (ec) return;  // not even a request: nothing to report
    if (!websocket::is_upgrade(request_)) {
      Reply(http::status::bad_request, "WebSocket upgrade expected\n");
      return;
    }
    if (refuse) {
      core_->Refused();
      core_->Log(fmt::format("#{} refused (fault)", id_));
      Reply(http::status::service_unavailable, "refused (fault)\n");
      return;
    }
    // From here the WebSocket stream keeps its own time-outs, which replace the stream's.
    beast::get_lowest_layer(ws_).expires_never();
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    buffer_.consume(buffer_.size());
    auto self = shared_from_this();
    ws_.async_accept(request_, [self](beast::error_code e) { self->OnAccept(e); });
  }

  void Reply(http::status status, std::string body) {
    auto res = std::make_shared<http::response<http::string_body>>(status, request_.version());
    res->set(http::field::content_type, "text/plain");
    res->set(http::field::connection, "close");
    res->body() = std::move(body);
    res->prepare_payload();
    auto self = shared_from_this();
    http::async_write(beast::get_lowest_layer(ws_), *res, [self, res](beast::error_code, std::size_t) { self->Drop(); });
  }

  void OnAccept(beast::error_code ec) {
    if (ec) return;
    core_->Opened();
    opened_ = true;
    ws_.binary(true);
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), ignored);
    core_->Log(fmt::format("#{} open", id_));
    Read();
    if (core_->handlers->onOpen) core_->handlers->onOpen(*this);
  }

  void Read() {
    auto self = shared_from_this();
    ws_.async_read(buffer_, [self](beast::error_code ec, std::size_t) { self->OnRead(ec); });
  }

  void OnRead(beast::error_code ec) {
    if (ec) return End(ec);
    auto data = buffer_.data();
    const auto* p = static_cast<const std::uint8_t*>(data.data());
    Bytes message(p, p + data.size());
    // A read appends to the buffer, so it is emptied here to hold one message at a time.
    buffer_.consume(buffer_.size());
    core_->Received();
    // No new read starts while a message is held, which keeps messages in order and makes one
    // timer enough.
    if (faults_.delayMs > 0) {
      auto self = shared_from_this();
      auto held = std::make_shared<Bytes>(std::move(message));
      timer_.expires_after(std::chrono::milliseconds(faults_.delayMs));
      timer_.async_wait([self, held](beast::error_code e) {
        if (e || self->ended_) return;
        self->Handle(std::move(*held));
        self->Read();
      });
      return;
    }
    Handle(std::move(message));
    Read();
  }

  void Handle(Bytes&& message) {
    if (closing_) return;  // the client's last words after our close frame
    ++handled_;
    if (core_->handlers->onMessage) core_->handlers->onMessage(*this, std::move(message));
    // drop is tested first and so wins over close. With close=2 the second message is handled, its
    // answers are queued, and the close frame follows them.
    if (faults_.drop) {
      core_->Log(fmt::format("#{} dropped (fault)", id_));
      dropPending_ = true;  // once the answers are out
      Write();
    } else if (faults_.closeAfter > 0 && handled_ >= faults_.closeAfter) {
      core_->Log(fmt::format("#{} closing after {} messages (fault)", id_, handled_));
      Close(1000, fmt::format("closing after {} messages", handled_));
    }
  }

  // Beast allows one message write at a time, so writing_ turns other callers away and the
  // completion handler calls back in until the queue is empty. Then comes a pending drop, which
  // wins over a close, or the close frame, started once thanks to closeSent_.
  void Write() {
    if (writing_ || ended_) return;
    if (queue_.empty()) {
      if (dropPending_) return Drop();
      if (closing_ && !closeSent_) {
        closeSent_ = true;
        auto self = shared_from_this();
        ws_.async_close(closeReason_, [self](beast::error_code e) {
          if (e) self->Drop();
        });
      }
      return;
    }
    writing_ = true;
    auto self = shared_from_this();
    // The write refers to the bytes of the front message, so that is popped in the completion
    // handler. Meanwhile push_back on a deque does not move it.
    ws_.async_write(asio::buffer(queue_.front()), [self](beast::error_code ec, std::size_t) {
      self->writing_ = false;
      if (ec) {
        self->queue_.clear();
        return self->Drop();
      }
      self->queue_.pop_front();
      self->Write();
    });
  }

  // Reached from a failed read. A finished close handshake also arrives as an error,
  // websocket::error::closed, and is logged with the code the peer sent.
  void End(beast::error_code ec) {
    if (ended_) return;
    ended_ = true;
    timer_.cancel();
    queue_.clear();
    if (!opened_) return;
    core_->Ended();
    core_->Log(ec == websocket::error::closed
                   ? fmt::format("#{} closed ({})", id_, static_cast<int>(ws_.reason().code))
                   : fmt::format("#{} ended: {}", id_, ec.message()));
    if (core_->handlers->onClose) core_->handlers->onClose(*this);
  }

  // ws_ must stay ahead of timer_, and core_ ahead of id_: the constructor uses the earlier one to
  // initialize the later.
  websocket::stream<beast::tcp_stream> ws_;
  asio::steady_timer timer_;
  std::shared_ptr<WsServer::Core> core_;
  std::uint64_t id_;
  WsFaults faults_;
  beast::flat_buffer buffer_;
  http::request<http::string_body> request_;
  std::deque<Bytes> queue_;
  bool writing_ = false, dropPending_ = false, closing_ = false, closeSent_ = false, ended_ = false, opened_ = false;
  int handled_ = 0;
  websocket::close_reason closeReason_;
};

}  // namespace

WsServer::WsServer(Options options, Handlers handlers) : options_(std::move(options)), handlers_(std::move(handlers)) {}

WsServer::~WsServer() { Stop(); }

// Does nothing when already running. Core gets a copy of the faults, so refusals used up in one
// run are back after Stop and a new Start.
void WsServer::Start() {
  if (running_) return;
  io_ = std::make_unique<asio::io_context>(1);
  core_ = std::make_shared<Core>(*io_);
  core_->faults = options_.faults;
  core_->options = &options_;
  core_->handlers = &handlers_;
  core_->server = this;

  try {
    port_ = Listen(core_->acceptor, options_.host, options_.port);
  } catch (const std::runtime_error& e) {
    core_.reset();
    io_.reset();
    throw std::runtime_error(fmt::format("{}: {}", options_.name, e.what()));
  }
  AcceptConnections(
      core_->acceptor, [core = core_](tcp::socket socket) { std::make_shared<Session>(std::move(socket), core)->Run(); },
      [core = core_](const std::string& line) { core->Log(line); });
  running_ = true;
  thread_ = std::thread([io = io_.get(), core = core_] {
    // run() returns normally after Stop; after an exception it is entered again, which Asio allows
    // without a restart.
    for (;;) {
      try {
        io->run();
        return;
      } catch (const std::exception& e) {
        // A handler that throws takes its connection down, not the server.
        core->Log(fmt::format("handler error: {}", e.what()));
      }
    }
  });
}

// Must not be called from a handler, as the server thread would join itself. Remaining sessions
// are destroyed without passing through End, so onClose is not called for them and open_ is
// cleared by hand.
void WsServer::Stop() {
  if (!running_) return;
  running_ = false;
  io_->stop();
  thread_.join();
  core_.reset();
  io_.reset();  // destroys the pending handlers, and with them every session and socket
  open_ = 0;
}

std::string WsServer::url() const {
  auto host = options_.host.find(':') != std::string::npos ? "[" + options_.host + "]" : options_.host;
  return fmt::format("ws://{}:{}", host, port_);
}

void WsServer::SetFaults(const WsFaults& faults) {
  // Before Start the faults are kept in options_ for Core to copy. core_ is read outside the lock,
  // so this call must not overlap Start or Stop.
  if (!core_) {
    options_.faults = faults;
    return;
  }
  std::lock_guard lock(core_->mutex);
  core_->faults = faults;
}

void WsServer::Post(std::function<void()> fn) {
  // When the server is not started, fn is discarded.
  if (io_) asio::post(*io_, std::move(fn));
}

}  // namespace Tools::Serve
