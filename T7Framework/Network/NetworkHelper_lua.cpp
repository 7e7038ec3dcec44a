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
// Hands the address back after the check, so a binding can wrap its argument in place. What
// CheckScriptAddress returns is not looked at, so a refusal has to arrive as an exception; `what`
// passes on the script-side name of the operation.
std::string Checked(std::string_view what, std::string url) {
  Engine::Net::CheckScriptAddress(what, url, Engine::Net::BareAddress::Network);
  return url;
}
}  // namespace

// The four NetworkHelper operations that take an address route it through Checked first; the
// inflate and reachability ones go straight to NetworkHelper.
void BindNetworkHelper(lua_State* L) {
  using N = NetworkHelper;
  Engine::Lua::StaticClass(L, "T7Framework.Network.NetworkHelper")
      .Static("Get", [](std::string url, std::optional<int> retry) {
        // Checked runs while the argument is built, before Get is entered, so a refused address
        // fails this call itself and not the returned task. A missing `retry` becomes 0.
        return N::Get(Checked("NetworkHelper.Get", std::move(url)), retry.value_or(0));
      }, "(url, retry?) -- one GET: the body, or \"\" on any failure (`retry` is accepted and not used)")
      .Static("Post",
              [](std::string url, std::optional<std::map<std::string, std::string>> fields, int retry) {
                Engine::Net::FormFields form;
                // The table passes through a std::map, so the form fields are sent in key order,
                // not in the order the script wrote them. Without `fields` the form stays empty.
                if (fields) form.assign(fields->begin(), fields->end());
                return N::Post(Checked("NetworkHelper.Post", std::move(url)), std::move(form), retry);
              },
              "(url, fields?, retry) -- up to `retry` form POSTs, a second of frame time after each failed one: the "
              "body of the first success, or \"\"")
      .Static("RecursionCdnFile", [](std::string url, std::string key) {
        // The key should be unique to the folder: the newest version seen is remembered under it,
        // so two folders sharing a key would start from each other's version.
        return N::RecursionCdnFile(Checked("NetworkHelper.RecursionCdnFile", std::move(url)), std::move(key));
      }, "(url, cdnKey) -- the newest document of the CDN folder `url` (no trailing \"/\"), following each "
         "document's \"next_version\"; \"\" when nothing could be fetched")
      .Static("IsExist", [](std::string url, int timeOutMs) {
        // Holds up the frame thread, and the script with it, for up to `timeOutMs`.
        return N::IsExist(Checked("NetworkHelper.IsExist", std::move(url)), timeOutMs);
      }, "(url, timeOutMs) -- a HEAD answered before returning: true only for status 200")
      .Static("DecompressToString", [](const Bytes& bytes) { return N::DecompressToString(bytes); },
              "(bytes) -- a zlib stream inflated; damaged data is an error")
      .Static("Decompress",
              [](const Bytes& bytes, std::function<void(std::int16_t, std::int16_t, ALBasicProtocolPack::ALProtocolBuf)> fn) {
                N::Decompress(bytes, fn);
              },
              "(bytes, fn) -- inflates, then calls `fn(a, b, buf)` for each record (short a, short b, int length, "
              "bytes) up to a record with a = b = 0; a cut-off record is an error after the records before it")
      .Static("IsConnected", &N::IsConnected, "whether a network is reachable")
      .Static("IsWifi", &N::IsWifi, "whether the network is a local one (Wi-Fi or cable)")
      .Static("IsViaCarrierData", &N::IsViaCarrierData, "whether the network is the carrier's data");

  Engine::Lua::Class<T7Ping>(L, "T7Framework.Network.T7Ping")
      .Constructor<std::string>("(host) -- resolves the host (a \":port\" is dropped) to its first IPv4 address, "
                                "blocking; an unresolved one leaves `IP` nil")
      .Method("Start", &T7Ping::Start,
              "() -- one ICMP echo: the round trip in milliseconds; fails after 3 s of frame time without a reply")
      .Property("IP", [](const T7Ping& p) -> std::optional<std::string> {
        // An empty string counts as true in Lua, so the unresolved case is turned into nil to let
        // a script test `if ping.IP`.
        if (p.IP().empty()) return std::nullopt;
        return p.IP();
      }, "the address pinged; nil when the host was not resolved");
}

namespace {
// Nothing refers to this object; its constructor, run during static initialisation, is what
// announces BindNetworkHelper. Removing it would take both classes away from the scripts.
const Engine::Lua::AutoBind g_bind("NetworkHelper", &BindNetworkHelper);
}  // namespace

}  // namespace T7Framework::Network
