/*
 * Checks the batch format: a zlib stream that inflates to records of two big-endian shorts, a
 * four-byte length and a body, handed one by one to a callback. Deflate builds the input, and
 * Collect sends it through Decompress and keeps what the callback saw. Walk and Inflate are also
 * tested alone, on plain and on compressed bytes. Bodies are compared as hex text.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include "ALBasicProtocolPack/ALProtocolBatch.h"
#include "tests/ALBasicProtocolPack/Hex.h"

namespace ALBasicProtocolPack {
namespace {

using t7test::FromHex;
using t7test::ToHex;
using Bytes = std::vector<std::uint8_t>;

struct Record {
  std::int16_t mainId;
  std::int16_t subId;
  std::string body;  // hex
  bool operator==(const Record&) const = default;
};

// compress needs room for its worst case and writes the real length back into size. Without the
// resize, unused bytes would follow the stream.
Bytes Deflate(const Bytes& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(size);
  EXPECT_EQ(compress(out.data(), &size, raw.data(), static_cast<uLong>(raw.size())), Z_OK);
  out.resize(size);
  return out;
}

std::vector<Record> Collect(const Bytes& compressed) {
  std::vector<Record> got;
  const std::int32_t n =
      ALProtocolBatch::Decompress(compressed, [&](std::int16_t a, std::int16_t b, ALProtocolBuf body) {
        got.push_back({a, b, ToHex(body.getBuf())});
      });
  // The return value counts the records handed over, so it must equal the number of callback
  // calls.
  EXPECT_EQ(n, static_cast<std::int32_t>(got.size()));
  return got;
}

TEST(ALProtocolBatch, WalksRecordsUntilTheEndOrAZeroPair) {
  struct Case {
    const char* name;
    const char* inflated;
    std::vector<Record> records;
  } cases[] = {
      {"two records", "0001 0002 00000002 AABB  0003 FFFF 00000000", {{1, 2, "AA BB"}, {3, -1, ""}}},
      {"zero pair ends it", "0001 0001 00000001 01  0000 0000 00000001 02  0005 0005 00000000", {{1, 1, "01"}}},
      {"zero pair first", "0000 0000 00000000  0001 0001 00000000", {}},
      {"main id alone is not the end", "0000 0007 00000001 09", {{0, 7, "09"}}},
      {"negative length is an empty body", "0002 0003 FFFFFFFF  0004 0005 00000001 0A", {{2, 3, ""}, {4, 5, "0A"}}},
      {"nothing", "", {}},
      {"one stray byte reads as the zero pair", "0001 0001 00000000 07", {{1, 1, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Collect(Deflate(FromHex(c.inflated))), c.records);
  }
}

// The callback has already run for the good record when the exception comes, so a caller must not
// take a throw to mean that nothing was delivered.
TEST(ALProtocolBatch, DamagedRecordsThrowAfterTheGoodOnes) {
  const char* cases[] = {
      "0001 0001 00000001 01  0002 0002 00000005 0102",  // body longer than what remains
      "0001 0001 00000001 01  0002 0002 0000",           // length cut off
      "0001 0001 00000001 01  0002",                     // sub id cut off
  };
  for (const char* inflated : cases) {
    SCOPED_TRACE(inflated);
    std::vector<Record> got;
    EXPECT_THROW(ALProtocolBatch::Walk(FromHex(inflated),
                                       [&](std::int16_t a, std::int16_t b, ALProtocolBuf body) {
                                         got.push_back({a, b, ToHex(body.getBuf())});
                                       }),
                 ALProtocolError);
    EXPECT_EQ(got, (std::vector<Record>{{1, 1, "01"}}));
  }
}

TEST(ALProtocolBatch, InflateRejectsDamagedStreamsAndKeepsLargeOnes) {
  Bytes big(100000);
  // i * 7 repeats every 256 bytes; adding i / 300 shifts that cycle as the data goes on.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7 + i / 300);
  const Bytes packed = Deflate(big);
  EXPECT_EQ(ALProtocolBatch::Inflate(packed), big);

  // Bytes after the end of the zlib stream are ignored.
  Bytes trailing = packed;
  trailing.push_back(0x55);
  EXPECT_EQ(ALProtocolBatch::Inflate(trailing), big);

  // Five bytes take away the four-byte checksum and the last byte of the compressed data.
  const Bytes cut(packed.begin(), packed.end() - 5);
  EXPECT_THROW(ALProtocolBatch::Inflate(cut), ALProtocolError);
  Bytes flipped = packed;
  flipped[flipped.size() - 1] ^= 0x01;  // Adler-32 trailer
  EXPECT_THROW(ALProtocolBatch::Inflate(flipped), ALProtocolError);
  EXPECT_THROW(ALProtocolBatch::Inflate(FromHex("01 02 03 04")), ALProtocolError);
  // No input at all is an error, unlike a valid stream that inflates to nothing.
  EXPECT_THROW(ALProtocolBatch::Inflate({}), ALProtocolError);
}

TEST(ALProtocolBatch, RecordBodiesAreBuffersOfTheirOwn) {
  // Two records: an 8-byte header with 6 bytes of body, then one with 2, 24 in all. putByteBuffer
  // writes the length field itself.
  ALProtocolBuf raw = ALProtocolBuf::allocate(8 + 6 + 8 + 2);
  raw.putShort(10);
  raw.putShort(20);
  raw.putByteBuffer(FromHex("00 00 00 2A 00 01"));
  raw.putShort(11);
  raw.putShort(21);
  raw.putByteBuffer(FromHex("00 07"));
  std::vector<ALProtocolBuf> kept;
  ALProtocolBatch::Walk(raw.getBuf(),
                        [&](std::int16_t, std::int16_t, ALProtocolBuf body) { kept.push_back(std::move(body)); });
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].getInt(), 42);
  EXPECT_EQ(kept[0].getShort(), 1);
  EXPECT_EQ(kept[0].getShort(), 0);  // its own end, not the next record
  EXPECT_EQ(kept[1].getShort(), 7);
}

}  // namespace
}  // namespace ALBasicProtocolPack
