#pragma once
// PNG files (screenshots, textures), read and written with libspng. Pixels in memory are
// always 8-bit RGBA.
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

// Writes 8-bit RGBA. Throws std::runtime_error naming the file when it cannot be written.
void WritePng(const std::string& path, const PngImage& image);
// Any colour type and bit depth, interlaced or not; 16-bit samples are cut to 8 bits and a
// tRNS chunk becomes alpha. Throws std::runtime_error naming the file and the fault.
PngImage ReadPng(const std::string& path);
// The same from bytes in memory; `origin` names them in errors.
PngImage DecodePng(std::span<const std::uint8_t> bytes, const std::string& origin);

}  // namespace Engine
