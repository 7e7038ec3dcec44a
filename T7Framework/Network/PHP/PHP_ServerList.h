#pragma once
// The game servers of each area, in document order and by server id.
//
// Query(areaId) fetches "<cdn>/server_list/<platformId>/<areaId>"; its "config" is an
// array of server objects. serverId, usTypeId, onlineState and showState are required
// and read as integers from their text (0 when the text is not a number); serverName and
// startDate are required text; startDateTime and ts are optional numbers. A missing
// required member, a malformed optional number or a server id that occurs twice fails
// the query with DocumentError and leaves that area's list as it was.
//
// The list object of an area stays the same across queries (a successful query replaces
// its contents), so a holder of GetServerList sees the current servers.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/ProcessState.h"
#include "Engine/Async/Task.h"

namespace T7Framework::Network::PHP {

class Server {
 public:
  std::int32_t serverId = 0;
  std::int32_t usTypeId = 0;
  std::string serverName;
  std::int32_t onlineState = 0;  // 0 normal, 1 test, 2 maintenance
  std::int32_t showState = 0;    // 0 new, 1 hot, 2 recommended
  std::string startDate;
  std::int64_t startDateTime = 0;
  std::int32_t ts = 0;

  bool IsNormal() const { return onlineState == 0; }
  bool IsTest() const { return onlineState == 1; }
  bool IsMaintenance() const { return onlineState == 2; }
  bool IsNew() const { return showState == 0; }
  bool IsHot() const { return showState == 1; }
  bool IsRecommend() const { return showState == 2; }
};

class PHP_ServerList {
 public:
  using ServerPtr = std::shared_ptr<Server>;
  using List = std::vector<ServerPtr>;

  static Engine::Async::Task<bool> Query(std::int32_t areaId);
  // What Query does with the fetched document (not empty): the same answer, the same throws.
  static bool Parse(std::string_view body, std::int32_t areaId);
  // Null for an area never queried.
  static std::shared_ptr<List> GetServerList(std::int32_t areaId);
  static ServerPtr GetServer(std::int32_t areaId, std::int32_t serverId);
  // Empties both tables.
  static void Clear();

 private:
  static inline std::map<std::int32_t, std::shared_ptr<List>> lookup;
  static inline std::map<std::int32_t, std::map<std::int32_t, ServerPtr>> map;

  // Back to what a fresh process has; run by Engine::ResetProcessState.
  static const Engine::ProcessStateReset processReset_;
};

inline const Engine::ProcessStateReset PHP_ServerList::processReset_{
    "PHP_ServerList", Engine::ResetStage::Services, &PHP_ServerList::Clear};

}  // namespace T7Framework::Network::PHP
