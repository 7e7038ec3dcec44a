#pragma once
// How the device can reach the network, read from the operating system's interfaces.
#include <optional>
#include <string>
#include <vector>

namespace Engine::Net {

enum class Reachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

// One network interface as the classification sees it.
struct InterfaceInfo {
  std::string name;
  bool up = false;         // up and running
  bool loopback = false;
  bool hasAddress = false;  // an IPv4 or IPv6 address is assigned
};

// Carrier interfaces are named rmnet*, wwan*, ppp*, ccmni* or pdp*; every other usable
// interface (wlan*, eth*, ...) counts as local-area, and local-area wins. Loopback and
// interfaces that are down or have no address do not count.
Reachability ClassifyInterfaces(const std::vector<InterfaceInfo>& interfaces);

// The current state: the override when one is set, else read from the system now.
Reachability GetReachability();
// Tests and tools pin the answer; nullopt goes back to reading the system.
void SetReachabilityOverride(std::optional<Reachability> value);

const char* ReachabilityName(Reachability r);

}  // namespace Engine::Net
