// The PHP_AreaMap document from the CDN: read into the area table or refused with DocumentError,
// and a refused one leaves the table as it was.
#include <cstdlib>
#include <string_view>

#include "T7Framework/Network/DocumentText.h"
#include "T7Framework/Network/PHP/PHP_AreaMap.h"
#include "fuzz/support/Quiet.h"

using namespace T7Framework::Network;
using namespace T7Framework::Network::PHP;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const auto idsBefore = PHP_AreaMap::AreaIds();
  const auto defaultBefore = PHP_AreaMap::DefaultArea;
  try {
    if (!PHP_AreaMap::Parse(body)) std::abort();
    for (auto id : PHP_AreaMap::AreaIds())
      if (!PHP_AreaMap::GetAreaName(id)) std::abort();
  } catch (const DocumentError&) {
    if (PHP_AreaMap::AreaIds() != idsBefore || PHP_AreaMap::DefaultArea != defaultBefore) std::abort();
  }
  return 0;
}
