/*
 * Keeps render textures as byte buffers in main memory, lends temporary ones from a pool keyed by
 * size, and holds the screen's size and picture. GetTemporary marks a texture as lent and
 * ReleaseTemporary clears the mark, which is how a second return is noticed. The pool and the
 * screen state are process-wide and are put back to their defaults by the reset registered at the
 * end.
 */
#include "Engine/Render/RenderTexture.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>

#include "Engine/Core/Log.h"
#include "Engine/Core/ProcessState.h"
#include "Engine/Render/Texture2D.h"

namespace Engine {

namespace {
struct Pool {
  std::multimap<std::pair<int, int>, std::shared_ptr<RenderTexture>> free;
  int outstanding = 0;
};
// Built on first use, so it is ready even when called during the static initialisation of another
// source file.
Pool& P() {
  static Pool p;
  return p;
}
// Adding 0.5 rounds to nearest before the cast truncates: 0.5 gives 127.5 + 0.5 = 128, and 1 gives
// 255.5, cut to 255.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
}  // namespace

RenderTexture::RenderTexture(int width, int height, int depth) : width_(width), height_(height), depth_(depth) {
  if (width <= 0 || height <= 0) throw std::invalid_argument("a render texture needs a positive width and height");
  Create();
}

void RenderTexture::Create() {
  // Allocates only when there is no buffer, so calling it on a live texture keeps the pixels.
  if (rgba_.empty()) rgba_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0);
}

void RenderTexture::Clear(ColorRGBA c) {
  Create();
  const std::uint8_t px[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
  for (std::size_t i = 0; i < rgba_.size(); i += 4) std::memcpy(&rgba_[i], px, 4);
}

// Zeroes the pixels but keeps the buffer, unlike Release, which gives the memory back.
void RenderTexture::DiscardContents() { std::fill(rgba_.begin(), rgba_.end(), std::uint8_t{0}); }

void RenderTexture::Release() {
  rgba_.clear();
  rgba_.shrink_to_fit();
}

void RenderTexture::CopyTo(Texture2D& out) const {
  // A released texture is copied out as transparent black at its full size.
  out.SetPixels(width_, height_,
                rgba_.empty() ? std::vector<std::uint8_t>(static_cast<std::size_t>(width_) * height_ * 4, 0) : rgba_);
}

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depth) {
  auto& p = P();
  std::shared_ptr<RenderTexture> rt;
  auto it = p.free.find({width, height});
  if (it != p.free.end()) {
    rt = it->second;
    p.free.erase(it);
    // Depth is not part of the pool key, so a reused texture takes the depth asked for now. Its
    // pixels are whatever the last user left, unless it had been released.
    rt->depth_ = depth;
    rt->Create();
  } else {
    rt = std::make_shared<RenderTexture>(width, height, depth);
  }
  rt->temporaryOut_ = true;
  ++p.outstanding;
  return rt;
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& rt) {
  if (!rt) return;
  if (!rt->temporaryOut_) {
    Debug::LogWarning("RenderTexture.ReleaseTemporary: the texture was not taken with GetTemporary or is given back twice");
    return;
  }
  rt->temporaryOut_ = false;
  --P().outstanding;
  // A pool that only grows would keep every size ever asked for; a few of each suffice.
  if (P().free.count({rt->width_, rt->height_}) < 4) P().free.emplace(std::pair{rt->width_, rt->height_}, rt);
}

int RenderTexture::OutstandingTemporaries() { return P().outstanding; }

namespace {
struct ScreenState {
  int width = 1280, height = 720;
  std::shared_ptr<const RenderTexture> picture;
};
ScreenState& S() {
  static ScreenState s;
  return s;
}
}  // namespace

int Screen::width() { return S().width; }
int Screen::height() { return S().height; }
void Screen::SetSize(int width, int height) {
  // Keeps both sides at 1 or more, so code dividing by the width or height never meets zero.
  S().width = std::max(1, width);
  S().height = std::max(1, height);
}
std::shared_ptr<const RenderTexture> Screen::picture() { return S().picture; }
void Screen::SetPicture(std::shared_ptr<const RenderTexture> picture) { S().picture = std::move(picture); }

namespace {
const ProcessStateReset g_reset{"RenderTexture", ResetStage::EngineObjects, [] {
                                  // Drops the pool's own references and zeroes the count; textures
                                  // that callers still hold stay alive through their shared
                                  // pointers.
                                  P() = Pool{};
                                  S() = ScreenState{};
                                }};
}  // namespace

}  // namespace Engine
