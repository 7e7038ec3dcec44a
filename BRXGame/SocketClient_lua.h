#pragma once
// The script surface both server clients share: BRXGame.XXClient.Connect(ip, port),
// .Disconnect(), .Instance, .IsConnected, and conn:SendMessage(bytes).
#include <cstdint>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "Engine/Lua/Class.h"

namespace BRXGame {

template <class C>
Engine::Lua::Class<C>& BindSocketClient(Engine::Lua::Class<C>& cls) {
  cls.Static("Connect",
             [](const std::string& ip, std::int64_t port) {
               if (port < 0 || port > 65535) throw std::out_of_range(fmt::format("port {} is not in 0..65535", port));
               C::Connect(ip, static_cast<std::uint16_t>(port));
             })
      .Static("Disconnect", [] { C::Disconnect(); })
      .StaticProperty("Instance", [] { return C::Instance; })
      .StaticProperty("IsConnected", [] { return C::IsConnected(); })
      .Method("SendMessage", [](C& conn, std::optional<Engine::Lua::Bytes> data) { conn.SendMessage(data); });
  return cls;
}

}  // namespace BRXGame
