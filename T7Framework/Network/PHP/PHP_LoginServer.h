#pragma once
// The login server of each area, with its standby addresses and ports.
//
// Query(areaId) fetches "<cdn>/login_server/<platformId>/<areaId>"; its "config" object is
// mapped by member name onto a LoginServer (unknown members are ignored). Fetched nothing
// or "config" null: false. A document that cannot be used (not JSON, "config" missing or
// not an object, a field that is not text, a standby port that is not a number) fails
// the query with DocumentError and leaves the table as it was.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/ProcessState.h"
#include "Engine/Async/Task.h"

namespace T7Framework::Network::PHP {

class LoginServer {
 public:
  std::string loginServerIp;
  std::string loginServerPort;
  std::string giftExchangeUrl;
  std::string callback_id;
  std::string loopLSDelayTimeList;
  std::string loopLSPortList;
  std::string loopLSIpList;

  // Splits the ";"-separated standby lists (the two need not be of the same length).
  void BuildStandbyList();
  // Entry index mod count; the main address or port when the list is empty or the
  // remainder is negative.
  std::string GetStandbyIp(int index) const;
  int GetStandbyPort(int index) const;

 private:
  std::vector<std::string> mStandbyIpList;
  std::vector<std::int32_t> mStandbyPortList;
};

class PHP_LoginServer {
 public:
  static Engine::Async::Task<bool> Query(std::int32_t areaId);
  // What Query does with the fetched document (not empty): the same answer, the same throws.
  static bool Parse(std::string_view body, std::int32_t areaId);
  // Null for an area that has none.
  static std::shared_ptr<LoginServer> GetLoginServer(std::int32_t areaId);
  static void Clear();

 private:
  static inline std::map<std::int32_t, std::shared_ptr<LoginServer>> lookup;

  // Back to what a fresh process has; run by Engine::ResetProcessState.
  static const Engine::ProcessStateReset processReset_;
};

inline const Engine::ProcessStateReset PHP_LoginServer::processReset_{
    "PHP_LoginServer", Engine::ResetStage::Services, &PHP_LoginServer::Clear};

}  // namespace T7Framework::Network::PHP
