#pragma once
// The script side of a server connection: the global table "ClientLS" or "ClientGS",
// whose functions receive the connection's events (names spelled as the scripts have
// them, "ReciveMessage" and "DisConnect" included). The clients see only this interface,
// so they build without Lua; the table behind it is ClientBind_lua.h's.
#include <cstdint>
#include <memory>
#include <vector>

#include "ALBasicProtocolPack/ALProtocolBuf.h"

namespace BRXGame {

class IClientBindLua {
 public:
  virtual ~IClientBindLua() = default;
  virtual void ReciveMessage(ALBasicProtocolPack::ALProtocolBuf buf) = 0;
  virtual void OnConnect() = 0;
  virtual void ConnectFail() = 0;
  virtual void DisConnect() = 0;
};

// A message received on a connection, as its script side gets it: one ALProtocolBuf over
// the bytes (the scripts read the two ids and then the fields from it).
inline void DeliverMessage(IClientBindLua& script, std::vector<std::uint8_t>&& message) {
  script.ReciveMessage(ALBasicProtocolPack::ALProtocolBuf(std::move(message)));
}

// How a new connection finds its script side: the global `name`, null when there is
// none. Set at start-up by ClientBind_lua.cpp (library t7_brxgame_lua); a program that
// does not link the script bindings has no script to call, and this stays null.
using ClientScriptBinder = std::shared_ptr<IClientBindLua> (*)(const char* name);
inline ClientScriptBinder clientScriptBinder = nullptr;

}  // namespace BRXGame
