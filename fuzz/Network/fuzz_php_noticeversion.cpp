// The PHP_NoticeVersion document from the CDN: the notices read (a damaged entry ends the walk)
// or the document refused with DocumentError.
#include <cstdlib>
#include <string_view>

#include "T7Framework/Network/DocumentText.h"
#include "T7Framework/Network/PHP/PHP_NoticeVersion.h"
#include "fuzz/support/Quiet.h"

using namespace T7Framework::Network;
using namespace T7Framework::Network::PHP;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  // Query starts every read from empty tables.
  PHP_NoticeVersion::ContentLookup.clear();
  PHP_NoticeVersion::Content.clear();
  try {
    if (PHP_NoticeVersion::Parse(body) == PHP_NoticeVersion::Content.empty()) std::abort();
  } catch (const DocumentError&) {
  }
  return 0;
}
