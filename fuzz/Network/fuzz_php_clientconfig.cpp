// The PHP_ClientConfig document from the CDN: read into the configuration or refused with
// DocumentError, and a refused one leaves the configuration before it whole.
#include <cstdlib>
#include <string_view>

#include "T7Framework/Network/DocumentText.h"
#include "T7Framework/Network/PHP/PHP_ClientConfig.h"
#include "fuzz/support/Quiet.h"

using namespace T7Framework::Network;
using namespace T7Framework::Network::PHP;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const std::string before = PHP_ClientConfig::Get("platformId");
  const int hostsBefore = PHP_ClientConfig::ResUpdateCDNUrlCount();
  try {
    if (!PHP_ClientConfig::Parse(body)) std::abort();
    for (int i = 0; i < PHP_ClientConfig::AssociationCount(); ++i)
      if (!PHP_ClientConfig::GetAssociation(i)) std::abort();
  } catch (const DocumentError&) {
    if (PHP_ClientConfig::Get("platformId") != before || PHP_ClientConfig::ResUpdateCDNUrlCount() != hostsBefore)
      std::abort();
  }
  return 0;
}
