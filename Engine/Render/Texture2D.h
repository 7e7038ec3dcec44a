#pragma once
// A texture as scripts and the UI see it: a size and 8-bit RGBA pixels, rows top to
// bottom. The desktop window draws the UI as boxes and text, so nothing uploads these.
#include <cstdint>
#include <span>
#include <vector>

#include "Engine/Core/Scene.h"

namespace Engine {

class Texture2D : public Object {
 public:
  Texture2D(int width = 2, int height = 2);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<std::uint8_t>& pixels() const { return rgba_; }

  // Replaces the size and the pixels with the decoded image. Encoded bytes this build
  // cannot read (anything but 8-bit RGB/RGBA PNG) leave the texture as it was: false.
  bool LoadImage(std::span<const std::uint8_t> data);
  // Replaces the size and the pixels (width * height * 4 bytes, else invalid_argument).
  void SetPixels(int width, int height, std::vector<std::uint8_t> rgba);
  // Goes up whenever the pixels are replaced, so a copy kept elsewhere (the window's
  // upload) knows it is stale.
  std::uint64_t version() const { return version_; }

 private:
  int width_, height_;
  std::uint64_t version_ = 0;
  std::vector<std::uint8_t> rgba_;
};

}  // namespace Engine
