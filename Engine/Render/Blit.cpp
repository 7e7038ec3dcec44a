/*
 * Runs image passes on the CPU over pixels of four bytes each. Blit looks up the material's shader
 * name in one shared table, which starts with three built-in passes and which RegisterBlitShader
 * can extend; without an entry it falls back to Resample. The built-in passes use Resample and
 * BoxBlurAxis, or sample the source themselves, and write straight into the destination's pixels.
 * The table has no lock, so registering must not overlap with blitting on another thread.
 */
#include "Engine/Render/Blit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "Engine/Render/Shader.h"
#include "Engine/Render/Texture2D.h"

namespace Engine {

namespace {

// The table is built on the first call, so a registration made from another file's static
// initialiser still finds it ready and with the built-in passes already in place.
std::map<std::string, BlitPass>& Passes() {
  static std::map<std::string, BlitPass> passes = [] {
    std::map<std::string, BlitPass> p;
    p["Hidden/Blur"] = [](const RenderTexture& src, RenderTexture& dst, const Material& mat, int pass) {
      // Without "_Size" the size is 1, which gives a half-width of 4 and a box of nine texels.
      const int hw = BlurHalfWidth(mat.GetFloat("_Size").value_or(1.0f));
      if (src.width() != dst.width() || src.height() != dst.height()) {
        // BoxBlurAxis takes its dimensions from the source and indexes both images with them, so
        // the sizes must match before it runs. Any pass number but 2, the default -1 included,
        // blurs along x.
        auto tmp = RenderTexture(dst.width(), dst.height());
        Resample(src, tmp);
        BoxBlurAxis(tmp, dst, hw, pass != 2);
      } else {
        BoxBlurAxis(src, dst, hw, pass != 2);
      }
    };
    p["Hidden/DualBoxBlur"] = [](const RenderTexture& src, RenderTexture& dst, const Material& mat, int) {
      const Vector4 off = mat.GetVector("_BlurOffset").value_or(Vector4{});
      const int sw = src.width(), sh = src.height(), dw = dst.width(), dh = dst.height();
      auto& out = dst.pixels();
      // Bilinear lookup at a uv position. Subtracting 0.5 puts texel centres on whole numbers:
      // with sw = 4, u = 0.5 gives 1.5, an even mix of texels 1 and 2. The clamp repeats the edge
      // for taps that fall outside the picture.
      auto sample = [&](float u, float v, int c) {
        const float fx = std::clamp(u * sw - 0.5f, 0.0f, static_cast<float>(sw - 1));
        const float fy = std::clamp(v * sh - 0.5f, 0.0f, static_cast<float>(sh - 1));
        const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
        const int x1 = std::min(x0 + 1, sw - 1), y1 = std::min(y0 + 1, sh - 1);
        const float tx = fx - x0, ty = fy - y0;
        const float a = src.at(x0, y0)[c] * (1 - tx) + src.at(x1, y0)[c] * tx;
        const float b = src.at(x0, y1)[c] * (1 - tx) + src.at(x1, y1)[c] * tx;
        return a * (1 - ty) + b * ty;
      };
      for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
          const float u = (x + 0.5f) / dw, v = (y + 0.5f) / dh;
          for (int c = 0; c < 4; ++c) {
            // The weights add up to 8, hence the division below, where 0.5 is added to round. A
            // centre of 100 with four neighbours of 60 gives (400 + 240) / 8 = 80.
            const float s = 4 * sample(u, v, c) + sample(u - off.x, v - off.y, c) + sample(u + off.x, v - off.y, c) +
                            sample(u - off.x, v + off.y, c) + sample(u + off.x, v + off.y, c);
            out[(static_cast<std::size_t>(y) * dw + x) * 4 + c] = static_cast<std::uint8_t>(s / 8 + 0.5f);
          }
        }
    };
    p["Hidden/MotionBlur"] = [](const RenderTexture& src, RenderTexture& dst, const Material& mat, int) {
      const float k = std::clamp(mat.GetFloat("_BlurAmount").value_or(1.0f), 0.0f, 1.0f);
      RenderTexture sized(dst.width(), dst.height());
      // Points at the source or at the resized copy; the copy is declared outside the branch so
      // that it outlives the loop below.
      const RenderTexture* s = &src;
      if (src.width() != dst.width() || src.height() != dst.height()) {
        Resample(src, sized);
        s = &sized;
      }
      auto& out = dst.pixels();
      const auto& in = s->pixels();
      // The destination is an input too: its old value is read before being replaced, so it must
      // still hold the previous picture. With k = 0.25, a source of 200 over 100 gives 50 + 75 +
      // 0.5, stored as 125. Keeping k within 0..1 keeps the result within a byte.
      for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::uint8_t>(in[i] * k + out[i] * (1 - k) + 0.5f);
    };
    return p;
  }();
  return passes;
}

}  // namespace

// A name that is already present is replaced, built-in ones included, so the last registration
// wins.
void RegisterBlitShader(const std::string& shaderName, BlitPass pass) { Passes()[shaderName] = std::move(pass); }

// A size of 1.5 gives 6 texels; 0.1 rounds to 0 and is raised to 1, as are zero and negative
// sizes.
int BlurHalfWidth(float size) { return std::max(1, static_cast<int>(std::lround(size * 4.0f))); }

void Resample(const RenderTexture& src, RenderTexture& dst) {
  const int sw = src.width(), sh = src.height(), dw = dst.width(), dh = dst.height();
  auto& out = dst.pixels();
  const auto& in = src.pixels();
  if (sw == dw && sh == dh) {
    out = in;
    return;
  }
  // The destination's sides must not be zero here. Enlarging either axis leaves a remainder, so it
  // goes to the bilinear path; 2 into 4 gives 2 % 4 = 2.
  if (sw % dw == 0 && sh % dh == 0) {
    // Whole-factor shrink (the backdrop's X2..X8): the mean of each block, summed row by
    // row so the picture is read once in order.
    const int fx = sw / dw, fy = sh / dh;
    // Texels per block, the divisor of the mean. Shrinking 4x2 to 2x1 makes fx = fy = 2 and n = 4.
    const std::uint32_t n = static_cast<std::uint32_t>(fx * fy);
    std::vector<std::uint32_t> acc(static_cast<std::size_t>(dw) * 4);
    for (int y = 0; y < dh; ++y) {
      std::fill(acc.begin(), acc.end(), 0u);
      for (int sy = y * fy; sy < (y + 1) * fy; ++sy) {
        const std::uint8_t* row = &in[static_cast<std::size_t>(sy) * sw * 4];
        for (int x = 0; x < dw; ++x) {
          std::uint32_t* a = &acc[static_cast<std::size_t>(x) * 4];
          const std::uint8_t* p = row + static_cast<std::size_t>(x) * fx * 4;
          for (int k = 0; k < fx; ++k, p += 4) {
            a[0] += p[0];
            a[1] += p[1];
            a[2] += p[2];
            a[3] += p[3];
          }
        }
      }
      std::uint8_t* o = &out[static_cast<std::size_t>(y) * dw * 4];
      // Adding half the divisor rounds to nearest: a sum of 10 over 4 texels gives (10 + 2) / 4 =
      // 3, where plain division would give 2.
      for (std::size_t i = 0; i < acc.size(); ++i) o[i] = static_cast<std::uint8_t>((acc[i] + n / 2) / n);
    }
    return;
  }
  // Anything else: bilinear at the destination's texel centres.
  for (int y = 0; y < dh; ++y) {
    // Maps the centre of a destination row into source rows. For three rows into two, row 0 lands
    // at 0.5 * 3 / 2 - 0.5 = 0.25, so it takes a quarter of row 1. The clamp keeps the outermost
    // rows inside the picture.
    const float fy = std::clamp((y + 0.5f) * sh / dh - 0.5f, 0.0f, static_cast<float>(sh - 1));
    const int y0 = static_cast<int>(fy), y1 = std::min(y0 + 1, sh - 1);
    const float ty = fy - y0;
    for (int x = 0; x < dw; ++x) {
      const float fx = std::clamp((x + 0.5f) * sw / dw - 0.5f, 0.0f, static_cast<float>(sw - 1));
      const int x0 = static_cast<int>(fx), x1 = std::min(x0 + 1, sw - 1);
      const float tx = fx - x0;
      for (int c = 0; c < 4; ++c) {
        const float a = src.at(x0, y0)[c] * (1 - tx) + src.at(x1, y0)[c] * tx;
        const float b = src.at(x0, y1)[c] * (1 - tx) + src.at(x1, y1)[c] * tx;
        out[(static_cast<std::size_t>(y) * dw + x) * 4 + c] = static_cast<std::uint8_t>(a * (1 - ty) + b * ty + 0.5f);
      }
    }
  }
}

// Both images must have the same size and must be different objects, since texels behind the
// current one are read again after their places in the output have been written.
void BoxBlurAxis(const RenderTexture& src, RenderTexture& dst, int halfWidth, bool alongX) {
  const int w = src.width(), h = src.height();
  const auto& in = src.pixels();
  auto& out = dst.pixels();
  const int n = alongX ? w : h, lines = alongX ? h : w;
  const std::size_t step = alongX ? 4 : static_cast<std::size_t>(w) * 4;
  const std::uint32_t count = static_cast<std::uint32_t>(2 * halfWidth + 1);
  // A running sum along each line: one add and one subtract per texel whatever the width.
  for (int line = 0; line < lines; ++line) {
    const std::size_t base = alongX ? static_cast<std::size_t>(line) * w * 4 : static_cast<std::size_t>(line) * 4;
    // Indices past either end repeat the edge texel, so the box always holds the same count and
    // the divisor never changes.
    auto px = [&](int i) { return &in[base + static_cast<std::size_t>(std::clamp(i, 0, n - 1)) * step]; };
    std::uint32_t sum[4] = {0, 0, 0, 0};
    // Fills the window around texel 0. With a half-width of 1 it covers -1, 0 and 1, which the
    // clamp reads as 0, 0 and 1.
    for (int i = -halfWidth; i <= halfWidth; ++i)
      for (int c = 0; c < 4; ++c) sum[c] += px(i)[c];
    for (int i = 0; i < n; ++i) {
      std::uint8_t* o = &out[base + static_cast<std::size_t>(i) * step];
      for (int c = 0; c < 4; ++c) o[c] = static_cast<std::uint8_t>((sum[c] + count / 2) / count);
      const std::uint8_t* add = px(i + halfWidth + 1);
      const std::uint8_t* sub = px(i - halfWidth);
      // Slides the window on to texel i + 1. The difference can be negative; unsigned arithmetic
      // wraps and still leaves the right sum.
      for (int c = 0; c < 4; ++c) sum[c] += add[c] - sub[c];
    }
  }
}

void Blit(const RenderTexture& src, RenderTexture& dst, const Material* mat, int pass) {
  dst.Create();
  if (!src.IsCreated()) {
    // With no picture to read, the destination's old contents are dropped instead of being left to
    // pass for a result.
    dst.DiscardContents();
    return;
  }
  if (mat) {
    auto it = Passes().find(mat->shader());
    if (it != Passes().end()) {
      if (&src == &dst) {  // a pass reading what it writes needs the source kept aside
        RenderTexture copy = src;
        it->second(copy, dst, *mat, pass);
      } else {
        it->second(src, dst, *mat, pass);
      }
      return;
    }
  }
  // Copying an image onto itself would change nothing, so that case is skipped.
  if (&src != &dst) Resample(src, dst);
}

// Copies the texture into a temporary target so the overload above can take it. No material is
// passed, so no shader pass runs.
void Blit(const Texture2D& src, RenderTexture& dst) {
  RenderTexture tmp(src.width(), src.height());
  tmp.pixels() = src.pixels();
  Blit(tmp, dst);
}

}  // namespace Engine
