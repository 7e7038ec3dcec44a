#pragma once
// A WebSocket client for the frame thread.
//
// Connect, Send and Close only start work and return at once; the work itself runs in
// one io_context shared by every socket, which the network pump polls once per frame
// (FrameLoop's Pump phase) within a time budget. So every event (opened, message, error,
// closed) is raised on the frame thread, inside that pump.
//
// Contract of the events:
//   - A connection raises `onOpen` at most once, and `onClose` exactly once after Connect,
//     however it ends: closed by either side, failed to connect, or broken. `onClose` is
//     the last event; after it the state is Closed and nothing more is raised.
//   - `onError` reports a failure (resolving, connecting, the handshake, reading, writing)
//     and is always followed by `onClose`; a close the local side asked for raises no error.
//   - Every message arrives whole, as its raw bytes, text frames included.
//   - An exception thrown by a handler is caught by the dispatch and written to the engine
//     log as an error naming the event; the connection goes on as if the handler had returned.
//
// Send while not Open (connecting, closing, closed) sends nothing: it logs a warning and
// returns false. Messages sent while Open go out in order, one write at a time; Close
// after Send still sends what was queued before the close frame.
//
// Destroying the WebSocket detaches the handlers (nothing is raised any more) and closes
// the connection in the background if it is still open.
//
// Frame thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Net {

enum class WebSocketState { Idle, Connecting, Open, Closing, Closed };
const char* WebSocketStateName(WebSocketState state);

// How a connection ended, as `onClose` reports it. `code` is the close code of the close
// frame (1000 normal; 1006 when the connection ended without one).
struct WebSocketClose {
  std::uint16_t code = 1006;
  std::string reason;
  bool clean = false;  // a close frame was exchanged
};

class WebSocket {
 public:
  using Bytes = std::vector<std::uint8_t>;

  // `url`: "ws://host[:port][/path]" (port 80 when not given). Throws std::invalid_argument
  // naming the address when it is not of that form.
  explicit WebSocket(const std::string& url);
  ~WebSocket();
  WebSocket(const WebSocket&) = delete;
  WebSocket& operator=(const WebSocket&) = delete;

  std::function<void()> onOpen;
  std::function<void(Bytes&&)> onMessage;
  std::function<void(const std::string& message)> onError;
  std::function<void(const WebSocketClose&)> onClose;

  // Starts connecting (from Idle only; again on a used socket throws std::logic_error).
  void Connect();
  // Starts the closing handshake (Open), or abandons the attempt (Connecting); nothing
  // otherwise. `onClose` follows in a later pump.
  void Close(std::uint16_t code = 1000, const std::string& reason = {});
  // One binary message. False, with a warning logged, when not Open.
  bool Send(Bytes data);

  WebSocketState state() const;
  bool IsOpen() const { return state() == WebSocketState::Open; }
  const std::string& url() const;
  // Messages queued but not yet written.
  std::size_t pendingSends() const;

  // Limits on connecting (resolve, TCP, handshake) and on the closing handshake, seconds.
  // Apply to later connections. Defaults: 10 and 5.
  static void SetConnectTimeout(double seconds);
  static void SetCloseTimeout(double seconds);

  // Time the pump may spend per frame running ready handlers (default 4 ms). At least
  // one handler runs per frame when any is ready.
  static void SetFrameBudget(double seconds);
  static double FrameBudget();
  // Runs ready handlers within the budget; the Pump hook calls this. Returns how many ran.
  static std::size_t Pump();

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace Engine::Net
