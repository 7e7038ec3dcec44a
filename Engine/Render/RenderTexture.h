#pragma once
// Render targets computed on the CPU: a size, an optional depth buffer (only remembered)
// and 8-bit RGBA pixels, rows top to bottom.
//
// Temporary textures come from a pool: GetTemporary hands out a free one of the asked size
// (or makes one), ReleaseTemporary puts it back. OutstandingTemporaries() counts those
// handed out and not yet given back, so a test can see that an effect returned all it took.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Scene.h"
#include "Engine/Render/Material.h"

namespace Engine {

class Texture2D;

class RenderTexture : public Object {
 public:
  RenderTexture(int width, int height, int depth = 0);

  std::string name;
  int width() const { return width_; }
  int height() const { return height_; }
  int depth() const { return depth_; }
  bool hideAndDontSave = false;

  std::vector<std::uint8_t>& pixels() { return rgba_; }
  const std::vector<std::uint8_t>& pixels() const { return rgba_; }
  // RGBA of one pixel (x from the left, y from the top).
  const std::uint8_t* at(int x, int y) const { return &rgba_[(static_cast<std::size_t>(y) * width_ + x) * 4]; }

  void Clear(ColorRGBA c);
  // The contents are not needed any more: they read as zeros afterwards, which is what a
  // pass that forgot to write its target would show.
  void DiscardContents();
  // The next pass blends onto what is there; counts how often it was said.
  void MarkRestoreExpected() { ++restoreExpected_; }
  int restoreExpectedCount() const { return restoreExpected_; }
  // Frees the pixels; a released texture is recreated (zeroed) on its next use.
  void Release();
  bool IsCreated() const { return !rgba_.empty(); }
  void Create();
  // Copies into a texture of the same size (for the UI and screenshots).
  void CopyTo(Texture2D& out) const;

  static std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depth = 0);
  static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& rt);
  static int OutstandingTemporaries();

 private:
  int width_, height_, depth_;
  int restoreExpected_ = 0;
  bool temporaryOut_ = false;
  std::vector<std::uint8_t> rgba_;
};

// The screen: its size, and the last picture the window showed (none headless unless a
// test or the demo gives one). Cameras without their own painter render this picture.
class Screen {
 public:
  static int width();
  static int height();
  static void SetSize(int width, int height);
  static std::shared_ptr<const RenderTexture> picture();
  static void SetPicture(std::shared_ptr<const RenderTexture> picture);
};

}  // namespace Engine
