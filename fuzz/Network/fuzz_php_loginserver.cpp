// The PHP_LoginServer document from the CDN: read into the area's login server (each standby
// address answerable) or refused with DocumentError, leaving none.
#include <cstdlib>
#include <string_view>

#include "T7Framework/Network/DocumentText.h"
#include "T7Framework/Network/PHP/PHP_LoginServer.h"
#include "fuzz/support/Quiet.h"

using namespace T7Framework::Network;
using namespace T7Framework::Network::PHP;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  PHP_LoginServer::Clear();
  bool parsed = false;
  try {
    parsed = PHP_LoginServer::Parse(body, 7);
  } catch (const DocumentError&) {
    if (PHP_LoginServer::GetLoginServer(7)) std::abort();
    return 0;
  }
  auto server = PHP_LoginServer::GetLoginServer(7);
  if (parsed != (server != nullptr)) std::abort();
  if (!server) return 0;
  for (int i = -3; i < 4; ++i) {
    (void)server->GetStandbyIp(i);
    // The main port is read when it is asked for: a bad one is refused then, by name.
    try {
      (void)server->GetStandbyPort(i);
    } catch (const DocumentError&) {
    }
  }
  return 0;
}
