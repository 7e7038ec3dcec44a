/*
 * Loads the login server of an area and keeps one shared object per area id. Query needs the
 * platform id from PHP_ClientConfig, so that configuration has to be loaded first; Parse fills a
 * new LoginServer, builds its standby lists and only then puts it in the table. Callers pick a
 * server with GetLoginServer and step through the standby entries by index.
 */
#include "T7Framework/Network/PHP/PHP_LoginServer.h"

#include <fmt/format.h>

#include "T7Framework/Network/DocumentText.h"
#include "T7Framework/Network/NetworkHelper.h"
#include "T7Framework/Network/PHP/PHP_ClientConfig.h"
#include "T7Framework/Network/PHP/PHP_URL.h"

namespace T7Framework::Network::PHP {
namespace {

constexpr const char* WHAT = "PHP_LoginServer";

// A missing or null member reads as empty text, so every field is optional; only an object or
// array is refused.
std::string FieldText(const Json& config, const char* name) {
  auto it = config.find(name);
  if (it == config.end() || it->is_null()) return {};
  if (it->is_object() || it->is_array())
    throw DocumentError(fmt::format("{}: \"{}\" is {}, not text", WHAT, name, it->type_name()));
  return TextOf(*it);
}

}  // namespace

void LoginServer::BuildStandbyList() {
  mStandbyIpList.clear();
  mStandbyPortList.clear();
  // Ports are read only when there are addresses; a port list on its own is ignored, and
  // GetStandbyPort falls back to the main port.
  if (loopLSIpList.empty()) return;
  mStandbyIpList = Split(loopLSIpList, ";");
  for (const auto& piece : Split(loopLSPortList, ";"))
    mStandbyPortList.push_back(ParseInt32(piece, "LoginServer loopLSPortList"));
}

std::string LoginServer::GetStandbyIp(int index) const {
  if (mStandbyIpList.empty()) return loginServerIp;
  // With three addresses, index 4 gives entry 1 and -1 gives the main address, but -3 leaves
  // remainder 0 and gives entry 0.
  const int i = index % static_cast<int>(mStandbyIpList.size());
  return i < 0 ? loginServerIp : mStandbyIpList[static_cast<std::size_t>(i)];
}

int LoginServer::GetStandbyPort(int index) const {
  // Wrapped in a lambda so the main port text is parsed, and can throw, only when it is really
  // needed.
  const auto mainPort = [this] { return ParseInt32(loginServerPort, "LoginServer loginServerPort"); };
  if (mStandbyPortList.empty()) return mainPort();
  // Wraps by the port count, not the address count: with three addresses and one port, index 4
  // pairs address 1 with port 0.
  const int i = index % static_cast<int>(mStandbyPortList.size());
  return i < 0 ? mainPort() : mStandbyPortList[static_cast<std::size_t>(i)];
}

Engine::Async::Task<bool> PHP_LoginServer::Query(std::int32_t areaId) {
  const std::string directory = fmt::format("{}/login_server/{}/{}", PHP_URL::GetCdn(),
                                            PathSegment(PHP_ClientConfig::Get("platformId"), "platformId"), areaId);
  const std::string body = co_await NetworkHelper::RecursionCdnFile(directory, fmt::format("ls_cdn_{}_login_server", areaId));
  if (body.empty()) co_return false;

  co_return Parse(body, areaId);
}

bool PHP_LoginServer::Parse(std::string_view body, std::int32_t areaId) {
  const Json doc = ParseDocument(body, WHAT);
  const Json& config = Member(doc, "config", WHAT);
  if (config.is_null()) return false;
  if (!config.is_object()) throw DocumentError(fmt::format("{}: \"config\" is {}, not an object", WHAT, config.type_name()));

  auto server = std::make_shared<LoginServer>();
  server->loginServerIp = FieldText(config, "loginServerIp");
  server->loginServerPort = FieldText(config, "loginServerPort");
  server->giftExchangeUrl = FieldText(config, "giftExchangeUrl");
  server->callback_id = FieldText(config, "callback_id");
  server->loopLSDelayTimeList = FieldText(config, "loopLSDelayTimeList");
  server->loopLSPortList = FieldText(config, "loopLSPortList");
  server->loopLSIpList = FieldText(config, "loopLSIpList");
  server->BuildStandbyList();
  // Replaces the pointer instead of changing the old object, so a caller still holding the
  // previous server keeps it unchanged.
  lookup[areaId] = std::move(server);
  return true;
}

std::shared_ptr<LoginServer> PHP_LoginServer::GetLoginServer(std::int32_t areaId) {
  auto it = lookup.find(areaId);
  return it == lookup.end() ? nullptr : it->second;
}

void PHP_LoginServer::Clear() { lookup.clear(); }

}  // namespace T7Framework::Network::PHP
