/*
 * Tests the static readers, which take a byte array and an index by reference instead of a buffer
 * with a cursor, and the functions that compute string sizes. Each read is judged by its value and
 * by where it leaves the index, because the next read starts there. Most reads use one shared
 * array, with indexes chosen at and around its end.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ALBasicProtocolPack/ALProtocolCommon.h"
#include "tests/ALBasicProtocolPack/Hex.h"

namespace ALBasicProtocolPack {
namespace {

using t7test::FromHex;
using C = ALProtocolCommon;

// 12 bytes: enough for a long at index 4, not at index 5.
const std::vector<std::uint8_t> kData = FromHex("80 00 01 FF 3F 80 00 00 7F F0 00 01");

TEST(ALProtocolCommon, ReadersReturnValuesAndAdvanceTheIndexByReference) {
  // A value that does not fit gives 0 and leaves the index alone. With the index at INT32_MAX,
  // adding the width of 4 would overflow, so the check for room must avoid that sum.
  struct Case {
    const char* name;
    std::int32_t idx;
    // One result type for all readers. The long results and their expected values go through the
    // same cast to double.
    std::function<double(std::int32_t&)> read;
    double value;
    std::int32_t idxAfter;
  } cases[] = {
      {"byte", 3, [](std::int32_t& i) { return C::get(kData, i); }, 255, 4},
      {"byte last", 11, [](std::int32_t& i) { return C::get(kData, i); }, 1, 12},
      {"byte past end", 12, [](std::int32_t& i) { return C::get(kData, i); }, 0, 12},
      {"short", 0, [](std::int32_t& i) { return C::getShort(kData, i); }, -32768, 2},
      {"short odd index", 1, [](std::int32_t& i) { return C::getShort(kData, i); }, 1, 3},
      {"short last two", 10, [](std::int32_t& i) { return C::getShort(kData, i); }, 1, 12},
      {"short one left", 11, [](std::int32_t& i) { return C::getShort(kData, i); }, 0, 11},
      {"int", 0, [](std::int32_t& i) { return C::getInt(kData, i); }, static_cast<double>(INT32_MIN + 0x1FF), 4},
      {"int last four", 8, [](std::int32_t& i) { return C::getInt(kData, i); }, 0x7FF00001, 12},
      {"int three left", 9, [](std::int32_t& i) { return C::getInt(kData, i); }, 0, 9},
      {"float", 4, [](std::int32_t& i) { return C::getFloat(kData, i); }, 1.0, 8},
      {"long", 4, [](std::int32_t& i) { return static_cast<double>(C::getLong(kData, i)); },
       static_cast<double>(0x3F8000007FF00001LL), 12},
      {"long seven left", 5, [](std::int32_t& i) { return static_cast<double>(C::getLong(kData, i)); }, 0, 5},
      {"double", 4, [](std::int32_t& i) { return C::getDouble(kData, i); },
       std::bit_cast<double>(0x3F8000007FF00001ULL), 12},
      {"double index far past end", 1000, [](std::int32_t& i) { return C::getDouble(kData, i); }, 0, 1000},
      {"int index near int max", INT32_MAX, [](std::int32_t& i) { return C::getInt(kData, i); }, 0, INT32_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::int32_t idx = c.idx;
    EXPECT_EQ(c.read(idx), c.value);
    EXPECT_EQ(idx, c.idxAfter);
  }
  // A negative index is an error and not an empty read, and it is left unchanged.
  std::int32_t negative = -1;
  EXPECT_THROW(C::getShort(kData, negative), ALProtocolError);
  EXPECT_EQ(negative, -1);
  EXPECT_EQ(C::byte2int(0xFE), 254);
}

TEST(ALProtocolCommon, StringReadersFollowTheirLengthRules) {
  const std::vector<std::uint8_t> data = FromHex("00 02 68 69 00 00 FF FF 68 69");
  std::int32_t idx = 0;
  EXPECT_EQ(C::getString(data, idx), "hi");
  EXPECT_EQ(idx, 4);
  EXPECT_EQ(C::getString(data, idx), std::nullopt);
  EXPECT_EQ(idx, 6);
  EXPECT_EQ(C::getString(data, idx), std::nullopt);  // negative length
  EXPECT_EQ(idx, 8);
  // The overload with a count reads no length field. A count of 0 gives an empty string, while a
  // length field of 0 gives no string.
  EXPECT_EQ(C::getString(data, 0, idx), "");
  EXPECT_EQ(C::getString(data, 2, idx), "hi");
  EXPECT_EQ(idx, 10);
  EXPECT_EQ(C::getString(data, idx), std::nullopt);  // nothing left to hold a length
  EXPECT_EQ(idx, 10);

  // Two bytes remain and three are asked for. This overload fails with the index still at 8; the
  // one below has already consumed the length field and fails at 10.
  idx = 8;
  EXPECT_THROW(C::getString(data, 3, idx), ALProtocolError);
  EXPECT_EQ(idx, 8);
  idx = 8;  // "hi" read as a length is 26729
  EXPECT_THROW(C::getString(data, idx), ALProtocolError);
  EXPECT_EQ(idx, 10);
}

// A three-byte character gives 2 + 3 = 5 with the length field, the same as three ASCII letters.
TEST(ALProtocolCommon, SizesCountUtf8Bytes) {
  EXPECT_EQ(C::GetStringBufSize(""), 2);
  EXPECT_EQ(C::GetStringBufSize("abc"), 5);
  EXPECT_EQ(C::GetStringBufSize("\xE4\xB8\x96"), 5);
  EXPECT_EQ(C::GetStringDataBufSize(""), 0);
  EXPECT_EQ(C::GetStringDataBufSize("\xF0\x9F\x98\x80"), 4);
  EXPECT_EQ(C::GetStringDataBufSize("\xFF"), 3);  // goes out as U+FFFD
}

}  // namespace
}  // namespace ALBasicProtocolPack
