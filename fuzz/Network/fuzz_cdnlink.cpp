// One document of a CDN directory's version chain ("latest.txt", "<version>.txt"): read
// into its version and the next one, or refused, never anything else.
#include <cstdlib>
#include <string_view>

#include "T7Framework/Network/NetworkHelper.h"
#include "fuzz/support/Quiet.h"

using T7Framework::Network::NetworkHelper;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  auto link = NetworkHelper::ReadCdnLink(body);
  // Read twice, the same answer: nothing of one document stays for the next.
  auto again = NetworkHelper::ReadCdnLink(body);
  if (link.has_value() != again.has_value()) std::abort();
  if (link && (link->version != again->version || link->next != again->next)) std::abort();
  return 0;
}
