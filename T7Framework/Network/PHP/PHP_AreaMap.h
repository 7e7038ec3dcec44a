#pragma once
// The map of areas: names and ids in document order, and the default area. The
// document's "config" is a string holding the JSON text of an object whose "default" is
// the default area id and whose every other member is one area, name to id.
//
// Query fetches "<cdn>/area_map/<platformId>". Fetched nothing: false, tables kept. A
// document that cannot be used fails the query with DocumentError, tables kept.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/ProcessState.h"
#include "Engine/Async/Task.h"

namespace T7Framework::Network::PHP {

class PHP_AreaMap {
 public:
  static inline std::int32_t DefaultArea = 0;

  static Engine::Async::Task<bool> Query();
  // What Query does with the fetched document (not empty): the same answer, the same throws.
  static bool Parse(std::string_view body);

  // -1 for an unknown name.
  static std::int32_t GetAreaId(const std::string& areaName);
  // nullopt for an unknown id.
  static std::optional<std::string> GetAreaName(std::int32_t areaId);
  // method(area id, area name) for every area in order.
  static void Foreach(const std::function<void(std::int32_t, const std::string&)>& method);

  static const std::vector<std::int32_t>& AreaIds() { return areaIds; }

 private:
  static inline std::vector<std::int32_t> areaIds;
  static inline std::vector<std::string> areaNames;

  // Back to what a fresh process has; run by Engine::ResetProcessState.
  static void ResetState();
  static const Engine::ProcessStateReset processReset_;
};

inline const Engine::ProcessStateReset PHP_AreaMap::processReset_{
    "PHP_AreaMap", Engine::ResetStage::Services, &PHP_AreaMap::ResetState};

}  // namespace T7Framework::Network::PHP
