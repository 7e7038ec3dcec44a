// The WebSocket client against the in-process WsServer: events only inside the frame's
// pump, message round trips, both sides closing, failures and their error-then-close
// order, and what a handler's exception or a dropped handle does.
#include <utility>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "Engine/Net/WebSocket.h"
#include "tests/support/EchoServer.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/StepUntil.h"
#include "tools/serve/WsServer.h"

namespace {

using Engine::LogType;
using Engine::Net::WebSocket;
using Engine::Net::WebSocketClose;
using Engine::Net::WebSocketState;
using Bytes = WebSocket::Bytes;
using Tools::Serve::WsFaults;
using Tools::Serve::WsServer;
using Tools::Serve::WsSession;

using t7test::B;
using t7test::EchoServer;

// What a socket raised, in order.
struct Recorder {
  // Takes over all four callbacks of the socket. They capture this, so the recorder must stay in
  // place for as long as the socket can raise events.
  explicit Recorder(WebSocket& ws) {
    ws.onOpen = [this] { events.push_back("open"); };
    ws.onMessage = [this](Bytes&& m) {
      events.push_back("message");
      messages.push_back(std::move(m));
    };
    ws.onError = [this](const std::string& e) {
      events.push_back("error");
      errors.push_back(e);
    };
    ws.onClose = [this](const WebSocketClose& c) {
      events.push_back("close");
      close = c;
    };
  }
  bool Has(const std::string& e) const { return std::find(events.begin(), events.end(), e) != events.end(); }
  std::vector<std::string> events;
  std::vector<Bytes> messages;
  std::vector<std::string> errors;
  WebSocketClose close;
};

class WebSocketTest : public t7test::EngineTest {
 protected:
  // Both limits are static and so shared by every socket. Putting them back here also covers a
  // test that left early on a failed assertion.
  void TearDown() override {
    WebSocket::SetConnectTimeout(10);
    WebSocket::SetCloseTimeout(5);
    EngineTest::TearDown();
  }
  template <class F>
  bool Until(F done, double seconds = 30) {
    return t7test::StepUntil(done, seconds);
  }
  // Waits for the state to leave Connecting, not for it to become open, so a failed attempt
  // returns false at once and does not use up the whole time allowed.
  bool Open(WebSocket& ws) {
    ws.Connect();
    return Until([&] { return ws.state() != WebSocketState::Connecting; }) && ws.IsOpen();
  }
  EchoServer echo;
};

TEST_F(WebSocketTest, EventsArriveOnlyInsideTheFramePump) {
  WebSocket ws(echo.server->url());
  Recorder r(ws);
  EXPECT_EQ(ws.state(), WebSocketState::Idle);
  ws.Connect();
  EXPECT_EQ(ws.state(), WebSocketState::Connecting);
  EXPECT_FALSE(ws.IsOpen());
  // However long the handshake takes on the server thread, nothing is raised outside a frame.
  ASSERT_TRUE(Until([&] { return echo.server->accepted() == 1; }));
  // The wait above runs frames, so the open event may already have been raised. The count is
  // therefore compared with this snapshot and not with zero.
  auto before = r.events.size();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(r.events.size(), before);
  ASSERT_TRUE(Until([&] { return ws.IsOpen(); }));
  EXPECT_EQ(r.events, std::vector<std::string>{"open"});
}

TEST_F(WebSocketTest, BinaryMessagesRoundTripInOrder) {
  WebSocket ws(echo.server->url());
  Recorder r(ws);
  ASSERT_TRUE(Open(ws));
  // Includes an empty message, one of 1,048,576 bytes and one with zero bytes inside, so a
  // transport that drops empty messages, mishandles large ones or stops at a zero would be
  // noticed.
  std::vector<Bytes> sent = {B("first"), Bytes{}, Bytes(1 << 20, 0xAB), Bytes{0x00, 0xFF, 0x00}};
  for (auto& m : sent) EXPECT_TRUE(ws.Send(m));
  ASSERT_TRUE(Until([&] { return r.messages.size() == sent.size(); }));
  EXPECT_EQ(r.messages, sent);
  EXPECT_EQ(echo.Received(), sent);
  EXPECT_EQ(ws.pendingSends(), 0u);
}

TEST_F(WebSocketTest, LocalCloseSendsWhatWasQueuedFirstAndRaisesNoError) {
  WebSocket ws(echo.server->url());
  Recorder r(ws);
  ASSERT_TRUE(Open(ws));
  ws.Send(B("a"));
  ws.Send(B("b"));
  // Called with no frame in between, right after the two sends, which must still reach the server
  // ahead of the close.
  ws.Close(1000, "done");
  EXPECT_EQ(ws.state(), WebSocketState::Closing);
  EXPECT_FALSE(ws.Send(B("late")));
  ASSERT_TRUE(Until([&] { return ws.state() == WebSocketState::Closed; }));
  EXPECT_EQ(echo.Received(), (std::vector<Bytes>{B("a"), B("b")}));
  EXPECT_FALSE(r.Has("error"));
  EXPECT_EQ(r.events.back(), "close");
  EXPECT_TRUE(r.close.clean);
  EXPECT_EQ(r.close.code, 1000);
  // The server notes the close on its own thread, possibly later than the client, so this needs a
  // wait of its own.
  ASSERT_TRUE(Until([&] { return echo.closed == 1; }));
}

TEST_F(WebSocketTest, RemoteCloseCarriesItsCodeAndReason) {
  WebSocket ws(echo.server->url());
  Recorder r(ws);
  ASSERT_TRUE(Open(ws));
  // The echo server answers this text by closing the connection with code 4001, which lies in the
  // range the protocol leaves to applications.
  ws.Send(B("kick"));
  ASSERT_TRUE(Until([&] { return ws.state() == WebSocketState::Closed; }));
  EXPECT_EQ(r.events, (std::vector<std::string>{"open", "close"}));
  EXPECT_TRUE(r.close.clean);
  EXPECT_EQ(r.close.code, 4001);
  EXPECT_EQ(r.close.reason, "bye");
}

// Every way a connection fails gives one error, then one close, then nothing.
TEST_F(WebSocketTest, FailuresRaiseErrorThenCloseOnce) {
  // A listener that never answers the handshake.
  boost::asio::io_context silentIo;
  // Port 0 lets the system pick a free one. The system completes the TCP connection for a
  // listening socket even though accept is never called, so the client connects and then waits for
  // a handshake reply that never comes.
  boost::asio::ip::tcp::acceptor silent(silentIo, {boost::asio::ip::make_address("127.0.0.1"), 0});
  WsServer refusing({.faults = WsFaults::Parse("refuse")}, {});
  refusing.Start();
  // A port where nothing listens: bind one, note it, let it go (after the others took theirs).
  std::uint16_t deadPort;
  {
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor a(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    deadPort = a.local_endpoint().port();
  }

  struct Case {
    std::string name;
    std::string url;
    std::string error;  // part of the error text
    // Null when the connection has to fail before it opens. Otherwise the test waits for the open,
    // runs this to provoke the failure, and expects an open event ahead of the error.
    std::function<void(WebSocket&)> afterOpen;
    double connectTimeout = 30;
  };
  // Only the case that is about the limit gets a short one: the others must end by their
  // own failure however slowly a loaded machine connects.
  std::vector<Case> cases = {
      {"refused", "ws://127.0.0.1:" + std::to_string(deadPort), "cannot connect", nullptr},
      {"upgrade refused", refusing.url(), "handshake failed", nullptr},
      {"handshake timeout", "ws://127.0.0.1:" + std::to_string(silent.local_endpoint().port()), "timed out", nullptr, 0.3},
      {"unknown host", "ws://no-such-host.invalid:80", "cannot", nullptr},
      {"dropped", echo.server->url(), "connection lost", [](WebSocket& ws) { ws.Send(B("drop")); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The limit is static, so it is set again for each case before the socket connects.
    WebSocket::SetConnectTimeout(c.connectTimeout);
    WebSocket ws(c.url);
    Recorder r(ws);
    ws.Connect();
    if (c.afterOpen) {
      ASSERT_TRUE(Until([&] { return ws.IsOpen(); }));
      c.afterOpen(ws);
    }
    // Sixty seconds is longer than the 30-second connect limit, so a slow attempt ends by its own
    // error before this wait gives up.
    ASSERT_TRUE(Until([&] { return ws.state() == WebSocketState::Closed; }, 60));
    // Extra frames give a repeated error or close the chance to show up.
    Frames(3);
    std::vector<std::string> expected = {"error", "close"};
    if (c.afterOpen) expected.insert(expected.begin(), "open");
    EXPECT_EQ(r.events, expected);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].find(c.error), std::string::npos) << r.errors[0];
    EXPECT_NE(r.errors[0].find(c.url), std::string::npos) << r.errors[0];
    EXPECT_FALSE(r.close.clean);
    // The protocol reserves 1006 for a connection that ended without a close frame; it is reported
    // locally and never sent.
    EXPECT_EQ(r.close.code, 1006);
  }
}

TEST_F(WebSocketTest, SendingWhileNotOpenIsRefusedWithAWarning) {
  WebSocket ws(echo.server->url());
  EXPECT_FALSE(ws.Send(B("idle")));
  ws.Connect();
  // No frame has run since Connect, so the state is still Connecting. The text is ten bytes long,
  // which the warning quotes.
  EXPECT_FALSE(ws.Send(B("connecting")));
  EXPECT_TRUE(Logged(LogType::Warning, "not sent while Connecting (10 bytes)"));
  ASSERT_TRUE(Until([&] { return ws.IsOpen(); }));
  ws.Close();
  ASSERT_TRUE(Until([&] { return ws.state() == WebSocketState::Closed; }));
  EXPECT_FALSE(ws.Send(B("closed")));
  EXPECT_TRUE(Logged(LogType::Warning, "not sent while Closed"));
  // Refused messages are dropped, not kept for later: none of the three arrives, although the
  // socket did open after two of them.
  EXPECT_TRUE(echo.Received().empty());
}

// A peer that never answers our close frame: the close limit ends the connection.
TEST_F(WebSocketTest, AnUnansweredCloseEndsAtTheCloseLimit) {
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
  std::atomic<bool> release{false};
  // Accepts the handshake by hand and then stops reading, so the client's close frame goes
  // unanswered. The loop keeps the connection up until release is set.
  std::thread peer([&] {
    boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws(acceptor.accept());
    ws.accept();
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));  // reads nothing
  });
  WebSocket::SetCloseTimeout(0.2);
  WebSocket ws("ws://127.0.0.1:" + std::to_string(acceptor.local_endpoint().port()));
  Recorder r(ws);
  ASSERT_TRUE(Open(ws));
  // Taken before Close, so the measured time covers the whole 0.2 s limit. A shorter time would
  // mean the socket had not waited for the peer.
  auto start = std::chrono::steady_clock::now();
  ws.Close();
  ASSERT_TRUE(Until([&] { return ws.state() == WebSocketState::Closed; }));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  // Must come before the join, because the peer's loop ends only on this flag.
  release = true;
  peer.join();
  // Running into the close limit is not an error: there is just a close, marked as not clean.
  EXPECT_EQ(r.events, (std::vector<std::string>{"open", "close"}));
  EXPECT_FALSE(r.close.clean);
}

TEST_F(WebSocketTest, CloseWhileConnectingAbandonsTheAttemptQuietly) {
  WebSocket ws(echo.server->url());
  Recorder r(ws);
  ws.Connect();
  ws.Close();
  ASSERT_TRUE(Until([&] { return ws.state() == WebSocketState::Closed; }));
  // No open and no error, since giving up was the caller's own choice; the close event is still
  // raised.
  EXPECT_EQ(r.events, std::vector<std::string>{"close"});
}

TEST_F(WebSocketTest, AHandlerThatThrowsIsLoggedAndTheConnectionGoesOn) {
  WebSocket ws(echo.server->url());
  Recorder r(ws);
  // A copy of the recorder's handler, which the replacement below calls, so messages are still
  // recorded.
  auto record = ws.onMessage;
  ws.onMessage = [&](Bytes&& m) {
    // Compared before the move, which may leave m empty. Recording also comes before the throw, so
    // the bad message counts toward the two awaited below.
    bool bad = m == B("bad");
    record(std::move(m));
    if (bad) throw std::runtime_error("no such function ReciveMessage");
  };
  ASSERT_TRUE(Open(ws));
  ws.Send(B("bad"));
  ws.Send(B("good"));
  ASSERT_TRUE(Until([&] { return r.messages.size() == 2; }));
  EXPECT_TRUE(ws.IsOpen());
  EXPECT_TRUE(Logged(LogType::Exception, "the message handler failed: no such function ReciveMessage"));
}

TEST_F(WebSocketTest, ADroppedHandleClosesInTheBackgroundAndRaisesNothing) {
  // Declared outside the block because the handler refers to it and the test reads it after the
  // socket is gone.
  bool raised = false;
  {
    auto ws = std::make_unique<WebSocket>(echo.server->url());
    ws->onClose = [&](const WebSocketClose&) { raised = true; };
    ASSERT_TRUE(Open(*ws));
    // Still queued or on its way when the handle is destroyed at the end of the block, yet it must
    // reach the server before the close.
    ws->Send(B("last words"));
  }
  ASSERT_TRUE(Until([&] { return echo.closed == 1; }));
  EXPECT_EQ(echo.Received(), std::vector<Bytes>{B("last words")});
  EXPECT_FALSE(raised);
}

// A handler may drop its own socket (the clients replace connections from inside events).
TEST_F(WebSocketTest, AHandlerMayDestroyItsOwnSocket) {
  auto ws = std::make_unique<WebSocket>(echo.server->url());
  int opens = 0;
  ws->onOpen = [&] {
    // Counted before the reset, which destroys the socket whose handler is running. Keep the reset
    // last, so that no capture is used after it.
    ++opens;
    ws.reset();
  };
  ws->Connect();
  ASSERT_TRUE(Until([&] { return ws == nullptr; }));
  ASSERT_TRUE(Until([&] { return echo.closed == 1; }));
  EXPECT_EQ(opens, 1);
}

// Once every socket has ended the shared context has no work and stops; later sockets
// must still be served.
TEST_F(WebSocketTest, SocketsAfterAnIdleSpellStillConnect) {
  // The first round starts the shared context, and the later ones need it to start again after the
  // previous socket has closed and two frames have passed.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    WebSocket ws(echo.server->url());
    Recorder r(ws);
    ASSERT_TRUE(Open(ws));
    ws.Send(B("ping"));
    ASSERT_TRUE(Until([&] { return r.messages.size() == 1; }));
    ws.Close();
    ASSERT_TRUE(Until([&] { return ws.state() == WebSocketState::Closed; }));
    Frames(2);
  }
}

TEST_F(WebSocketTest, BadAddressesAndReuseAreRefused) {
  // In order: a wrong scheme, no host, a port without a host, a port above 65535, a port with a
  // letter in it, and a bracket that is never closed. The constructor itself must throw, with the
  // address in its message.
  for (std::string url : {"http://127.0.0.1:1", "ws://", "ws://:80", "ws://host:99999", "ws://host:8x", "ws://[::1"}) {
    SCOPED_TRACE(url);
    try {
      WebSocket ws(url);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(url), std::string::npos) << e.what();
    }
  }
  WebSocket ws(echo.server->url());
  ws.Connect();
  // A socket object serves one connection; a second Connect throws even while the first is still
  // under way.
  EXPECT_THROW(ws.Connect(), std::logic_error);
}

// A bracketed IPv6 literal with a path reaches a server on the IPv6 loopback.
TEST_F(WebSocketTest, AnIpv6LiteralAddressConnects) {
  WsServer::Handlers h;
  // Sends each message straight back, standing in for the shared echo server, which is not used
  // here.
  h.onMessage = [](WsSession& s, Bytes&& m) { s.Send(std::move(m)); };
  WsServer v6({.host = "::1"}, std::move(h));
  v6.Start();
  // The brackets keep the colons of the address apart from the one before the port.
  WebSocket ws("ws://[::1]:" + std::to_string(v6.port()) + "/path");
  Recorder r(ws);
  ASSERT_TRUE(Open(ws)) << (r.errors.empty() ? std::string("no error") : r.errors[0]);
  ws.Send(B("six"));
  ASSERT_TRUE(Until([&] { return r.messages.size() == 1; }));
  EXPECT_EQ(r.messages[0], B("six"));
  ws.Close();
  ASSERT_TRUE(Until([&] { return ws.state() == WebSocketState::Closed; }));
  EXPECT_TRUE(r.close.clean);
}

}  // namespace
