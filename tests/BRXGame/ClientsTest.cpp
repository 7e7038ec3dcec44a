// The login and game server clients as the scripts drive them, against the in-process
// echo server: what replacing a connection does to each, Disconnect, IsConnected, the
// messages, and tables that are missing, incomplete or failing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "BRXGame/GSClient.h"
#include "BRXGame/LSClient.h"
#include "Engine/Core/Application.h"
#include "Engine/Core/Scene.h"
#include "Engine/Lua/Env.h"
#include "T7Framework/ForScript/LuaManager.h"
#include "T7Framework/ForScript/MonoLoops.h"
#include "tests/support/ClientFixture.h"
#include "tests/support/EchoServer.h"
#include "tests/support/ScriptRecorder.h"

namespace {

using BRXGame::GSClient;
using BRXGame::LSClient;
using Engine::LogType;
using T7Framework::ForScript::LuaManager;

// Gives the typed tests a client's script name (lua) and its event prefix (tag), so that one body
// can serve both clients.
template <class C>
using Names = t7test::ClientNames<C>;

// Drives both clients through Lua, as the game's scripts do. The recorder script writes every
// callback into the global list "events" as client and event, such as "LS:open", and the tests
// compare that list with the native pools and with the server's count of open sockets.
class ClientsTest : public t7test::ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    StartLua(t7test::kClientRecorder);
  }
  template <class C>
  void Connect(std::uint16_t port) {
    // Only starts the connection; opening it takes later frames, so callers wait with Until before
    // they rely on it.
    Lua(fmt::format("{}.Connect('127.0.0.1', {})", Names<C>::lua, port));
  }
  template <class C>
  bool IsConnected() {
    return env->Eval<bool>(fmt::format("return {}.IsConnected", Names<C>::lua), "test");
  }
  std::vector<std::string> Events() { return List("events"); }
  long Count(const std::string& event) {
    auto e = Events();
    return std::count(e.begin(), e.end(), event);
  }

  t7test::EchoServer echo;
};

// Replacing moves the old connection to the recycle pool without closing it. It still reports its
// opening to the scripts, and goes only when the current connection closes.
TEST_F(ClientsTest, LoginServerReplacedConnectionStillReachesTheScriptsUntilTheNextClose) {
  Connect<LSClient>(echo.port());
  // The hash is read now because Instance points to the new connection after the next Connect; it
  // is what identifies the old one in logs and pools.
  int first = LSClient::Instance->hash();
  Connect<LSClient>(echo.port());
  int second = LSClient::Instance->hash();
  EXPECT_TRUE(Logged(LogType::Log, fmt::format("[LSClient] 将要建立新的连接，从活跃池移除：{}", first)));
  EXPECT_TRUE(Logged(LogType::Log, fmt::format("[LSClient] 将要建立新的连接，添加入回收池：{}", first)));
  // The game client logs this line when it connects; the login client does not.
  EXPECT_FALSE(Logged(LogType::Log, "成功建立连接"));
  ASSERT_EQ(LSClient::mRecycleConn.size(), 1u);
  EXPECT_EQ(LSClient::mRecycleConn[0]->hash(), first);
  ASSERT_EQ(LSClient::mActiveConn.size(), 1u);
  EXPECT_EQ(LSClient::mActiveConn[0]->hash(), second);

  // The replaced socket was not closed: both open, both reach the table.
  ASSERT_TRUE(Until([&] { return Count("LS:open") == 2 && echo.server->open() == 2; }));

  // The current one's close sweeps the pool, and the replaced socket goes with it.
  Lua("BRXGame.LSClient.Instance:SendMessage('kick')");
  ASSERT_TRUE(Until([&] { return echo.server->open() == 0; }));
  Frames(5);
  EXPECT_TRUE(LSClient::mRecycleConn.empty());
  // Two sockets ended but only one close is heard: the replaced one is dropped without a callback.
  EXPECT_EQ(Events(), (std::vector<std::string>{"LS:open", "LS:open", "LS:close"}));
  EXPECT_FALSE(IsConnected<LSClient>());
}

// Here a replaced connection is treated as stale: its own opening event triggers its disconnect
// and is not passed to the scripts, so only the second connection's open is recorded.
TEST_F(ClientsTest, GameServerReplacedConnectionIsClosedByItsFirstEventUnheard) {
  Connect<GSClient>(echo.port());
  int first = GSClient::Instance->hash();
  EXPECT_TRUE(Logged(LogType::Log, fmt::format("[GSClient] 成功建立连接，添加连接至活跃：{}", first)));
  Connect<GSClient>(echo.port());
  int second = GSClient::Instance->hash();
  EXPECT_TRUE(Logged(LogType::Log, fmt::format("[GSClient] 将要建立新的连接，从活跃池移除：{}", first)));
  EXPECT_TRUE(Logged(LogType::Log, fmt::format("[GSClient] 将要建立新的连接，添加入回收池：{}", first)));
  EXPECT_TRUE(Logged(LogType::Log, fmt::format("[GSClient] 成功建立连接，添加连接至活跃：{}", second)));

  ASSERT_TRUE(Until([&] { return Count("GS:open") == 1 && GSClient::mRecycleConn.empty(); }));
  EXPECT_TRUE(Logged(LogType::Log, fmt::format("[GSClient]->[OnConnect] 非当前连接对象逻辑处理, 开始执行断开：{}", first)));
  EXPECT_TRUE(Logged(LogType::Log, fmt::format("[GSClient]->[OnConnect] 成功断开连接，移除连接：{}", first)));
  ASSERT_TRUE(Until([&] { return echo.server->open() == 1; }));
  // Further frames give a late event from the dropped connection the chance to show up before the
  // exact comparison.
  Frames(5);
  EXPECT_EQ(Events(), std::vector<std::string>{"GS:open"});
  EXPECT_TRUE(IsConnected<GSClient>());
  EXPECT_EQ(GSClient::Instance->hash(), second);
}

// IsConnected through a connection's life, and what Disconnect leaves for each table.
TEST_F(ClientsTest, DisconnectForgetsAtOnceAndOnlyTheLoginTableHearsTheClose) {
  // The pointer argument is always null and only carries the client type into the templated
  // lambda. The flag says which of the two behaviours to expect.
  auto run = [&]<class C>(C*, bool scriptHearsTheClose) {
    SCOPED_TRACE(Names<C>::tag);
    std::string tag = Names<C>::tag;
    // Clears what the previous client's run recorded, since both runs share one list.
    Lua("events = {}");
    EXPECT_FALSE(IsConnected<C>());
    Lua(fmt::format("{}.Disconnect()", Names<C>::lua));  // nothing current: nothing happens
    Connect<C>(echo.port());
    EXPECT_FALSE(IsConnected<C>()) << "still connecting";
    ASSERT_TRUE(Until([&] { return IsConnected<C>(); }));
    // Taken before Disconnect, which clears Instance at once while the socket is still closing.
    // The connection stays in the active pool until it has ended, and that keeps the raw socket
    // pointer usable just below.
    int hash = C::Instance->hash();
    auto* socket = C::Instance->mWebSocket.get();
    Lua(fmt::format("{}.Disconnect()", Names<C>::lua));
    EXPECT_EQ(socket->state(), Engine::Net::WebSocketState::Closing);
    EXPECT_FALSE(IsConnected<C>()) << "closing";
    EXPECT_TRUE(env->Eval<bool>(fmt::format("return {}.Instance == nil", Names<C>::lua), "test"));
    ASSERT_TRUE(Until([&] { return echo.server->open() == 0; }));
    // The client ends its side of the close on a later frame; a loaded machine may need many.
    ASSERT_TRUE(Until([&] { return C::mActiveConn.empty(); })) << "the ended connection is let go";
    Frames(5);
    std::vector<std::string> expected = {tag + ":open"};
    if (scriptHearsTheClose) expected.push_back(tag + ":close");
    EXPECT_EQ(Events(), expected);
    // The stale message appears exactly when the scripts do not hear the close: the game client's
    // connection is no longer current by the time it ends, so its close is handled as stale.
    EXPECT_EQ(Logged(LogType::Log, fmt::format("[GSClient]->[OnDisconnect] 非当前连接对象逻辑处理, 开始执行断开：{}", hash)),
              !scriptHearsTheClose);
    // An ended connection that is no longer current is let go.
    EXPECT_TRUE(C::mActiveConn.empty());
  };
  run(static_cast<LSClient*>(nullptr), true);
  run(static_cast<GSClient*>(nullptr), false);
}

// Connections that ended and were replaced are let go, not kept in the pools for good.
TEST_F(ClientsTest, EndedConnectionsDoNotPileUpInThePools) {
  // Three connections are ended by the server, each replaced by the next round's Connect. After
  // the fourth Connect the recycle pool must be empty and the active pool hold only the new
  // connection.
  auto run = [&]<class C>(C*) {
    SCOPED_TRACE(Names<C>::tag);
    for (int i = 0; i < 3; ++i) {
      Connect<C>(echo.port());
      ASSERT_TRUE(Until([&] { return IsConnected<C>(); }));
      C::Instance->SendMessage(t7test::B("kick"));
      // Waits for the client side to have ended, not just for the server's close; a connection
      // replaced before that would still be alive.
      ASSERT_TRUE(Until([&] { return C::Instance->Ended(); }));
    }
    Connect<C>(echo.port());
    EXPECT_TRUE(C::mRecycleConn.empty());
    EXPECT_EQ(C::mActiveConn.size(), 1u);
  };
  run(static_cast<LSClient*>(nullptr));
  run(static_cast<GSClient*>(nullptr));
}

TEST_F(ClientsTest, QuitDisconnectsBothClients) {
  Connect<LSClient>(echo.port());
  Connect<GSClient>(echo.port());
  ASSERT_TRUE(Until([&] { return IsConnected<LSClient>() && IsConnected<GSClient>(); }));
  // MonoLoops is the link between the application's quit event and the clients, so it must be in
  // the scene before the quit is raised.
  Engine::GameObject::Create("loops")->AddComponent<T7Framework::ForScript::MonoLoops>();
  Engine::Application::RaiseQuit();
  // Both instances are cleared during the quit call itself; the sockets close over the following
  // frames.
  EXPECT_EQ(LSClient::Instance, nullptr);
  EXPECT_EQ(GSClient::Instance, nullptr);
  ASSERT_TRUE(Until([&] { return echo.server->open() == 0; }));
  Frames(5);
  // The same difference as with a plain Disconnect: the login table hears its close, the game
  // table does not.
  EXPECT_EQ(Count("LS:close"), 1);
  EXPECT_EQ(Count("GS:close"), 0);
}

// The game client's handlers are callable from scripts, with the same stale rule.
TEST_F(ClientsTest, GameServerHandlersCalledFromScripts) {
  Connect<GSClient>(echo.port());
  ASSERT_TRUE(Until([&] { return IsConnected<GSClient>(); }));
  // Calls the handlers by hand on the current connection, so each one reaches the table. The
  // global "old" keeps the connection reachable for the calls made after it has been replaced.
  Lua(R"lua(
    local conn = BRXGame.GSClient.Instance
    conn:OnReceiveMessage("\1\2") conn:OnError("lost") conn:OnConnect() conn:OnDisconnect()
    old = conn
  )lua");
  // The first open is the real connection's; the other four come from the script's calls, in their
  // order.
  EXPECT_EQ(Events(), (std::vector<std::string>{"GS:open", "GS:msg:2", "GS:fail", "GS:open", "GS:close"}));

  Connect<GSClient>(echo.port());
  int stale = GSClient::mRecycleConn.at(0)->hash();
  // The first call finds the connection in the recycle pool, disconnects it and removes it. The
  // second finds it neither current nor recycled, so it does nothing and logs nothing.
  Lua("old:OnReceiveMessage('x') old:OnError('x')");
  EXPECT_TRUE(Logged(LogType::Log,
                     fmt::format("[GSClient]->[OnReceiveMessage] 非当前连接对象逻辑处理, 开始执行断开：{}", stale)));
  EXPECT_FALSE(Logged(LogType::Log, "[GSClient]->[OnError]")) << "a cleared connection is no longer stale";
  EXPECT_TRUE(GSClient::mRecycleConn.empty());
  // Still five: no frame has run since the second Connect, so the new connection's open has not
  // been delivered either.
  EXPECT_EQ(Events().size(), 5u);
}

TEST_F(ClientsTest, AFailedConnectionReportsFailureThenClose) {
  // The port is read before the server stops; afterwards nothing listens there and both attempts
  // fail.
  std::uint16_t port = echo.port();
  echo.server->Stop();
  Connect<LSClient>(port);
  Connect<GSClient>(port);  // separate classes: nothing replaced
  ASSERT_TRUE(Until([&] { return Events().size() == 4; }));
  auto e = Events();
  auto ls = std::find(e.begin(), e.end(), "LS:fail");
  auto gs = std::find(e.begin(), e.end(), "GS:fail");
  ASSERT_NE(ls, e.end());
  ASSERT_NE(gs, e.end());
  // The search starts at the failure, so a close recorded before it would not count. The order
  // between the two clients is left open.
  EXPECT_NE(std::find(ls, e.end(), "LS:close"), e.end());
  EXPECT_NE(std::find(gs, e.end(), "GS:close"), e.end());
}

TEST_F(ClientsTest, MessagesBothWaysIncludingAnEmptyOne) {
  Connect<LSClient>(echo.port());
  ASSERT_TRUE(Until([&] { return IsConnected<LSClient>(); }));
  // A short and an int make six bytes, which come back as "LS:msg:6". The nil is dropped before
  // sending, while the empty string is a real message and returns as "LS:msg:0".
  Lua(R"lua(
    local b = ALBasicProtocolPack.ALProtocolBuf.allocate(6)
    b:putShort(7) b:putInt(-2)
    local conn = BRXGame.LSClient.Instance
    conn:SendMessage(b:getBuf())
    conn:SendMessage(nil)   -- ignored
    conn:SendMessage("")
  )lua");
  ASSERT_TRUE(Until([&] { return Events().size() == 3; }));
  EXPECT_EQ(Events(), (std::vector<std::string>{"LS:open", "LS:msg:6", "LS:msg:0"}));
  EXPECT_EQ(echo.Received().size(), 2u);
  // Received buffers are handed over with the position at 0, ready to read. Reading a byte from
  // the empty one gives 0 instead of an error.
  Lua(R"lua(
    local a, e = bufs[1], bufs[2]
    assert(a:getCurPos() == 0 and a:getShort() == 7 and a:getInt() == -2, "fields read back")
    assert(e:getCurPos() == 0 and e:getBuf() == "" and e:getByte() == 0, "empty buffer")
  )lua");
}

// The missing function and the failing script are reported by the socket's dispatch;
// the connection carries on and later events still reach the table.
TEST_F(ClientsTest, ScriptFaultsInCallbacksAreReportedAndChangeNothing) {
  // The login table has a failing OnConnect and no ReciveMessage. The game table owns nothing
  // itself and finds OnConnect through its metatable, so the lookup has to respect __index.
  Lua(R"lua(
    ClientLS = {
      OnConnect = function(self) error("boom in OnConnect") end,
      DisConnect = function(self) events[#events + 1] = "LS:close" end,
    }
    ClientGS = setmetatable({}, {__index = {OnConnect = function(self) events[#events + 1] = "GS:open" end}})
  )lua");
  Connect<LSClient>(echo.port());
  Connect<GSClient>(echo.port());
  ASSERT_TRUE(Until([&] { return IsConnected<LSClient>() && Count("GS:open") == 1; }));  // inherited functions count
  EXPECT_TRUE(Logged(LogType::Exception, "boom in OnConnect"));

  // Each echoed message looks for ReciveMessage, which neither table has, so exactly two reports
  // are expected, one per client.
  Lua("BRXGame.LSClient.Instance:SendMessage('x') BRXGame.GSClient.Instance:SendMessage('y')");
  ASSERT_TRUE(Until([&] {
    return std::count_if(logs.begin(), logs.end(), [](auto& l) {
             return l.condition.find("no such function ReciveMessage") != std::string::npos;
           }) == 2;
  }));
  EXPECT_TRUE(IsConnected<LSClient>());
  EXPECT_TRUE(IsConnected<GSClient>());

  // The earlier errors must not have cut the login table off: its close is still delivered.
  Lua("BRXGame.LSClient.Instance:SendMessage('kick')");
  ASSERT_TRUE(Until([&] { return Count("LS:close") == 1; }));
}

TEST_F(ClientsTest, WithoutTheGlobalTableTheConnectionWorksSilently) {
  Lua("ClientLS = nil");
  Connect<LSClient>(echo.port());
  ASSERT_TRUE(Until([&] { return IsConnected<LSClient>(); }));
  // The table is looked up when the connection is made; with no global to bind, the connection
  // holds none and has nobody to call.
  EXPECT_EQ(LSClient::Instance->mClientBindLua, nullptr);
  Lua("BRXGame.LSClient.Instance:SendMessage('x')");
  ASSERT_TRUE(Until([&] { return echo.Received().size() == 1; }));
  // The server has the message, but its echo may still be under way; these frames let it arrive
  // and show that it is dropped without an event.
  Frames(5);
  EXPECT_TRUE(Events().empty());
  EXPECT_FALSE(Logged(LogType::Exception, ""));
}

TEST_F(ClientsTest, BadArgumentsAreRefusedBeforeAnythingChanges) {
  Connect<LSClient>(echo.port());
  int hash = LSClient::Instance->hash();
  // One port is above 65535 and one host is empty. Both calls must fail before the running
  // connection is replaced.
  for (std::string call : {"BRXGame.LSClient.Connect('127.0.0.1', 70000)", "BRXGame.LSClient.Connect('', 80)"}) {
    SCOPED_TRACE(call);
    try {
      Lua(call);
      ADD_FAILURE() << "accepted";
    } catch (const Engine::Lua::ScriptError& e) {
      // Either message will do, as both calls share this handler.
      EXPECT_TRUE(std::string(e.what()).find("70000 is not in 0..65535") != std::string::npos ||
                  std::string(e.what()).find("no host") != std::string::npos)
          << e.what();
    }
  }
  // The same hash and an empty recycle pool show that the old connection was neither replaced nor
  // set aside.
  EXPECT_EQ(LSClient::Instance->hash(), hash);
  EXPECT_TRUE(LSClient::mRecycleConn.empty());
  // A missing table is allowed, but a global of another type is an error, raised by Connect itself
  // and not later in a callback.
  Lua("ClientGS = 5");
  EXPECT_THROW(Connect<GSClient>(echo.port()), Engine::Lua::ScriptError);
}

}  // namespace
