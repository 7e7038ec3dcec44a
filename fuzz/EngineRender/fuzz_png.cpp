// PNG files from downloaded bundles: decoded into a whole RGBA image, or refused with
// std::runtime_error naming where they came from.
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "Engine/Render/Png.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    auto img = Engine::DecodePng({data, size}, "fuzz.png");
    if (img.width <= 0 || img.height <= 0 ||
        img.rgba.size() != static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 4)
      std::abort();
  } catch (const std::runtime_error& e) {
    if (std::string(e.what()).rfind("PNG fuzz.png: ", 0) != 0) std::abort();
  }
  return 0;
}
