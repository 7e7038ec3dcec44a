// Format texts as they come from downloaded language tables, over arguments of every kind:
// formatted, or refused with FormatError; the output stays in proportion to the input.
#include <cstdlib>
#include <limits>
#include <string_view>

#include "Engine/Core/FormatArg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Engine::FormatArgs args = Engine::Args(
      42, -7, 3.14159, -0.0, 1e300, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
      std::numeric_limits<long long>::min(), true, "text", Engine::FormatArg{}, 1234567.891);
  const std::string_view format(reinterpret_cast<const char*>(data), size);
  try {
    (void)Engine::CompositeFormat(format, args);
  } catch (const Engine::FormatError&) {
  }
  return 0;
}
