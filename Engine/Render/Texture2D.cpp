/*
 * Holds a texture's size, pixels and version, and replaces them together so that they stay in
 * step. New content comes either from encoded PNG data or from raw RGBA bytes, and both paths
 * raise the version.
 */
#include "Engine/Render/Texture2D.h"

#include <stdexcept>

#include "Engine/Core/Log.h"
#include "Engine/Render/Png.h"

namespace Engine {

Texture2D::Texture2D(int width, int height)
    : width_(width), height_(height), rgba_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0) {
  if (width <= 0 || height <= 0) throw std::invalid_argument("a texture needs a positive width and height");
}

bool Texture2D::LoadImage(std::span<const std::uint8_t> data) {
  try {
    // Decoding finishes before a member is touched, so a throw leaves the old picture and version
    // in place.
    PngImage img = DecodePng(data, "image data");
    width_ = img.width;
    height_ = img.height;
    rgba_ = std::move(img.rgba);
    ++version_;
    return true;
  } catch (const std::exception& e) {
    Debug::LogWarning(std::string("Texture2D.LoadImage: ") + e.what());
    return false;
  }
}

void Texture2D::SetPixels(int width, int height, std::vector<std::uint8_t> rgba) {
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
    throw std::invalid_argument("Texture2D.SetPixels: the pixels do not match the size");
  width_ = width;
  height_ = height;
  rgba_ = std::move(rgba);
  ++version_;
}

}  // namespace Engine
