#pragma once
// The sample game's login server and game server for `t7 serve`: two WsServers speaking
// a small protocol of the sample's own in the field encoding of ALProtocolBuf, one
// message per binary WebSocket message. tools/serve/README-ws.md lists the messages.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "tools/serve/WsServer.h"

namespace CLI {
class App;
}

namespace Tools::Serve {

// Message ids: (main, sub). Requests and their answers share the ids.
namespace WsProto {
constexpr std::int16_t LS = 1;
constexpr std::int16_t GS = 2;
constexpr std::int16_t ERR = 0;
constexpr std::int16_t LOGIN = 1;       // LS
constexpr std::int16_t ENTER = 1;       // GS
constexpr std::int16_t SERVER_TIME = 2;
constexpr std::int16_t ECHO = 3;
constexpr std::int16_t PUSH_LATER = 4;  // asks for a notice after a delay
constexpr std::int16_t KICK = 5;        // asks the server to close the connection
constexpr std::int16_t NOTICE = 9;      // pushed by the server
constexpr std::int16_t ERR_BAD_MESSAGE = 1;

constexpr std::int32_t OK = 0;
constexpr std::int32_t NO_ACCOUNT = 1;
constexpr std::int32_t BAD_TOKEN = 2;
}  // namespace WsProto

struct WsServeOptions {
  std::string host = "127.0.0.1";
  std::uint16_t lsPort = 0;
  std::uint16_t gsPort = 0;
  std::string lsFaults;
  std::string gsFaults;
  bool disabled = false;
};

// Adds --ls-port, --gs-port, --ls-faults, --gs-faults and --no-ws to `t7 serve`.
void AddWsServeOptions(CLI::App& serve, WsServeOptions& options);

class WsGameServers {
 public:
  using Log = std::function<void(const std::string&)>;
  WsGameServers(const WsServeOptions& options, Log log);
  ~WsGameServers();

  // Starts the game server, then the login server (whose login answer names the game
  // server's address). Throws std::runtime_error when either cannot listen.
  void Start();
  void Stop();

  WsServer& login() { return *ls_; }
  WsServer& game() { return *gs_; }

  // Tokens issued by the login server, accepted by the game server. Thread-safe.
  struct Accounts {
    std::mutex mutex;
    std::map<std::string, std::int64_t> tokens;
    std::map<std::string, std::int64_t> users;  // account name -> user id
    std::int64_t nextUser = 10001;
    std::uint64_t nextToken = 1;
  };

 private:
  std::shared_ptr<Accounts> accounts_;
  std::unique_ptr<WsServer> gs_;
  std::unique_ptr<WsServer> ls_;
};

// Prints "login server on ws://..." and "game server on ws://..." once both listen.
void PrintWsAddresses(WsGameServers& servers, std::ostream& out);

}  // namespace Tools::Serve
