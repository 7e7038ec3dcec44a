// The PHP_ServerList document from the CDN: read into the area's list, each server found by its
// id, or refused with DocumentError, leaving no list.
#include <cstdlib>
#include <string_view>

#include "T7Framework/Network/DocumentText.h"
#include "T7Framework/Network/PHP/PHP_ServerList.h"
#include "fuzz/support/Quiet.h"

using namespace T7Framework::Network;
using namespace T7Framework::Network::PHP;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  PHP_ServerList::Clear();
  try {
    if (!PHP_ServerList::Parse(body, 7)) std::abort();
    for (const auto& server : *PHP_ServerList::GetServerList(7))
      if (PHP_ServerList::GetServer(7, server->serverId) != server) std::abort();
  } catch (const DocumentError&) {
    if (PHP_ServerList::GetServerList(7)) std::abort();
  }
  return 0;
}
