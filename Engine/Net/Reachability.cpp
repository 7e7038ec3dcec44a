/*
 * Turns the system's network interface list into one of three reachability answers. A query
 * returns the override if one is set; otherwise it reads the interfaces afresh and classifies
 * them, so no result is cached between calls. The override is the one piece of shared state, and a
 * process state reset clears it. Classification depends on its argument alone, so it can be run on
 * hand-made lists.
 */
#include "Engine/Net/Reachability.h"

#include "Engine/Core/ProcessState.h"
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <initializer_list>
#include <string_view>

namespace Engine::Net {
namespace {

std::optional<Reachability> g_override;

bool StartsWithAny(std::string_view name, std::initializer_list<std::string_view> prefixes) {
  for (auto p : prefixes)
    if (name.starts_with(p)) return true;
  return false;
}

std::vector<InterfaceInfo> ReadInterfaces() {
  std::vector<InterfaceInfo> out;
  ifaddrs* list = nullptr;
  // A failed read gives an empty list, which ClassifyInterfaces turns into NotReachable.
  if (getifaddrs(&list) != 0) return out;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    InterfaceInfo info;
    info.name = a->ifa_name ? a->ifa_name : "";
    info.up = (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING);
    info.loopback = (a->ifa_flags & IFF_LOOPBACK) != 0;
    // getifaddrs lists an interface once per address, so one name can appear several times;
    // ifa_addr may be null.
    info.hasAddress = a->ifa_addr && (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6);
    out.push_back(std::move(info));
  }
  // The names were copied into strings above, so nothing in out points into the freed list.
  freeifaddrs(list);
  return out;
}

}  // namespace

Reachability ClassifyInterfaces(const std::vector<InterfaceInfo>& interfaces) {
  bool lan = false;
  bool carrier = false;
  for (const auto& i : interfaces) {
    if (!i.up || i.loopback || !i.hasAddress) continue;
    if (StartsWithAny(i.name, {"rmnet", "wwan", "ppp", "ccmni", "pdp"}))
      carrier = true;
    else
      lan = true;
  }
  if (lan) return Reachability::ReachableViaLocalAreaNetwork;
  if (carrier) return Reachability::ReachableViaCarrierDataNetwork;
  return Reachability::NotReachable;
}

Reachability GetReachability() {
  if (g_override) return *g_override;
  return ClassifyInterfaces(ReadInterfaces());
}

void SetReachabilityOverride(std::optional<Reachability> value) { g_override = value; }

const char* ReachabilityName(Reachability r) {
  switch (r) {
    case Reachability::NotReachable:
      return "NotReachable";
    case Reachability::ReachableViaCarrierDataNetwork:
      return "ReachableViaCarrierDataNetwork";
    case Reachability::ReachableViaLocalAreaNetwork:
      return "ReachableViaLocalAreaNetwork";
  }
  return "NotReachable";
}

namespace {
const ProcessStateReset g_reset{"Reachability", ResetStage::EngineObjects, [] { g_override.reset(); }};
}  // namespace

}  // namespace Engine::Net
