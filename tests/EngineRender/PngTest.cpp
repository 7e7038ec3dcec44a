/*
 * Checks the PNG decoder against files made by libspng and the writer by reading its files back.
 * Make computes an image twice from the same sample formula, once packed as encoder input and once
 * as the RGBA the decoder must give. Chunks splits a file into its parts and Assemble joins them
 * again with fresh checksums, so tests can alter one part and keep the rest valid. ImageData and
 * WithImageData do the same one level deeper, on the inflated rows with their filter bytes.
 */
#include <gtest/gtest.h>
#include <spng.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "Engine/Render/Png.h"
#include "tests/support/TempDir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// PNG integers are big-endian; Put32 is the inverse.
std::uint32_t Get32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
void Put32(Bytes& out, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

struct Chunk {
  std::string type;
  Bytes data;
};

// Expects a complete file. Each chunk is a length, a type, the data and a checksum, so 12 bytes
// surround the data; the first starts after the 8-byte signature. An IEND without data is exactly
// 12 bytes and still passes the loop condition.
std::vector<Chunk> Chunks(const Bytes& png) {
  std::vector<Chunk> out;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    std::uint32_t len = Get32(&png[at]);
    out.push_back({std::string(reinterpret_cast<const char*>(&png[at + 4]), 4),
                   Bytes(png.begin() + static_cast<long>(at + 8), png.begin() + static_cast<long>(at + 8 + len))});
    at += 12 + len;
  }
  return out;
}

Bytes Assemble(const std::vector<Chunk>& chunks) {
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  for (const auto& c : chunks) {
    Put32(out, static_cast<std::uint32_t>(c.data.size()));
    // The checksum covers type and data but not the length, so the start is taken after the length
    // is written.
    std::size_t start = out.size();
    out.insert(out.end(), c.type.begin(), c.type.end());
    out.insert(out.end(), c.data.begin(), c.data.end());
    Put32(out, static_cast<std::uint32_t>(crc32(0, &out[start], static_cast<uInt>(out.size() - start))));
  }
  return out;
}

// Joins the data of all IDAT chunks before inflating, because they form one zlib stream that may
// be split anywhere.
Bytes ImageData(const std::vector<Chunk>& chunks, std::size_t rawSize) {
  Bytes packed;
  for (const auto& c : chunks)
    if (c.type == "IDAT") packed.insert(packed.end(), c.data.begin(), c.data.end());
  Bytes raw(rawSize);
  // Goes in as the capacity and comes out as the inflated length, so the checks below fail for too
  // much data as well as too little.
  uLongf size = rawSize;
  EXPECT_EQ(uncompress(raw.data(), &size, packed.data(), packed.size()), Z_OK);
  EXPECT_EQ(size, rawSize);
  return raw;
}

// Puts one new IDAT where the run of old ones stood. Some chunk, normally IHDR, must come before
// the first IDAT, since out.back() is read there.
std::vector<Chunk> WithImageData(std::vector<Chunk> chunks, const Bytes& raw) {
  uLongf size = compressBound(raw.size());
  Bytes packed(size);
  EXPECT_EQ(compress(packed.data(), &size, raw.data(), raw.size()), Z_OK);
  // compressBound gives the worst case; the buffer is cut to what compress really used.
  packed.resize(size);
  std::vector<Chunk> out;
  for (auto& c : chunks) {
    if (c.type != "IDAT") out.push_back(std::move(c));
    else if (out.back().type != "IDAT") out.push_back({"IDAT", packed});
  }
  return out;
}

struct Format {
  std::uint8_t colour, depth;
};

// Samples per pixel by PNG colour type: grey (0) and palette (3) have 1, grey with alpha (4) has
// 2, RGB (2) has 3, and RGBA (6) falls through to 4.
int Channels(std::uint8_t colour) { return colour == 0 || colour == 3 ? 1 : colour == 4 ? 2 : colour == 2 ? 3 : 4; }

// An odd width leaves padding bits at the row end for depths below 8: at depth 1, seven samples
// fill seven bits of one byte.
constexpr int kW = 7, kH = 5;

// Sample `c` of pixel (x, y), spread over the whole range of `depth`; 16-bit samples have
// equal high and low bytes so that any way of cutting them to 8 bits gives the same value.
unsigned Sample(int x, int y, int c, int depth, int paletteSize) {
  // For x = 1, y = 1, c = 0 this is 37 + 91 + 11 = 139. Depth 4 keeps the top bits, 139 >> 4 = 8;
  // depth 16 gives 139 * 0x101 = 0x8B8B. For a palette the value is an index and is reduced to the
  // entry count instead.
  unsigned v = static_cast<unsigned>(x * 37 + y * 91 + c * 53 + x * y * 11) % 256;
  if (paletteSize) return v % static_cast<unsigned>(paletteSize);
  if (depth == 16) return v * 0x101;
  return v >> (8 - depth);
}

// Scales the largest sample to 255: at depth 4, 8 becomes 8 * 255 / 15 = 136, and at depth 1, 1
// becomes 255.
std::uint8_t To8(unsigned v, int depth) { return depth == 16 ? static_cast<std::uint8_t>(v >> 8) : static_cast<std::uint8_t>(v * 255 / ((1u << depth) - 1)); }

struct Made {
  Bytes png;
  Bytes rgba;  // what the decoder must give
};

// The casts wrap at 256. As 29 is odd, no red value repeats within 256 entries, so a wrong index
// always shows in the pixels.
spng_plte_entry PaletteEntry(unsigned i) {
  return {static_cast<std::uint8_t>(i * 29), static_cast<std::uint8_t>(255 - i * 7), static_cast<std::uint8_t>(i * i), 0};
}

// A kW x kH image in `format`, every row filtered with `filter`.
Made Make(Format f, std::uint8_t filter) {
  const int ch = Channels(f.colour);
  // One entry short of full above depth 1, so the palette size differs from what the depth allows:
  // 2, 3, 15 and 255 entries for depths 1, 2, 4 and 8.
  const int paletteSize = f.colour == 3 ? (1 << f.depth) - (f.depth > 1 ? 1 : 0) : 0;
  // Bits per row rounded up to whole bytes: palette depth 2 needs 14 bits, so (14 + 7) / 8 = 2.
  const std::size_t stride = (static_cast<std::size_t>(kW) * ch * f.depth + 7) / 8;
  Bytes samples(stride * kH, 0);  // the encoder's input: PNG layout, 16-bit host order
  Made m;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      unsigned s[4] = {};
      for (int c = 0; c < ch; ++c) {
        s[c] = Sample(x, y, c, f.depth, paletteSize);
        std::size_t bit = static_cast<std::size_t>(x * ch + c) * f.depth;
        std::uint8_t* row = &samples[y * stride];
        if (f.depth == 16) {
          // Both bytes of a 16-bit sample are equal, so their order does not matter here.
          row[bit / 8] = static_cast<std::uint8_t>(s[c] >> 8);
          row[bit / 8 + 1] = static_cast<std::uint8_t>(s[c]);
        } else if (f.depth == 8) {
          row[bit / 8] = static_cast<std::uint8_t>(s[c]);
        } else {
          // Samples below 8 bits fill a byte from its high end: at depth 2, x = 1 starts at bit 2
          // and is shifted by 8 - 2 - 2 = 4. The OR relies on the buffer starting as zeros.
          row[bit / 8] |= static_cast<std::uint8_t>(s[c] << (8 - f.depth - bit % 8));
        }
      }
      std::uint8_t px[4];
      if (f.colour == 3) {
        auto e = PaletteEntry(s[0]);
        // The alpha wraps at 256 just as the tRNS entries written below do: index 7 gives 280 -
        // 256 = 24.
        px[0] = e.red, px[1] = e.green, px[2] = e.blue, px[3] = static_cast<std::uint8_t>(s[0] * 40);
      } else if (ch <= 2) {
        px[0] = px[1] = px[2] = To8(s[0], f.depth);
        px[3] = ch == 2 ? To8(s[1], f.depth) : 255;
      } else {
        for (int c = 0; c < 3; ++c) px[c] = To8(s[c], f.depth);
        px[3] = ch == 4 ? To8(s[3], f.depth) : 255;
      }
      m.rgba.insert(m.rgba.end(), px, px + 4);
    }
  }

  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
  spng_set_option(ctx, SPNG_FILTER_CHOICE, 8 << filter);  // SPNG_FILTER_CHOICE_NONE << filter
  spng_ihdr ihdr{kW, kH, f.depth, f.colour, 0, 0, 0};
  EXPECT_EQ(spng_set_ihdr(ctx, &ihdr), 0);
  if (f.colour == 3) {
    spng_plte plte{};
    spng_trns trns{};
    plte.n_entries = trns.n_type3_entries = static_cast<std::uint32_t>(paletteSize);
    for (int i = 0; i < paletteSize; ++i) {
      plte.entries[i] = PaletteEntry(static_cast<unsigned>(i));
      trns.type3_alpha[i] = static_cast<std::uint8_t>(i * 40);
    }
    EXPECT_EQ(spng_set_plte(ctx, &plte), 0);
    EXPECT_EQ(spng_set_trns(ctx, &trns), 0);
  }
  EXPECT_EQ(spng_encode_image(ctx, samples.data(), samples.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE), 0);
  std::size_t len = 0;
  int err = 0;
  // The buffer now belongs to the caller: it outlives the context and has to be released with
  // free.
  void* out = spng_get_png_buffer(ctx, &len, &err);
  spng_ctx_free(ctx);
  EXPECT_EQ(err, 0);
  m.png.assign(static_cast<std::uint8_t*>(out), static_cast<std::uint8_t*>(out) + len);
  std::free(out);

  auto chunks = Chunks(m.png);
  // Each row is stored as one filter byte plus stride bytes. Checking those bytes proves that the
  // encoder used the wanted filter; otherwise a case could pass without testing it.
  Bytes raw = ImageData(chunks, (stride + 1) * kH);
  for (int y = 0; y < kH; ++y) EXPECT_EQ(raw[y * (stride + 1)], filter) << "row " << y << " not filtered as asked";
  return m;
}

TEST(Png, DecodesEveryColourTypeDepthAndFilter) {
  // These are the 15 pairs of colour type and depth that PNG allows; with five filters each, that
  // makes 75 images.
  const Format formats[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {4, 8}, {4, 16}, {2, 8},
                            {2, 16}, {6, 8}, {6, 16}, {3, 1}, {3, 2}, {3, 4}, {3, 8}};
  for (auto f : formats) {
    for (std::uint8_t filter = 0; filter <= 4; ++filter) {
      SCOPED_TRACE(testing::Message() << "colour " << int(f.colour) << ", depth " << int(f.depth) << ", filter "
                                      << int(filter));
      Made m = Make(f, filter);
      Engine::PngImage img = Engine::DecodePng(m.png, "case");
      ASSERT_EQ(img.width, kW);
      ASSERT_EQ(img.height, kH);
      EXPECT_EQ(img.rgba, m.rgba);
    }
  }
}

TEST(Png, InterlacedAndTransparentColourImages) {
  // Adam7, which our own encoder never writes.
  Engine::PngImage src;
  src.width = 9, src.height = 6;
  for (int i = 0; i < 9 * 6 * 4; ++i) src.rgba.push_back(static_cast<std::uint8_t>(i * 7));
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
  // The last field selects Adam7 interlacing.
  spng_ihdr ihdr{9, 6, 8, 6, 0, 0, 1};
  ASSERT_EQ(spng_set_ihdr(ctx, &ihdr), 0);
  ASSERT_EQ(spng_encode_image(ctx, src.rgba.data(), src.rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE), 0);
  std::size_t len = 0;
  int err = 0;
  auto* out = static_cast<std::uint8_t*>(spng_get_png_buffer(ctx, &len, &err));
  spng_ctx_free(ctx);
  Bytes png(out, out + len);
  std::free(out);
  // The interlace method is the last of the 13 IHDR bytes.
  ASSERT_EQ(Chunks(png)[0].data[12], 1);  // really interlaced
  EXPECT_EQ(Engine::DecodePng(png, "adam7").rgba, src.rgba);

  // RGB with a tRNS colour: that colour is transparent, every other one opaque.
  Made rgb = Make({2, 8}, 0);
  auto chunks = Chunks(rgb.png);
  // Goes right after IHDR, as tRNS must come before the image data. Each channel takes two bytes,
  // high byte first, so an 8-bit value follows a zero. The key is the colour of the first pixel.
  chunks.insert(chunks.begin() + 1, Chunk{"tRNS", {0, rgb.rgba[0], 0, rgb.rgba[1], 0, rgb.rgba[2]}});
  Engine::PngImage img = Engine::DecodePng(Assemble(chunks), "trns");
  for (std::size_t p = 0; p < img.rgba.size(); p += 4) {
    // Compares colours, not positions, so any later pixel that repeats the first colour is
    // expected to be transparent too.
    bool key = std::memcmp(&rgb.rgba[p], &rgb.rgba[0], 3) == 0;
    EXPECT_EQ(img.rgba[p + 3], key ? 0 : 255) << p / 4;
  }
}

TEST(Png, WrittenFilesReadBack) {
  t7test::TempDir dir;
  Engine::PngImage img;
  img.width = 3, img.height = 2;
  img.rgba = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
  const std::string path = (dir / "out.png").string();
  Engine::WritePng(path, img);
  Engine::PngImage back = Engine::ReadPng(path);
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.height, 2);
  EXPECT_EQ(back.rgba, img.rgba);
  // Pixel (2, 1) is number 1 * 3 + 2 = 5, so its bytes start at 20: 21, 22, 23, 24, read with red
  // highest.
  EXPECT_EQ(back.At(2, 1), 0x15161718u);

  // 23 bytes no longer match 3 * 2 * 4 = 24.
  img.rgba.pop_back();
  EXPECT_THROW(Engine::WritePng(path, img), std::runtime_error);
  EXPECT_EQ(Engine::ReadPng(path).rgba, back.rgba);  // the file written before is left
  EXPECT_THROW(Engine::WritePng((dir / "no/such/dir.png").string(), back), std::runtime_error);
}

TEST(Png, DamagedFilesAreRefusedWithTheirReason) {
  const Bytes good = Make({6, 8}, 4).png;
  auto chunks = Chunks(good);
  // Changes a copy of the chunks and rebuilds the file with correct checksums, so the decoder gets
  // past the checksum test to the fault itself.
  auto with = [&](auto change) {
    auto c = chunks;
    change(c);
    return Assemble(c);
  };
  auto cut = [&](std::size_t n) { return Bytes(good.begin(), good.begin() + static_cast<long>(n)); };
  const std::size_t stride = kW * 4;
  Bytes raw = ImageData(chunks, (stride + 1) * kH);
  Bytes badFilter = raw;
  // Index 29 is the filter byte of the second row; PNG defines only filters 0 to 4.
  badFilter[stride + 1] = 5;
  Bytes shortData(raw.begin(), raw.end() - 3);

  struct Case {
    const char* name;
    Bytes bytes;
    const char* says = "";  // part of the reason
  };
  // The checksum cases flip a bit in the file directly, without Assemble. Byte 29 follows the
  // signature (8), length and type (8) and IHDR data (13), so it is the first checksum byte. IEND
  // takes the last 12 bytes, so size - 14 falls in the IDAT checksum. The two oversized headers
  // claim 16384 x 16384 and 65536 x 1 pixels.
  const Case cases[] = {
      {"empty", {}, "not a PNG"},
      {"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0}},
      {"signature only", cut(8), "cut short"},
      {"cut in IHDR", cut(20), "cut short"},
      {"cut in IDAT", cut(good.size() - 20), "cut short"},
      {"no IEND", cut(good.size() - 12), "cut short"},
      {"IHDR checksum", [&] { Bytes b = good; b[29] ^= 1; return b; }(), "checksum"},
      {"IDAT checksum", [&] { Bytes b = good; b[good.size() - 14] ^= 1; return b; }(), "checksum"},
      {"zero width", with([](auto& c) { c[0].data[3] = 0; })},
      {"bad depth", with([](auto& c) { c[0].data[8] = 3; })},
      {"palette missing", with([](auto& c) { c[0].data[9] = 3; })},
      {"no image data", with([](auto& c) { c.erase(c.begin() + 1, c.end() - 1); })},
      {"corrupt deflate", with([](auto& c) { for (auto& b : c[1].data) b ^= 0x5A; })},
      {"unknown row filter", Assemble(WithImageData(chunks, badFilter)), "filter"},
      {"too little image data", Assemble(WithImageData(chunks, shortData))},
      // A header that claims far more pixels than the file could hold.
      {"huge", with([](auto& c) { c[0].data = {0, 0, 0x40, 0, 0, 0, 0x40, 0, 8, 6, 0, 0, 0}; }), "cannot fit"},
      {"over the size limit", with([](auto& c) { c[0].data = {0, 1, 0, 0, 0, 0, 0, 1, 8, 6, 0, 0, 0}; }), "limit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      Engine::DecodePng(c.bytes, "bundle/x.png");
      ADD_FAILURE() << "decoded";
    } catch (const std::runtime_error& e) {
      std::string what = e.what();
      // The message must begin with the name given to DecodePng, and the next check wants a few
      // characters of reason after it.
      EXPECT_EQ(what.rfind("PNG bundle/x.png: ", 0), 0u) << what;
      EXPECT_GT(what.size(), std::string("PNG bundle/x.png: ").size() + 3) << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
    }
  }
  EXPECT_EQ(Engine::DecodePng(good, "good").width, kW);  // the fixture itself is sound
}

}  // namespace
