/*
 * Adds the common connection functions to a client's script class. The static entries act on the
 * class-wide current connection, while SendMessage acts on the connection object it is called on.
 */
#pragma once
// The script surface both server clients share: BRXGame.XXClient.Connect(ip, port),
// .Disconnect(), .Instance, .IsConnected, and conn:SendMessage(bytes).
#include <cstdint>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "Engine/Lua/Class.h"

namespace BRXGame {

// C has to offer the static members of SocketClient. The same `cls` is returned so that a caller
// can chain further methods.
template <class C>
Engine::Lua::Class<C>& BindSocketClient(Engine::Lua::Class<C>& cls) {
  cls.Static("Connect",
             [](const std::string& ip, std::int64_t port) {
               // Checked while still 64 bits wide, because the cast below would wrap: 70000 would
               // silently become port 4464.
               if (port < 0 || port > 65535) throw std::out_of_range(fmt::format("port {} is not in 0..65535", port));
               C::Connect(ip, static_cast<std::uint16_t>(port));
             },
             "(host, port) -- opens ws://host:port as the current connection; its events go to the script table "
             "named after the class (see the tables the shell calls)")
      .Static("Disconnect", [] { C::Disconnect(); }, "starts closing the current connection and forgets it at once")
      .StaticProperty("Instance", [] { return C::Instance; }, "the current connection, nil before `Connect`")
      .StaticProperty("IsConnected", [] { return C::IsConnected(); }, "whether the current connection's socket is open")
      .Method("SendMessage", [](C& conn, std::optional<Engine::Lua::Bytes> data) { conn.SendMessage(data); },
              "(bytes?) -- one binary message (an `ALProtocolBuf`'s `getBuf()`); nothing for nil");
  return cls;
}

}  // namespace BRXGame
