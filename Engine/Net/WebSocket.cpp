// GCC 12 in C++20 mode needs <utility> ahead of Asio (std::exchange in its headers).
#include <utility>

#include "Engine/Net/WebSocket.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <fmt/format.h>

#include <chrono>
#include <deque>
#include <stdexcept>

#include "Engine/Core/FrameLoop.h"
#include "Engine/Core/Log.h"

namespace Engine::Net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

// One context for every socket, polled by the frame's network pump. Never destroyed:
// sockets held in static storage may outlive any destruction order we could pick.
struct Pump {
  asio::io_context io{1};
  double budget = 0.004;
  // Covers resolving, TCP and the handshake together, through the timer set in Start.
  double connectTimeout = 10.0;
  // Read when a close begins, so a new value also reaches connections already open.
  double closeTimeout = 5.0;
  int hookId = 0;

  // hookId 0 means the pump is not registered yet; the first socket registers it and later ones
  // share that hook.
  void EnsureHook() {
    if (hookId == 0) hookId = FrameLoop::Main().AddPump([] { WebSocket::Pump(); });
  }
};

Pump& ThePump() {
  static Pump* pump = new Pump;
  return *pump;
}

std::chrono::steady_clock::duration Seconds(double s) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

}  // namespace

const char* WebSocketStateName(WebSocketState state) {
  switch (state) {
    case WebSocketState::Idle: return "Idle";
    case WebSocketState::Connecting: return "Connecting";
    case WebSocketState::Open: return "Open";
    case WebSocketState::Closing: return "Closing";
    case WebSocketState::Closed: return "Closed";
  }
  return "?";
}

// One connection's state, kept apart from the WebSocket handle so that it can outlive it: the
// handler of each pending operation holds a shared_ptr to it, and once the handle is gone the last
// one to complete releases it. Start leads through OnTcp and OnHandshake to Open, where the read
// loop and the write queue run side by side. Failures and closes alike end in Finish, which raises
// the last events.
struct WebSocket::Impl : std::enable_shared_from_this<Impl> {
  Impl(std::string u, std::string h, std::string p, std::string t)
      : url(std::move(u)), host(std::move(h)), port(std::move(p)), target(std::move(t)),
        resolver(ThePump().io), ws(ThePump().io), timer(ThePump().io) {}

  std::string url, host, port, target;
  WebSocket* owner = nullptr;  // null once the handle is gone: nothing is raised then
  WebSocketState state = WebSocketState::Idle;

  tcp::resolver resolver;
  websocket::stream<beast::tcp_stream> ws;
  asio::steady_timer timer;  // connect limit, then close limit
  beast::flat_buffer readBuffer;
  // The front message is the one being written; it is popped once its write completes.
  std::deque<Bytes> queue;
  // Beast allows one write at a time on a stream, so further messages wait in the queue.
  bool writing = false;
  bool closeRequested = false;  // the local side asked: the end is no error
  bool closeFrameSent = false;
  bool timedOut = false;
  // Set after a failed send, so that Ended raises no second error for the same failure.
  bool writeFailed = false;
  bool closePending = false;  // our close frame's operation has not completed
  bool readEnded = false;
  // Set by Finish; completions that arrive later check it and raise nothing.
  bool finished = false;
  websocket::close_reason closeReason;

  // ---- events: copies of the handlers are called, since a handler may destroy the
  // handle (and with it the handlers) while it runs.

  template <class F, class... A>
  void Raise(const char* event, F WebSocket::*member, A&&... args) {
    if (!owner) return;
    F handler = owner->*member;
    if (!handler) return;
    try {
      handler(std::forward<A>(args)...);
    } catch (const std::exception& e) {
      // url is still valid if the handler destroyed the handle, since the completion that led here
      // holds a shared_ptr to this object.
      Debug::LogException(fmt::format("WebSocket {}: the {} handler failed: {}", url, event, e.what()), {});
    } catch (...) {
      Debug::LogException(fmt::format("WebSocket {}: the {} handler failed", url, event), {});
    }
  }

  // ---- connecting

  void Start() {
    state = WebSocketState::Connecting;
    auto self = shared_from_this();
    // One timer spans the whole attempt: with the default of 10 s, 4 s of resolving leaves 6 s for
    // TCP and the handshake.
    timer.expires_after(Seconds(ThePump().connectTimeout));
    timer.async_wait([self](beast::error_code ec) {
      // A timer that expired just before being cancelled still delivers success, so the state is
      // checked as well.
      if (ec || self->state != WebSocketState::Connecting) return;
      self->timedOut = true;
      // Abort makes the pending step fail, and ConnectFailed then reports the timeout instead of
      // that step's own error.
      self->Abort();
    });
    beast::error_code ec;
    auto address = asio::ip::make_address(host, ec);
    if (!ec) {
      // A numeric address needs no resolver (and no resolver thread).
      tcp::endpoint endpoint(address, static_cast<unsigned short>(std::stoi(port)));
      beast::get_lowest_layer(ws).async_connect(endpoint, [self](beast::error_code e) { self->OnTcp(e); });
      return;
    }
    resolver.async_resolve(host, port, [self](beast::error_code e, tcp::resolver::results_type results) {
      // closeRequested is tested too, because the lookup may have succeeded before Abort cancelled
      // it.
      if (e || self->closeRequested) return self->ConnectFailed(e, "cannot resolve host");
      beast::get_lowest_layer(self->ws).async_connect(
          results, [self](beast::error_code e2, const tcp::endpoint&) { self->OnTcp(e2); });
    });
  }

  void OnTcp(beast::error_code ec) {
    if (ec || closeRequested) return ConnectFailed(ec, "cannot connect");
    beast::error_code ignored;
    beast::get_lowest_layer(ws).socket().set_option(tcp::no_delay(true), ignored);
    websocket::stream_base::timeout t{};
    // Beast applies handshake_timeout to the opening and the closing handshake alike. With no idle
    // timeout, a quiet connection stays open.
    t.handshake_timeout = Seconds(ThePump().connectTimeout);
    t.idle_timeout = websocket::stream_base::none();
    t.keep_alive_pings = false;
    ws.set_option(t);
    auto self = shared_from_this();
    // The constructor stripped the brackets from an IPv6 host and the Host header needs them back:
    // "::1" and "8080" give "[::1]:8080".
    std::string hostHeader = (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + port;
    ws.async_handshake(hostHeader, target, [self](beast::error_code e) { self->OnHandshake(e); });
  }

  void OnHandshake(beast::error_code ec) {
    if (ec || closeRequested) return ConnectFailed(ec, "handshake failed");
    timer.cancel();
    // Set before the event is raised, so the open handler can already send.
    state = WebSocketState::Open;
    ws.binary(true);
    Read();  // reading first, so that a Close from the open handler finds a read to end it
    Raise("open", &WebSocket::onOpen);
  }

  void ConnectFailed(beast::error_code ec, const char* what) {
    if (finished) return;
    // After a local close ec may even be success, and no error is due; the close reported keeps
    // its defaults, code 1006 and not clean.
    if (!closeRequested) {
      std::string message = timedOut ? fmt::format("WebSocket {}: timed out connecting", url)
                                     : fmt::format("WebSocket {}: {}: {}", url, what, ec.message());
      Finish(message, WebSocketClose{});
    } else {
      Finish({}, WebSocketClose{});
    }
  }

  // Drops the connection at once: pending operations complete with an error.
  void Abort() {
    // Neither Finish nor an event handler is called here: the failing completions see to that in a
    // later poll, so Close does not raise events from inside itself.
    beast::error_code ignored;
    resolver.cancel();
    beast::get_lowest_layer(ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(ws).socket().close(ignored);
  }

  // ---- open

  void Read() {
    auto self = shared_from_this();
    ws.async_read(readBuffer, [self](beast::error_code ec, std::size_t) { self->OnRead(ec); });
  }

  void OnRead(beast::error_code ec) {
    if (ec) return Ended(ec);
    auto data = readBuffer.data();
    const auto* p = static_cast<const std::uint8_t*>(data.data());
    // The bytes are copied out because consume gives the buffer up to the next read.
    Bytes message(p, p + data.size());
    readBuffer.consume(readBuffer.size());
    // The next read starts before the handler runs, so a Close from the handler finds a read
    // pending. Asio does not run the completion inside async_read, so messages keep their order.
    Read();
    Raise("message", &WebSocket::onMessage, std::move(message));
  }

  void Write() {
    // The completion of the running write calls Write again, so a message queued meanwhile is
    // picked up then.
    if (writing) return;
    if (queue.empty()) {
      // The close frame waits for an empty queue: with A being written and B queued, Close leads
      // to A, B, then the frame.
      if (state == WebSocketState::Closing && !closeFrameSent) SendCloseFrame();
      return;
    }
    writing = true;
    auto self = shared_from_this();
    ws.async_write(asio::buffer(queue.front()), [self](beast::error_code ec, std::size_t) {
      self->writing = false;
      if (ec) {
        // A send that fails after a local close is part of that close and raises no error.
        if (!self->finished && !self->closeRequested)
          self->Raise("error", &WebSocket::onError, fmt::format("WebSocket {}: send failed: {}", self->url, ec.message()));
        self->queue.clear();
        self->writeFailed = true;
        self->Abort();  // the read ends too, and with it the connection
        return;
      }
      self->queue.pop_front();
      self->Write();
    });
  }

  void BeginClose(std::uint16_t code, const std::string& reason) {
    // Set before Abort, so that the connect step it breaks off ends without an error.
    closeRequested = true;
    if (state == WebSocketState::Connecting) {
      Abort();
      return;
    }
    if (state != WebSocketState::Open) return;
    // Send refuses from here on, so the queue can only drain.
    state = WebSocketState::Closing;
    closeReason = websocket::close_reason(static_cast<websocket::close_code>(code), reason);
    auto self = shared_from_this();
    // The limit covers sending the queued messages as well as the closing handshake.
    timer.expires_after(Seconds(ThePump().closeTimeout));
    timer.async_wait([self](beast::error_code ec) {
      if (!ec && !self->finished) self->Abort();
    });
    Write();  // what was queued goes first, then the close frame
  }

  void SendCloseFrame() {
    closeFrameSent = true;
    closePending = true;
    auto self = shared_from_this();
    ws.async_close(closeReason, [self](beast::error_code ec) {
      self->closePending = false;
      if (self->finished) return;
      if (!ec) return self->Finish({}, self->Received(true));
      self->Abort();
      // If the read has already ended, no other completion is left to finish the connection, so it
      // is done here; otherwise the aborted read reaches Finish through Ended.
      if (self->readEnded) self->Finish({}, WebSocketClose{});
    });
  }

  // The close frame the peer sent (clean) or the plain loss of the connection.
  WebSocketClose Received(bool clean) const {
    WebSocketClose close;
    if (!clean) return close;
    close.clean = true;
    auto& r = ws.reason();
    // A close frame without a code is reported as 1005, the number the protocol reserves for that.
    close.code = r.code == websocket::close_code::none ? 1005 : static_cast<std::uint16_t>(r.code);
    close.reason = std::string(r.reason.data(), r.reason.size());
    return close;
  }

  // The read loop ended.
  void Ended(beast::error_code ec) {
    readEnded = true;
    if (finished) return;
    if (ec == websocket::error::closed) return Finish({}, Received(true));
    // Our own closing handshake takes the read over; its completion tells how it went.
    if (closePending) return;
    // A local close raises no error, and otherwise a failed write has already raised its own.
    if (closeRequested || writeFailed) return Finish({}, Received(false));
    Finish(fmt::format("WebSocket {}: connection lost: {}", url, ec.message()), Received(false));
  }

  void Finish(const std::string& error, const WebSocketClose& close) {
    // The flag and the state are set before any handler runs, so a Send or Close from a handler
    // does not act on the ended connection.
    finished = true;
    state = WebSocketState::Closed;
    queue.clear();
    timer.cancel();
    beast::error_code ignored;
    beast::get_lowest_layer(ws).socket().close(ignored);
    if (!error.empty()) Raise("error", &WebSocket::onError, error);
    // If the error handler destroyed the handle, owner is null by now and this raises nothing.
    Raise("close", &WebSocket::onClose, close);
  }
};

WebSocket::WebSocket(const std::string& url) {
  constexpr std::string_view scheme = "ws://";
  if (url.compare(0, scheme.size(), scheme) != 0)
    throw std::invalid_argument(fmt::format("not a ws:// address: \"{}\"", url));
  std::string rest = url.substr(scheme.size());
  std::string target = "/";
  if (auto slash = rest.find('/'); slash != std::string::npos) {
    target = rest.substr(slash);
    rest.resize(slash);
  }
  std::string host = rest, port = "80";
  if (!rest.empty() && rest.front() == '[') {  // [v6]:port
    auto close = rest.find(']');
    if (close == std::string::npos) throw std::invalid_argument(fmt::format("bad host in \"{}\"", url));
    host = rest.substr(1, close - 1);
    if (close + 1 < rest.size()) {
      if (rest[close + 1] != ':') throw std::invalid_argument(fmt::format("bad host in \"{}\"", url));
      port = rest.substr(close + 2);
    }
  } else if (auto colon = rest.rfind(':'); colon != std::string::npos) {
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
  }
  if (host.empty()) throw std::invalid_argument(fmt::format("no host in \"{}\"", url));
  bool digits = !port.empty() && port.size() <= 5 && port.find_first_not_of("0123456789") == std::string::npos;
  if (!digits || std::stoi(port) > 65535) throw std::invalid_argument(fmt::format("bad port in \"{}\"", url));

  ThePump().EnsureHook();
  impl_ = std::make_shared<Impl>(url, host, port, target);
  impl_->owner = this;
}

WebSocket::~WebSocket() {
  // Cleared first, so that nothing BeginClose sets off can raise an event on the destroyed handle.
  impl_->owner = nullptr;
  // The connection winds down on its own; its pending operations keep it alive.
  if (impl_->state == WebSocketState::Connecting || impl_->state == WebSocketState::Open) impl_->BeginClose(1000, {});
}

void WebSocket::Connect() {
  // The flags and the stream are not reset after use, so a socket connects once.
  if (impl_->state != WebSocketState::Idle)
    throw std::logic_error(fmt::format("WebSocket {}: Connect on a socket already used ({})", impl_->url,
                                       WebSocketStateName(impl_->state)));
  impl_->Start();
}

void WebSocket::Close(std::uint16_t code, const std::string& reason) {
  // A second Close changes neither the code nor the running time limit.
  if (impl_->state == WebSocketState::Connecting || impl_->state == WebSocketState::Open) impl_->BeginClose(code, reason);
}

bool WebSocket::Send(Bytes data) {
  if (impl_->state != WebSocketState::Open) {
    Debug::LogWarning(fmt::format("WebSocket {}: not sent while {} ({} bytes)", impl_->url,
                                  WebSocketStateName(impl_->state), data.size()));
    return false;
  }
  impl_->queue.push_back(std::move(data));
  impl_->Write();
  return true;
}

WebSocketState WebSocket::state() const { return impl_->state; }
const std::string& WebSocket::url() const { return impl_->url; }
// Includes the message being written, since it leaves the queue on completion.
std::size_t WebSocket::pendingSends() const { return impl_->queue.size(); }

void WebSocket::SetConnectTimeout(double seconds) { ThePump().connectTimeout = seconds; }
void WebSocket::SetCloseTimeout(double seconds) { ThePump().closeTimeout = seconds; }
void WebSocket::SetFrameBudget(double seconds) { ThePump().budget = seconds < 0 ? 0 : seconds; }
double WebSocket::FrameBudget() { return ThePump().budget; }

std::size_t WebSocket::Pump() {
  auto& pump = ThePump();
  // A context that ran out of work stops, and a stopped context runs nothing posted later.
  if (pump.io.stopped()) pump.io.restart();
  const auto deadline = Clock::now() + Seconds(pump.budget);
  std::size_t ran = 0;
  // poll_one does not wait: it returns 0 when nothing is ready. The time is checked after each
  // handler, so a budget of 0 still lets one run, and a slow handler can overrun the budget.
  while (pump.io.poll_one() > 0) {
    ++ran;
    if (Clock::now() >= deadline) break;
  }
  return ran;
}

}  // namespace Engine::Net
