/*
 * Unpacks a compressed message batch and hands its records one by one to a callback. Decompress
 * runs Inflate to the end before Walk starts, so damaged zlib data throws before the handler sees
 * any record. Walk then moves one index through the inflated bytes and calls the handler as it
 * goes. No state is kept between calls.
 */
#include "ALBasicProtocolPack/ALProtocolBatch.h"

#include <fmt/format.h>
#include <zlib.h>

#include <algorithm>
#include <climits>

namespace ALBasicProtocolPack {

std::vector<std::uint8_t> ALProtocolBatch::Inflate(std::span<const std::uint8_t> compressed) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) throw ALProtocolError("ALProtocolBatch.Inflate: zlib could not start");
  // Declared only after inflateInit has succeeded, so inflateEnd runs on every exit from here on,
  // the throws included.
  struct Ender {
    z_stream* zs;
    ~Ender() { inflateEnd(zs); }
  } ender{&zs};

  std::vector<std::uint8_t> out;
  std::uint8_t chunk[16384];
  std::span<const std::uint8_t> rest = compressed;
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    if (zs.avail_in == 0) {
      if (rest.empty())
        throw ALProtocolError(fmt::format("ALProtocolBatch.Inflate: the zlib stream is cut off ({} bytes and no end)",
                                          compressed.size()));
      // avail_in is a uInt, which can be narrower than size_t, so longer input is fed in pieces of
      // at most UINT_MAX bytes.
      const std::size_t take = std::min<std::size_t>(rest.size(), UINT_MAX);
      zs.next_in = const_cast<Bytef*>(rest.data());
      zs.avail_in = static_cast<uInt>(take);
      rest = rest.subspan(take);
    }
    // The same chunk is offered afresh each round and then appended to out: 20000 bytes can arrive
    // as 16384 and then 3616.
    zs.next_out = chunk;
    zs.avail_out = sizeof chunk;
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR)
      throw ALProtocolError(fmt::format("ALProtocolBatch.Inflate: damaged zlib data at byte {}: {}",
                                        compressed.size() - rest.size() - zs.avail_in,
                                        zs.msg ? zs.msg : (rc == Z_NEED_DICT ? "needs a preset dictionary" : "error")));
    out.insert(out.end(), chunk, chunk + (sizeof chunk - zs.avail_out));
    // Z_BUF_ERROR is not fatal in itself, but with input and room both left the same call would
    // repeat for ever.
    if (rc == Z_BUF_ERROR && zs.avail_in != 0 && zs.avail_out != 0)
      throw ALProtocolError("ALProtocolBatch.Inflate: zlib made no progress");
  }
  return out;
}

std::int32_t ALProtocolBatch::Walk(std::span<const std::uint8_t> inflated, const RecordHandler& handler) {
  if (inflated.size() > static_cast<std::size_t>(INT32_MAX))
    throw ALProtocolError(fmt::format("ALProtocolBatch.Walk: {} bytes is more than a batch can hold", inflated.size()));
  const auto size = static_cast<std::int32_t>(inflated.size());
  std::int32_t pos = 0;
  std::int32_t count = 0;
  while (pos < size) {
    const std::int32_t start = pos;
    const std::int16_t mainId = ALProtocolCommon::getShort(inflated, pos);
    const std::int16_t subId = ALProtocolCommon::getShort(inflated, pos);
    if (mainId == 0 && subId == 0) break;
    // The plain readers would give 0 for a cut-off length and hand on a record that was
    // never sent; a batch that stops inside a header is damaged.
    if (size - start < 8)
      throw ALProtocolError(
          fmt::format("ALProtocolBatch.Walk: record {} ({}, {}) at byte {} is cut off: its header "
                      "needs 8 bytes, {} remain",
                      count, mainId, subId, start, size - start));
    // All 8 header bytes are known to be there, so a length of 0 is one that was sent. A record
    // with n = 3 at byte 0 moves pos to 4, 8 and then 11.
    const std::span<const std::uint8_t> body = detail::readByteBlock(inflated, pos, "ALProtocolBatch.Walk");
    // The body is copied because the span points into inflated, which Decompress frees when it
    // returns.
    handler(mainId, subId, ALProtocolBuf(std::vector<std::uint8_t>(body.begin(), body.end())));
    ++count;
  }
  return count;
}

std::int32_t ALProtocolBatch::Decompress(std::span<const std::uint8_t> compressed, const RecordHandler& handler) {
  const std::vector<std::uint8_t> inflated = Inflate(compressed);
  return Walk(inflated, handler);
}

}  // namespace ALBasicProtocolPack
