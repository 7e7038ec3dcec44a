/*
 * Keeps a two-way lookup between area names and area ids, filled from a CDN document. Query takes
 * the platform id from PHP_ClientConfig, so that configuration has to be loaded first, and passes
 * the fetched text to Parse. The tables are two parallel static vectors in which one index means
 * one area, and both lookups and Foreach rely on that.
 */
#include "T7Framework/Network/PHP/PHP_AreaMap.h"

#include <fmt/format.h>

#include "T7Framework/Network/DocumentText.h"
#include "T7Framework/Network/NetworkHelper.h"
#include "T7Framework/Network/PHP/PHP_ClientConfig.h"
#include "T7Framework/Network/PHP/PHP_URL.h"

namespace T7Framework::Network::PHP {
namespace {
constexpr const char* WHAT = "PHP_AreaMap";
}

Engine::Async::Task<bool> PHP_AreaMap::Query() {
  const std::string directory = fmt::format("{}/area_map/{}", PHP_URL::GetCdn(),
                                            PathSegment(PHP_ClientConfig::Get("platformId"), "platformId"));
  const std::string body = co_await NetworkHelper::RecursionCdnFile(directory, "ls_cdn_area_map");
  if (body.empty()) co_return false;

  co_return Parse(body);
}

bool PHP_AreaMap::Parse(std::string_view body) {
  const Json doc = ParseDocument(body, WHAT);
  const Json areas = ParseDocument(TextOf(Member(doc, "config", WHAT)), "PHP_AreaMap config");
  if (!areas.is_object())
    throw DocumentError(fmt::format("{}: \"config\" holds {}, not an object", WHAT, areas.type_name()));

  const std::int32_t defaultArea = ParseInt32(TextOf(Member(areas, "default", WHAT)), "PHP_AreaMap default");
  std::vector<std::int32_t> ids;
  std::vector<std::string> names;
  for (const auto& [name, id] : areas.items()) {
    // "default" sits among the areas without being one: {"default":"2","A":"1","B":"2"} gives the
    // names A and B, the ids 1 and 2, and DefaultArea 2.
    if (name == "default") continue;
    ids.push_back(ParseInt32(TextOf(id), fmt::format("PHP_AreaMap area \"{}\"", name)));
    names.push_back(name);
  }
  // Every step that can reject the document lies above, so the default, the ids and the names
  // change together or not at all.
  DefaultArea = defaultArea;
  areaIds = std::move(ids);
  areaNames = std::move(names);
  return true;
}

std::int32_t PHP_AreaMap::GetAreaId(const std::string& areaName) {
  for (std::size_t i = 0; i < areaNames.size(); ++i)
    if (areaNames[i] == areaName) return areaIds[i];
  return -1;
}

// If two areas share an id, the first in document order answers.
std::optional<std::string> PHP_AreaMap::GetAreaName(std::int32_t areaId) {
  for (std::size_t i = 0; i < areaIds.size(); ++i)
    if (areaIds[i] == areaId) return areaNames[i];
  return std::nullopt;
}

void PHP_AreaMap::Foreach(const std::function<void(std::int32_t, const std::string&)>& method) {
  // Over a copy: the method may start another query.
  const auto ids = areaIds;
  const auto names = areaNames;
  for (std::size_t i = 0; i < ids.size(); ++i) method(ids[i], names[i]);
}

void PHP_AreaMap::ResetState() {
  DefaultArea = 0;
  areaIds.clear();
  areaNames.clear();
}

}  // namespace T7Framework::Network::PHP
