#include "Engine/Render/Png.h"

#include <spng.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include <fmt/format.h>

namespace Engine {

namespace {

struct CtxFree {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Ctx = std::unique_ptr<spng_ctx, CtxFree>;

struct BufferFree {
  void operator()(void* p) const { std::free(p); }
};

constexpr std::uint32_t kMaxSide = 16384;
// Text and profile chunks that the decoder keeps while reading; ours carry none of note.
constexpr std::size_t kChunkCache = 8u << 20;
// Deflate expands at most about 1032 times, and the smallest samples (1-bit gray) grow 32
// times into RGBA: a header claiming more pixels than this cannot be backed by the file,
// and is refused before the buffer for them is made.
constexpr std::size_t kMaxGrowth = 1032 * 32;

}  // namespace

std::uint32_t PngImage::At(int x, int y) const {
  const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

void WritePng(const std::string& path, const PngImage& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4)
    throw std::runtime_error(fmt::format("PNG {}: image of {} x {} with {} bytes", path, image.width, image.height,
                                         image.rgba.size()));
  Ctx ctx(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!ctx) throw std::runtime_error(fmt::format("PNG {}: out of memory", path));
  spng_ihdr ihdr{};
  ihdr.width = static_cast<std::uint32_t>(image.width);
  ihdr.height = static_cast<std::uint32_t>(image.height);
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  int err = spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  if (!err) err = spng_set_ihdr(ctx.get(), &ihdr);
  if (!err)
    err = spng_encode_image(ctx.get(), image.rgba.data(), image.rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  std::size_t size = 0;
  std::unique_ptr<void, BufferFree> out;
  if (!err) out.reset(spng_get_png_buffer(ctx.get(), &size, &err));
  if (err || !out) throw std::runtime_error(fmt::format("PNG {}: cannot encode: {}", path, spng_strerror(err)));

  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(static_cast<const char*>(out.get()), static_cast<std::streamsize>(size));
  if (!f) throw std::runtime_error(fmt::format("PNG {}: cannot write the file", path));
}

PngImage ReadPng(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error(fmt::format("PNG {}: cannot open the file", path));
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  return DecodePng(bytes, path);
}

PngImage DecodePng(std::span<const std::uint8_t> bytes, const std::string& origin) {
  auto fail = [&](const std::string& what) -> std::runtime_error {
    return std::runtime_error(fmt::format("PNG {}: {}", origin, what));
  };
  static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() < 8 || !std::equal(kSignature, kSignature + 8, bytes.begin())) throw fail("not a PNG file");

  Ctx ctx(spng_ctx_new(0));
  if (!ctx) throw fail("out of memory");
  auto check = [&](int err) {
    if (err == SPNG_IO_EOF || err == SPNG_EOF) throw fail("the file is cut short");
    if (err) throw fail(spng_strerror(err));
  };
  check(spng_set_image_limits(ctx.get(), kMaxSide, kMaxSide));
  check(spng_set_chunk_limits(ctx.get(), bytes.size(), kChunkCache));
  check(spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size()));
  spng_ihdr ihdr{};
  check(spng_get_ihdr(ctx.get(), &ihdr));
  std::size_t size = 0;
  check(spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size));
  if (size / kMaxGrowth > bytes.size())
    throw fail(fmt::format("{} x {} pixels cannot fit in {} bytes", ihdr.width, ihdr.height, bytes.size()));

  PngImage img;
  img.width = static_cast<int>(ihdr.width);
  img.height = static_cast<int>(ihdr.height);
  img.rgba.resize(size);
  check(spng_decode_image(ctx.get(), img.rgba.data(), img.rgba.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS));
  // The pixels can be complete before the file is: read on to IEND, so that a download cut
  // short or a damaged checksum after the image data does not pass as a whole file.
  check(spng_decode_chunks(ctx.get()));
  return img;
}

}  // namespace Engine
