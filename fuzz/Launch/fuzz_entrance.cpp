// "entrance.json" from the packaged data: parsed, or refused with std::runtime_error naming
// the file; no other exception gets out.
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "T7Framework/launch/Entrance.h"
#include "fuzz/support/Quiet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    auto file = T7Framework::EntranceFile::Parse(text, "entrance.json");
    if (file.configs)
      for (const auto& c : *file.configs) (void)c.Name.size();
  } catch (const std::runtime_error& e) {
    if (std::string(e.what()).find("entrance.json") == std::string::npos) std::abort();
  }
  return 0;
}
