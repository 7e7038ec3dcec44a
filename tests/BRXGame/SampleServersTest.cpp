// The sample game's login and game servers of `t7 serve`, driven the way the game
// drives them: a script logs in through LSClient, takes the token and the game server's
// address from the answer, enters through GSClient. Also their error answers and faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "BRXGame/GSClient.h"
#include "BRXGame/LSClient.h"
#include "Engine/Lua/Env.h"
#include "T7Framework/ForScript/LuaManager.h"
#include "tests/support/ClientFixture.h"
#include "tools/serve/WsGameServers.h"

namespace {

using BRXGame::GSClient;
using BRXGame::LSClient;
using T7Framework::ForScript::LuaManager;
using Tools::Serve::WsFaults;

// The game's side of the protocol in tools/serve/README-ws.md, writing what happens to `log`.
const char* kGame = R"lua(
  local Buf, C = ALBasicProtocolPack.ALProtocolBuf, ALBasicProtocolPack.ALProtocolCommon
  log = {}
  local function note(s) log[#log + 1] = s end
  function send(client, main, sub, fields)
    local size = 4
    for _, f in ipairs(fields) do
      size = size + (f[1] == "string" and C.GetStringBufSize(f[2]) or ({short = 2, int = 4, long = 8})[f[1]])
    end
    local b = Buf.allocate(size)
    b:putShort(main) b:putShort(sub)
    for _, f in ipairs(fields) do
      local put = ({short = b.putShort, int = b.putInt, long = b.putLong, string = b.putString})[f[1]]
      put(b, f[2])
    end
    client.Instance:SendMessage(b:getBuf())
  end
  local function common(name, main, sub, b)
    if sub == 9 then note(name .. " notice: " .. b:getString())
    elseif main == 0 then note(string.format("error %d/%d %s", b:getShort(), b:getShort(), b:getString()))
    elseif sub == 3 then note(name .. " echo " .. b:getInt() .. " " .. b:getByteBuffer())
    else note(name .. " " .. main .. "/" .. sub) end
  end
  account, token = "ann", nil
  ClientLS = {
    OnConnect = function(self) send(BRXGame.LSClient, 1, 1, {{"string", account}, {"string", "pw"}}) end,
    ReciveMessage = function(self, b)
      local main, sub = b:getShort(), b:getShort()
      if main == 1 and sub == 1 then
        session = {code = b:getInt(), user = b:getLong(), token = b:getString(), host = b:getString(), port = b:getInt()}
        note("login " .. session.code)
        if session.code == 0 then BRXGame.GSClient.Connect(session.host, session.port) end
      else common("LS", main, sub, b) end
    end,
    ConnectFail = function(self) note("LS fail") end,
    DisConnect = function(self) note("LS closed") end,
  }
  ClientGS = {
    OnConnect = function(self)
      send(BRXGame.GSClient, 2, 1, {{"long", session.user}, {"string", token or session.token}})
    end,
    ReciveMessage = function(self, b)
      local main, sub = b:getShort(), b:getShort()
      if main == 2 and sub == 1 then
        local code, name = b:getInt(), b:getString()
        note(string.format("entered %d %s %d", code, tostring(name), C.ZipGetIntFromBuf(b)))
      else common("GS", main, sub, b) end
    end,
    ConnectFail = function(self) note("GS fail") end,
    DisConnect = function(self) note("GS closed") end,
  }
)lua";

class SampleServersTest : public t7test::ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    StartLua(kGame);
    servers = std::make_unique<Tools::Serve::WsGameServers>(Tools::Serve::WsServeOptions{}, nullptr);
    servers->Start();
  }
  void TearDown() override {
    ClientTest::TearDown();
    servers.reset();
  }
  std::vector<std::string> Log() { return List("log"); }
  bool Has(const std::string& line) {
    auto l = Log();
    return std::find(l.begin(), l.end(), line) != l.end();
  }
  bool UntilLogged(const std::string& line) {
    return Until([&] { return Has(line); });
  }
  void LogIn() { Lua(fmt::format("BRXGame.LSClient.Connect('127.0.0.1', {})", servers->login().port())); }

  std::unique_ptr<Tools::Serve::WsGameServers> servers;
};

TEST_F(SampleServersTest, LoginThenEnterTheGameWithTheIssuedToken) {
  LogIn();
  ASSERT_TRUE(UntilLogged("GS notice: player10001 entered the game")) << ::testing::PrintToString(Log());
  ASSERT_TRUE(UntilLogged("LS notice: welcome, ann")) << ::testing::PrintToString(Log());
  // The two connections' events interleave as they arrive; each keeps its own order.
  auto log = Log();
  std::erase(log, "LS notice: welcome, ann");
  EXPECT_EQ(log, (std::vector<std::string>{"login 0", "entered 0 player10001 1", "GS notice: player10001 entered the game"}));
  // The shared requests, on the game server.
  Lua("send(BRXGame.GSClient, 2, 3, {{'int', 42}, {'int', 3}, {'short', 0x4142}, {'short', 0x4300}})"
      "send(BRXGame.GSClient, 2, 4, {{'int', 30}, {'string', 'later'}})"
      "send(BRXGame.GSClient, 2, 2, {})");
  ASSERT_TRUE(UntilLogged("GS notice: later"));
  EXPECT_TRUE(Has("GS echo 42 ABC"));
  EXPECT_TRUE(Has("GS 2/2"));
}

TEST_F(SampleServersTest, WrongTokensAndUnknownOrShortMessagesAreAnswered) {
  Lua("token = 'forged'");
  LogIn();
  ASSERT_TRUE(UntilLogged("entered 2 nil 0"));
  Lua("send(BRXGame.GSClient, 2, 77, {}) send(BRXGame.GSClient, 3, 1, {}) send(BRXGame.GSClient, 2, 3, {{'short', 1}})");
  ASSERT_TRUE(UntilLogged("error 2/77 unknown message 2/77"));
  ASSERT_TRUE(UntilLogged("error 3/1 unknown message 3/1"));
  ASSERT_TRUE(UntilLogged("error 2/3 message 2/3 ends at byte 6"));
  EXPECT_TRUE(GSClient::IsConnected());
  Lua("account = ''");
  Lua(fmt::format("BRXGame.LSClient.Connect('127.0.0.1', {})", servers->login().port()));
  ASSERT_TRUE(UntilLogged("login 1"));
}

TEST_F(SampleServersTest, FaultsOfTheGameServer) {
  struct Case {
    const char* faults;
    std::vector<std::string> expected;  // the log after "login 0", leaving out the LS notice
  };
  const Case cases[] = {
      {"refuse", {"GS fail", "GS closed"}},
      {"close=1", {"entered 0 player10001 1", "GS notice: player10001 entered the game", "GS closed"}},
      {"drop", {"entered 0 player10001 1", "GS notice: player10001 entered the game", "GS fail", "GS closed"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.faults);
    Lua("log = {}");
    servers->game().SetFaults(WsFaults::Parse(c.faults));
    LogIn();
    ASSERT_TRUE(UntilLogged(c.expected.back())) << ::testing::PrintToString(Log());
    // The login server's notice travels on its own connection: it may come before or
    // after what the game server does, but it comes.
    ASSERT_TRUE(UntilLogged("LS notice: welcome, ann")) << ::testing::PrintToString(Log());
    Frames(3);
    auto log = Log();
    std::erase(log, "LS notice: welcome, ann");
    auto expected = std::vector<std::string>{"login 0"};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(log, expected);
    Lua("BRXGame.LSClient.Disconnect()");
    ASSERT_TRUE(UntilLogged("LS closed"));
  }

  // delay: the answer comes no sooner than asked.
  Lua("log = {}");
  servers->game().SetFaults(WsFaults::Parse("delay=150"));
  // Timed from the start: the enter request leaves within the frame that saw the login
  // answer, which is earlier than any point this loop could observe.
  auto start = std::chrono::steady_clock::now();
  LogIn();
  ASSERT_TRUE(UntilLogged("login 0"));
  ASSERT_TRUE(UntilLogged("entered 0 player10001 1"));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
}

TEST(WsFaultsTest, SpecsParseOrNameWhatIsWrong) {
  auto f = WsFaults::Parse("refuse=2, close=3,delay=40,drop");
  EXPECT_EQ(f.refuse, 2);
  EXPECT_EQ(f.closeAfter, 3);
  EXPECT_EQ(f.delayMs, 40);
  EXPECT_TRUE(f.drop);
  EXPECT_EQ(WsFaults::Parse("refuse").refuse, -1);
  EXPECT_TRUE(WsFaults::Parse("").Empty());
  for (const char* bad : {"close", "delay=x", "close=-1", "reset=3", "drop=1"}) {
    SCOPED_TRACE(bad);
    try {
      WsFaults::Parse(bad);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
    }
  }
}

}  // namespace
