/*
 * Turns an area's server document into two tables, one in document order and one by server id,
 * that share the same Server objects. Query builds the address, fetches the text and hands it to
 * Parse, which reads the whole array into local tables and stores them only after the last entry
 * has passed. The getters read the stored tables and fetch nothing, so an area has to be queried
 * first.
 */
#include "T7Framework/Network/PHP/PHP_ServerList.h"

#include <fmt/format.h>

#include "T7Framework/Network/DocumentText.h"
#include "T7Framework/Network/NetworkHelper.h"
#include "T7Framework/Network/PHP/PHP_ClientConfig.h"
#include "T7Framework/Network/PHP/PHP_URL.h"

namespace T7Framework::Network::PHP {
namespace {

constexpr const char* WHAT = "PHP_ServerList";

// index is the entry's position in the array and serves only to name the entry in an error.
std::string Required(const Json& item, const char* key, std::size_t index) {
  return TextOf(Member(item, key, fmt::format("{} server {}", WHAT, index)));
}

Server ReadServer(const Json& item, std::size_t index) {
  if (!item.is_object())
    throw DocumentError(fmt::format("{}: server {} is {}, not an object", WHAT, index, item.type_name()));
  Server s;
  // Text that is not a number gives 0 here, so two servers with unreadable ids both become 0 and
  // Parse rejects the document as a duplicate.
  s.serverId = TryParseInt32(Required(item, "serverId", index)).value_or(0);
  s.usTypeId = TryParseInt32(Required(item, "usTypeId", index)).value_or(0);
  s.serverName = Required(item, "serverName", index);
  s.onlineState = TryParseInt32(Required(item, "onlineState", index)).value_or(0);
  s.showState = TryParseInt32(Required(item, "showState", index)).value_or(0);
  s.startDate = Required(item, "startDate", index);
  // An absent member keeps the default 0; one that is present has to parse.
  if (auto it = item.find("startDateTime"); it != item.end())
    s.startDateTime = ParseInt64(TextOf(*it), fmt::format("{} server {} startDateTime", WHAT, index));
  if (auto it = item.find("ts"); it != item.end())
    s.ts = ParseInt32(TextOf(*it), fmt::format("{} server {} ts", WHAT, index));
  return s;
}

}  // namespace

Engine::Async::Task<bool> PHP_ServerList::Query(std::int32_t areaId) {
  const std::string directory = fmt::format("{}/server_list/{}/{}", PHP_URL::GetCdn(),
                                            PathSegment(PHP_ClientConfig::Get("platformId"), "platformId"), areaId);
  const std::string body = co_await NetworkHelper::RecursionCdnFile(directory, fmt::format("ls_cdn_{}_server_list", areaId));
  if (body.empty()) co_return false;

  co_return Parse(body, areaId);
}

bool PHP_ServerList::Parse(std::string_view body, std::int32_t areaId) {
  const Json doc = ParseDocument(body, WHAT);
  const Json& config = Member(doc, "config", WHAT);
  if (!config.is_array()) throw DocumentError(fmt::format("{}: \"config\" is {}, not an array", WHAT, config.type_name()));

  List servers;
  std::map<std::int32_t, ServerPtr> byId;
  for (std::size_t i = 0; i < config.size(); ++i) {
    auto server = std::make_shared<Server>(ReadServer(config[i], i));
    // emplace copies the pointer, so server is still valid for the message and for the move below.
    if (!byId.emplace(server->serverId, server).second)
      throw DocumentError(fmt::format("{}: area {} lists server id {} twice", WHAT, areaId, server->serverId));
    servers.push_back(std::move(server));
  }

  // An empty config array also gets here and gives the area an empty list, not a null one.
  auto& list = lookup[areaId];
  if (!list) list = std::make_shared<List>();
  *list = std::move(servers);
  // Replaced whole: a ServerPtr taken earlier keeps its old object alive but gets no new values.
  map[areaId] = std::move(byId);
  return true;
}

std::shared_ptr<PHP_ServerList::List> PHP_ServerList::GetServerList(std::int32_t areaId) {
  auto it = lookup.find(areaId);
  return it == lookup.end() ? nullptr : it->second;
}

PHP_ServerList::ServerPtr PHP_ServerList::GetServer(std::int32_t areaId, std::int32_t serverId) {
  auto area = map.find(areaId);
  if (area == map.end()) return nullptr;
  auto it = area->second.find(serverId);
  return it == area->second.end() ? nullptr : it->second;
}

// A holder of a list keeps it with its contents, but the next Parse makes a new list object, so
// the holder must call GetServerList again.
void PHP_ServerList::Clear() {
  lookup.clear();
  map.clear();
}

}  // namespace T7Framework::Network::PHP
