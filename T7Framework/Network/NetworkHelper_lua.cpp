// T7Framework.Network.NetworkHelper and T7Framework.Network.T7Ping as the scripts see
// them. Byte arrays come in as Lua strings or tables of byte values; the awaitable
// operations return task objects (task:GetResult(), or await(task) in a coroutine). A file
// address a script gives must lie in the data folders (Engine/Net/ScriptAddress.h).
#include "ALBasicProtocolPack/ALProtocolBuf.h"
#include "Engine/Lua/Class.h"
#include "Engine/Lua/Tasks.h"
#include "Engine/Net/ScriptAddress.h"
#include "T7Framework/Network/NetworkHelper.h"
#include "T7Framework/Network/T7Ping.h"

namespace T7Framework::Network {

using Engine::Lua::Bytes;

namespace {
std::string Checked(std::string_view what, std::string url) {
  Engine::Net::CheckScriptAddress(what, url, Engine::Net::BareAddress::Network);
  return url;
}
}  // namespace

void BindNetworkHelper(lua_State* L) {
  using N = NetworkHelper;
  Engine::Lua::StaticClass(L, "T7Framework.Network.NetworkHelper")
      .Static("Get", [](std::string url, std::optional<int> retry) {
        return N::Get(Checked("NetworkHelper.Get", std::move(url)), retry.value_or(0));
      })
      .Static("Post",
              [](std::string url, std::optional<std::map<std::string, std::string>> fields, int retry) {
                Engine::Net::FormFields form;
                if (fields) form.assign(fields->begin(), fields->end());
                return N::Post(Checked("NetworkHelper.Post", std::move(url)), std::move(form), retry);
              })
      .Static("RecursionCdnFile", [](std::string url, std::string key) {
        return N::RecursionCdnFile(Checked("NetworkHelper.RecursionCdnFile", std::move(url)), std::move(key));
      })
      .Static("IsExist", [](std::string url, int timeOutMs) {
        return N::IsExist(Checked("NetworkHelper.IsExist", std::move(url)), timeOutMs);
      })
      .Static("DecompressToString", [](const Bytes& bytes) { return N::DecompressToString(bytes); })
      .Static("Decompress",
              [](const Bytes& bytes, std::function<void(std::int16_t, std::int16_t, ALBasicProtocolPack::ALProtocolBuf)> fn) {
                N::Decompress(bytes, fn);
              })
      .Static("IsConnected", &N::IsConnected)
      .Static("IsWifi", &N::IsWifi)
      .Static("IsViaCarrierData", &N::IsViaCarrierData);

  Engine::Lua::Class<T7Ping>(L, "T7Framework.Network.T7Ping")
      .Constructor<std::string>()
      .Method("Start", &T7Ping::Start)
      .Property("IP", [](const T7Ping& p) -> std::optional<std::string> {
        if (p.IP().empty()) return std::nullopt;
        return p.IP();
      });
}

namespace {
const Engine::Lua::AutoBind g_bind("NetworkHelper", &BindNetworkHelper);
}  // namespace

}  // namespace T7Framework::Network
