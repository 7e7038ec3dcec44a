// The two files of the streamed-audio cache index, as a damaged disk might leave them:
// any bytes load into some index or none, and what loads saves and loads back the same.
#include <cstdlib>
#include <string>

#include "audio/StreamCacheIndex.h"

using namespace T7Framework::Audio;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte chooses where the input splits into the names file and the sizes file.
  if (size == 0) return 0;
  const std::size_t cut = std::min<std::size_t>(size - 1, data[0] * size / 256);
  const std::string names(reinterpret_cast<const char*>(data + 1), cut);
  const std::string sizes(reinterpret_cast<const char*>(data + 1 + cut), size - 1 - cut);
  const CacheIndex index = ParseCacheIndex(&names, &sizes);
  const std::string n = EncodeCacheNames(index, 7), s = EncodeCacheSizes(index, 7);
  if (ParseCacheIndex(&n, &s) != index) std::abort();
  if (!ParseCacheIndex(&names, nullptr).empty()) std::abort();
  return 0;
}
