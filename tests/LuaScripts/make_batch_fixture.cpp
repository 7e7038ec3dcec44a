// Writes batch.zlib, the compressed message batch that batch.lua walks: a real deflate
// stream (the batches the scripts build themselves use stored blocks only). Regenerate with
//   cmake --build <dir> --target luatests_make_batch_fixture
//   <dir>/tests/LuaScripts/luatests_make_batch_fixture tests/LuaScripts/batch.zlib
// and update the expectations in batch.lua if the records change.
//
// Records (main id, sub id, body):
//   1, 1      string "hello" (short length 5, then the bytes), int 42
//   3, 7      empty body
//   -2, 300   200 bytes, byte i = (i * 7) % 256
//   0, 0      end of the batch
//   9, 9      "junk": after the end, never handed on
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

void put16(std::vector<std::uint8_t>& out, int v) {
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>((v >> shift) & 0xFF));
}

void record(std::vector<std::uint8_t>& out, int mainId, int subId, const std::vector<std::uint8_t>& body) {
  put16(out, mainId);
  put16(out, subId);
  put32(out, static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT\n", argv[0]);
    return 2;
  }
  std::vector<std::uint8_t> batch;
  std::vector<std::uint8_t> hello;
  put16(hello, 5);
  for (char c : std::string("hello")) hello.push_back(static_cast<std::uint8_t>(c));
  put32(hello, 42);
  record(batch, 1, 1, hello);
  record(batch, 3, 7, {});
  std::vector<std::uint8_t> pattern;
  for (int i = 0; i < 200; ++i) pattern.push_back(static_cast<std::uint8_t>((i * 7) % 256));
  record(batch, -2, 300, pattern);
  record(batch, 0, 0, {});
  record(batch, 9, 9, {'j', 'u', 'n', 'k'});

  uLongf size = compressBound(batch.size());
  std::vector<std::uint8_t> packed(size);
  if (compress2(packed.data(), &size, batch.data(), batch.size(), Z_BEST_COMPRESSION) != Z_OK) {
    std::fprintf(stderr, "compress2 failed\n");
    return 1;
  }
  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(packed.data(), 1, size, f) != size || std::fclose(f) != 0) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("%s: %zu record bytes, %lu compressed\n", argv[1], batch.size(), static_cast<unsigned long>(size));
  return 0;
}
