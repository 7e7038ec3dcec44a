#pragma once
// PNG files of 8-bit RGBA pixels (screenshots, textures), written and read with zlib.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Engine {

struct PngImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4, rows top to bottom
  // The pixel at (x, y) as 0xRRGGBBAA.
  std::uint32_t At(int x, int y) const;
};

// Throws std::runtime_error naming the file when it cannot be written.
void WritePng(const std::string& path, const PngImage& image);
// 8-bit RGB or RGBA, not interlaced. Throws std::runtime_error naming the file and the fault.
PngImage ReadPng(const std::string& path);
// The same from bytes in memory; `origin` names them in errors.
PngImage DecodePng(std::span<const std::uint8_t> bytes, const std::string& origin);

}  // namespace Engine
