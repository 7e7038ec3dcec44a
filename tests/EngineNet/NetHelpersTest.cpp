// Address helpers and the reachability classification.
#include <gtest/gtest.h>

#include "Engine/Net/Reachability.h"
#include "Engine/Net/Uri.h"

namespace {

using namespace Engine::Net;

TEST(NetUri, AbsoluteAddresses) {
  struct Case {
    std::string in;
    std::string out;
  };
  // Paths are escaped byte by byte after dot segments are folded: in /data/./x/../y.txt the ".."
  // cancels x, and ü becomes its two UTF-8 bytes, %C3%BC. A raw # would start a fragment and cut
  // the file name short, hence %231.
  const Case cases[] = {
      {"http://host/a b", "http://host/a b"},  // an address with a scheme is left alone
      {"jar:file:///data/app.apk!/assets/x", "jar:file:///data/app.apk!/assets/x"},
      {"/data/a b/c#1.txt", "file:///data/a%20b/c%231.txt"},
      {"/data/./x/../y.txt", "file:///data/y.txt"},
      {"/data/ü.txt", "file:///data/%C3%BC.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(ToAbsoluteUri(c.in), c.out) << c.in;
  // The middle of the result depends on the directory the test runs in, so just its two ends are
  // checked.
  auto relative = ToAbsoluteUri("rel/x.txt");
  EXPECT_TRUE(relative.starts_with("file:///")) << relative;
  EXPECT_TRUE(relative.ends_with("/rel/x.txt")) << relative;
}

TEST(NetUri, FileAddressesBackToPaths) {
  EXPECT_EQ(FileUriToPath("file:///data/a%20b/c%231.txt"), std::filesystem::path("/data/a b/c#1.txt"));
  // The scheme matches in any case, localhost counts as this machine, and the query is dropped
  // from the path.
  EXPECT_EQ(FileUriToPath("FILE://localhost/x?y=1"), std::filesystem::path("/x"));
  EXPECT_EQ(FileUriToPath(ToAbsoluteUri("/data/ü ß.txt")), std::filesystem::path("/data/ü ß.txt"));
  // An address that isn't a file address, or has no path, gives an empty result; a file address
  // with a foreign host or a broken escape throws instead.
  EXPECT_FALSE(FileUriToPath("http://host/x").has_value());
  EXPECT_FALSE(FileUriToPath("file:").has_value());
  EXPECT_THROW(FileUriToPath("file://otherhost/x"), std::invalid_argument);
  EXPECT_THROW(FileUriToPath("file:///bad%2"), std::invalid_argument);
  EXPECT_THROW(FileUriToPath("file:///bad%zz"), std::invalid_argument);
}

TEST(NetUri, FormEncoding) {
  // A space becomes %20 rather than +, and the = inside a value is escaped so it can't be taken
  // for the separator. An empty value keeps its =.
  EXPECT_EQ(FormEncode({{"a", "1"}, {"k y", "v&w=x"}, {"empty", ""}}), "a=1&k%20y=v%26w%3Dx&empty=");
  EXPECT_EQ(FormEncode({}), "");
  EXPECT_EQ(PercentDecode(PercentEncode("a/b?c=d ü")), "a/b?c=d ü");
}

TEST(NetReachability, ClassifiesInterfaces) {
  struct Case {
    std::vector<InterfaceInfo> interfaces;
    Reachability expected;
  };
  // The flags after the name are up, loopback and has an address; an interface counts when they
  // read true, false, true.
  const InterfaceInfo lo{"lo", true, true, true};
  const InterfaceInfo wlan{"wlan0", true, false, true};
  const InterfaceInfo eth{"eth0", true, false, true};
  const InterfaceInfo rmnet{"rmnet_data0", true, false, true};
  const InterfaceInfo ppp{"ppp0", true, false, true};
  const InterfaceInfo wlanDown{"wlan0", false, false, true};
  const InterfaceInfo ethNoAddress{"eth1", true, false, false};
  // A local network wins over a carrier one whatever the order: {rmnet, wlan} lists the carrier
  // first and still expects the local network.
  const Case cases[] = {
      {{}, Reachability::NotReachable},
      {{lo}, Reachability::NotReachable},
      {{lo, wlanDown, ethNoAddress}, Reachability::NotReachable},
      {{lo, wlan}, Reachability::ReachableViaLocalAreaNetwork},
      {{eth}, Reachability::ReachableViaLocalAreaNetwork},
      {{lo, rmnet}, Reachability::ReachableViaCarrierDataNetwork},
      {{ppp, wlanDown}, Reachability::ReachableViaCarrierDataNetwork},
      {{rmnet, wlan}, Reachability::ReachableViaLocalAreaNetwork},
  };
  for (const auto& c : cases) {
    std::string names;
    for (const auto& i : c.interfaces) names += i.name + " ";
    EXPECT_EQ(ClassifyInterfaces(c.interfaces), c.expected) << names;
  }
}

TEST(NetReachability, OverrideWinsUntilCleared) {
  SetReachabilityOverride(Reachability::ReachableViaCarrierDataNetwork);
  EXPECT_EQ(GetReachability(), Reachability::ReachableViaCarrierDataNetwork);
  SetReachabilityOverride(Reachability::NotReachable);
  EXPECT_EQ(GetReachability(), Reachability::NotReachable);
  // The override outlives this test unless it is cleared, and later tests in the same process
  // would then see it.
  SetReachabilityOverride(std::nullopt);
  // This machine has at least loopback; whatever it reports is a valid value.
  EXPECT_NE(std::string(ReachabilityName(GetReachability())), "");
}

}  // namespace
