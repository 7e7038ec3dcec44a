// The desktop native layer as scripts see it: push an unsolicited message or error into
// the shell, and read the requests it received.
#include "Engine/Lua/Class.h"
#include "tools/nativesdk/NativeSdk.h"

namespace Tools::NativeSdk {
namespace {

void BindNativeSdk(lua_State* L) {
  Engine::Lua::StaticClass(L, "Tools.NativeSdk")
      .StaticProperty("Installed", [] { return NativeSdk::Installed(); },
          "whether the desktop native SDK layer is in place (phone platforms, or `--sdk`)")
      .StaticProperty("Pending", [] { return static_cast<std::int64_t>(NativeSdk::Pending()); },
          "deliveries waiting for their frame")
      .Static("PushMessage",
              [](std::string main, std::string sub, std::optional<std::string> msg, std::optional<int> delay) {
                NativeSdk::PushMessage(main, sub, msg.value_or(""), delay.value_or(1));
              },
          "(mainOrder, subOrder, msg?, frames?) -- an unsolicited message, delivered after `frames` frames "
          "(default 1); reaches the global \"SDK\" once the bridge runs")
      .Static("PushError",
              [](std::int32_t code, std::optional<std::string> msg, std::optional<int> delay) {
                NativeSdk::PushError(code, msg.value_or(""), delay.value_or(1));
              }, "(code, msg?, frames?) -- an unsolicited error, delivered after `frames` frames (default 1)")
      .Static("ReceivedCount", [] { return static_cast<std::int64_t>(NativeSdk::Received().size()); },
          "requests received so far")
      // The i-th request (from 1): mainOrder, subOrder, callbackId, args; nothing past the end.
      .Static("Received", [](std::int64_t i) -> std::optional<std::tuple<std::string, std::string, std::int64_t, std::string>> {
        auto all = NativeSdk::Received();
        if (i < 1 || static_cast<std::size_t>(i) > all.size()) return std::nullopt;
        const auto& r = all[static_cast<std::size_t>(i - 1)];
        return std::make_tuple(r.mainOrder, r.subOrder, r.callbackId, r.args);
      }, "(i): string, string, integer, string -- the i-th request (from 1): mainOrder, subOrder, callbackId, args; "
         "nothing past the end");
}

const Engine::Lua::AutoBind g_bind("NativeSdk", &BindNativeSdk);

}  // namespace
}  // namespace Tools::NativeSdk
