/*
 * Pins down the byte layout and the cursor rules of ALProtocolBuf and the zip integer helpers.
 * Values are written at the cursor into a buffer of fixed size, then read back after resetPosition
 * or compared as hex. Other cases start from hand-written bytes to reach what the writers do not
 * produce: short input, bad lengths, unknown tags, broken text. Failed calls are checked for where
 * they leave the cursor as well as for the exception, since callers go on from that position.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "ALBasicProtocolPack/ALProtocolBuf.h"
#include "tests/ALBasicProtocolPack/Hex.h"

namespace ALBasicProtocolPack {
namespace {

using t7test::FromHex;
using t7test::ToHex;
using Bytes = std::vector<std::uint8_t>;

// One value written into a fresh buffer, with the bytes it must give. For strings and zip integers
// the size comes from the size functions, for the rest it is written out by hand.
struct LayoutCase {
  const char* name;
  std::int32_t size;  // what the caller would compute with the size functions
  std::function<void(ALProtocolBuf&)> put;
  const char* bytes;
};

// Each writer fills a buffer of exactly its computed size, so the size functions and the
// writers are checked against each other as well as against the bytes.
TEST(ALProtocolBuf, WritesExactBigEndianLayouts) {
  using C = ALProtocolCommon;
  // The tag of a zip integer is the number of payload bytes after it. 0, 255 and -1 take two
  // bytes, because the one-byte form is not used for them. The extremes of each width move up as
  // well: 32766 is 02 7F FE, but 32767 needs four bytes, and for longs 2147483647 needs eight.
  const LayoutCase cases[] = {
      {"byte", 1, [](ALProtocolBuf& b) { b.putByte(0xFE); }, "FE"},
      {"short", 2, [](ALProtocolBuf& b) { b.putShort(1); }, "00 01"},
      {"short min", 2, [](ALProtocolBuf& b) { b.putShort(-32768); }, "80 00"},
      {"int", 4, [](ALProtocolBuf& b) { b.putInt(-2); }, "FF FF FF FE"},
      {"int order", 4, [](ALProtocolBuf& b) { b.putInt(0x01020304); }, "01 02 03 04"},
      {"long", 8, [](ALProtocolBuf& b) { b.putLong(1); }, "00 00 00 00 00 00 00 01"},
      {"long order", 8, [](ALProtocolBuf& b) { b.putLong(0x0102030405060708LL); }, "01 02 03 04 05 06 07 08"},
      {"float", 4, [](ALProtocolBuf& b) { b.putFloat(1.0f); }, "3F 80 00 00"},
      {"double", 8, [](ALProtocolBuf& b) { b.putDouble(1.0); }, "3F F0 00 00 00 00 00 00"},
      {"double -0", 8, [](ALProtocolBuf& b) { b.putDouble(-0.0); }, "80 00 00 00 00 00 00 00"},
      {"string", C::GetStringBufSize("abc"), [](ALProtocolBuf& b) { b.putString("abc"); }, "00 03 61 62 63"},
      {"empty string", C::GetStringBufSize(""), [](ALProtocolBuf& b) { b.putString(""); }, "00 00"},
      {"string counts UTF-8 bytes", C::GetStringBufSize("\xC3\xA9"), [](ALProtocolBuf& b) { b.putString("\xC3\xA9"); },
       "00 02 C3 A9"},
      {"string data", C::GetStringDataBufSize("ab"), [](ALProtocolBuf& b) { b.putStringData("ab"); }, "61 62"},
      {"empty string data", C::GetStringDataBufSize(""), [](ALProtocolBuf& b) { b.putStringData(""); }, ""},
      {"byte buffer", 7, [](ALProtocolBuf& b) { b.putByteBuffer(FromHex("01 02 03")); }, "00 00 00 03 01 02 03"},
      {"empty byte buffer", 4, [](ALProtocolBuf& b) { b.putByteBuffer({}); }, "00 00 00 00"},
      {"copied bytes", 2, [](ALProtocolBuf& b) { b.cpyByteBuffer(FromHex("AA BB")); }, "AA BB"},
      {"zip int 5", C::GetIntZipSize(5), [](ALProtocolBuf& b) { C::ZipPutIntIntoBuf(b, 5); }, "01 05"},
      {"zip int 254", C::GetIntZipSize(254), [](ALProtocolBuf& b) { C::ZipPutIntIntoBuf(b, 254); }, "01 FE"},
      {"zip int 0", C::GetIntZipSize(0), [](ALProtocolBuf& b) { C::ZipPutIntIntoBuf(b, 0); }, "02 00 00"},
      {"zip int 255", C::GetIntZipSize(255), [](ALProtocolBuf& b) { C::ZipPutIntIntoBuf(b, 255); }, "02 00 FF"},
      {"zip int -1", C::GetIntZipSize(-1), [](ALProtocolBuf& b) { C::ZipPutIntIntoBuf(b, -1); }, "02 FF FF"},
      {"zip int -32767", C::GetIntZipSize(-32767), [](ALProtocolBuf& b) { C::ZipPutIntIntoBuf(b, -32767); },
       "02 80 01"},
      {"zip int 32766", C::GetIntZipSize(32766), [](ALProtocolBuf& b) { C::ZipPutIntIntoBuf(b, 32766); }, "02 7F FE"},
      {"zip int -32768", C::GetIntZipSize(-32768), [](ALProtocolBuf& b) { C::ZipPutIntIntoBuf(b, -32768); },
       "04 FF FF 80 00"},
      {"zip int 32767", C::GetIntZipSize(32767), [](ALProtocolBuf& b) { C::ZipPutIntIntoBuf(b, 32767); },
       "04 00 00 7F FF"},
      {"zip int max", C::GetIntZipSize(INT32_MAX), [](ALProtocolBuf& b) { C::ZipPutIntIntoBuf(b, INT32_MAX); },
       "04 7F FF FF FF"},
      {"zip long 254", C::GetLongZipSize(254), [](ALProtocolBuf& b) { C::ZipPutLongIntoBuf(b, 254); }, "01 FE"},
      {"zip long 0", C::GetLongZipSize(0), [](ALProtocolBuf& b) { C::ZipPutLongIntoBuf(b, 0); }, "02 00 00"},
      {"zip long 32767", C::GetLongZipSize(32767), [](ALProtocolBuf& b) { C::ZipPutLongIntoBuf(b, 32767); },
       "04 00 00 7F FF"},
      {"zip long 2147483646", C::GetLongZipSize(2147483646),
       [](ALProtocolBuf& b) { C::ZipPutLongIntoBuf(b, 2147483646); }, "04 7F FF FF FE"},
      {"zip long -2147483647", C::GetLongZipSize(-2147483647),
       [](ALProtocolBuf& b) { C::ZipPutLongIntoBuf(b, -2147483647); }, "04 80 00 00 01"},
      {"zip long 2147483647", C::GetLongZipSize(2147483647),
       [](ALProtocolBuf& b) { C::ZipPutLongIntoBuf(b, 2147483647); }, "08 00 00 00 00 7F FF FF FF"},
      {"zip long -2147483648", C::GetLongZipSize(-2147483648LL),
       [](ALProtocolBuf& b) { C::ZipPutLongIntoBuf(b, -2147483648LL); }, "08 FF FF FF FF 80 00 00 00"},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    ALProtocolBuf buf = ALProtocolBuf::allocate(c.size);
    c.put(buf);
    EXPECT_EQ(ToHex(buf.getBuf()), c.bytes);
    // The cursor must end exactly at the computed size; a size that is too large would leave zero
    // bytes at the end.
    EXPECT_EQ(buf.getCurPos(), c.size);
  }
}

TEST(ALProtocolBuf, EveryPrimitiveRoundTrips) {
  // NaNs with marked low bits, to show that the bits travel unchanged and are not turned into a
  // standard NaN.
  const float nanF = std::bit_cast<float>(0x7FC01234u);
  const double nanD = std::bit_cast<double>(0x7FF8000000ABCDEFULL);
  const Bytes blob = FromHex("00 FF 10 80");
  // Characters of one, two, three and four UTF-8 bytes, 18 bytes in all, so a count of characters
  // would give the wrong length.
  const std::string text = "h\xC3\xA9llo \xE4\xB8\x96\xE7\x95\x8C \xF0\x9F\x98\x80";

  // The terms follow the order of the writes below: 66 bytes of numbers, 20 for the string, 2 for
  // the empty one, 18 for the bare text, 8 for the blob and 4 for the empty blob, 118 in all. A
  // new write needs its own term here, or the last ones no longer fit.
  ALProtocolBuf buf =
      ALProtocolBuf::allocate(1 + 1 + 2 * 2 + 4 * 2 + 8 * 2 + 4 * 3 + 8 * 3 + ALProtocolCommon::GetStringBufSize(text) +
                              2 + ALProtocolCommon::GetStringDataBufSize(text) + 4 + 4 + 4);
  buf.putByte(0);
  buf.putByte(255);
  buf.putShort(INT16_MIN);
  buf.putShort(INT16_MAX);
  buf.putInt(INT32_MIN);
  buf.putInt(INT32_MAX);
  buf.putLong(INT64_MIN);
  buf.putLong(INT64_MAX);
  buf.putFloat(-1.5f);
  buf.putFloat(std::numeric_limits<float>::infinity());
  buf.putFloat(nanF);
  buf.putDouble(-0.0);
  buf.putDouble(std::numeric_limits<double>::denorm_min());
  buf.putDouble(nanD);
  buf.putString(text);
  buf.putString("");
  buf.putStringData(text);
  buf.putByteBuffer(blob);
  buf.putByteBuffer({});
  // Stops the test if the sum and the writes disagree, as the reads below rely on both.
  ASSERT_EQ(buf.getCurPos(), static_cast<std::int32_t>(buf.getBuf().size()));

  // Reading and writing share one cursor, so it has to go back to the start first. The reads must
  // then follow the order of the writes, since nothing in the buffer marks the types.
  buf.resetPosition();
  EXPECT_EQ(buf.getByte(), 0);
  EXPECT_EQ(buf.getByte(), 255);
  EXPECT_EQ(buf.getShort(), INT16_MIN);
  EXPECT_EQ(buf.getShort(), INT16_MAX);
  EXPECT_EQ(buf.getInt(), INT32_MIN);
  EXPECT_EQ(buf.getInt(), INT32_MAX);
  EXPECT_EQ(buf.getLong(), INT64_MIN);
  EXPECT_EQ(buf.getLong(), INT64_MAX);
  EXPECT_EQ(buf.getFloat(), -1.5f);
  EXPECT_EQ(buf.getFloat(), std::numeric_limits<float>::infinity());
  // A NaN is not equal to itself, so only its bits can be compared.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(buf.getFloat()), 0x7FC01234u);
  const double negZero = buf.getDouble();
  // -0.0 == 0.0 holds, so the sign needs a check of its own.
  EXPECT_TRUE(negZero == 0.0 && std::signbit(negZero));
  EXPECT_EQ(buf.getDouble(), std::numeric_limits<double>::denorm_min());
  EXPECT_EQ(std::bit_cast<std::uint64_t>(buf.getDouble()), 0x7FF8000000ABCDEFULL);
  EXPECT_EQ(buf.getString(), text);
  EXPECT_EQ(buf.getString(), std::nullopt);  // empty goes out as length 0 and comes back as no string
  // putStringData writes no length, so the reader must be told the number of bytes, here 18.
  EXPECT_EQ(buf.getStringData(static_cast<std::int32_t>(text.size())), text);
  EXPECT_EQ(buf.getByteBuffer(), blob);
  EXPECT_EQ(buf.getByteBuffer(), Bytes{});
  EXPECT_EQ(buf.getCurPos(), static_cast<std::int32_t>(buf.getBuf().size()));
}

TEST(ALProtocolBuf, ZipIntegersRoundTripAndAgreeWithTheirSizes) {
  // Values on both sides of each point where the encoded size changes, such as 254 and 255 or
  // 32766 and 32767, and the ends of the type.
  const std::int32_t ints[] = {
      INT32_MIN, INT32_MIN + 1, -32769, -32768, -32767, -32766, -256,          -1,       0, 1, 2, 253, 254,
      255,       256,           32765,  32766,  32767,  32768,  INT32_MAX - 1, INT32_MAX};
  for (std::int32_t v : ints) {
    SCOPED_TRACE(v);
    // A size that is too small makes the write throw, and one that is too large fails the cursor
    // check below.
    ALProtocolBuf buf = ALProtocolBuf::allocate(ALProtocolCommon::GetIntZipSize(v));
    ALProtocolCommon::ZipPutIntIntoBuf(buf, v);
    EXPECT_EQ(buf.getCurPos(), ALProtocolCommon::GetIntZipSize(v));
    buf.resetPosition();
    EXPECT_EQ(ALProtocolCommon::ZipGetIntFromBuf(buf), v);
  }
  // The same for longs, with the step from four to eight payload bytes between 2147483646 and
  // 2147483647, and between -2147483647 and -2147483648.
  const std::int64_t longs[] = {
      INT64_MIN, INT64_MIN + 1, -2147483649LL, -2147483648LL, -2147483647LL, -32768,       -32767,       -1,       0, 1,
      254,       255,           32766,         32767,         2147483646LL,  2147483647LL, 2147483648LL, INT64_MAX};
  for (std::int64_t v : longs) {
    SCOPED_TRACE(v);
    ALProtocolBuf buf = ALProtocolBuf::allocate(ALProtocolCommon::GetLongZipSize(v));
    ALProtocolCommon::ZipPutLongIntoBuf(buf, v);
    EXPECT_EQ(buf.getCurPos(), ALProtocolCommon::GetLongZipSize(v));
    buf.resetPosition();
    EXPECT_EQ(ALProtocolCommon::ZipGetLongFromBuf(buf), v);
  }
}

// The reader picks the payload width from the tag and does not ask whether the writer would have
// chosen it: 01 FF reads as 255, although the int writer gives 255 two bytes. An unknown tag falls
// back to the full width of the reader, so the cursor ends at 1 + 4 for an int and 1 + 8 for a
// long.
TEST(ALProtocolBuf, ZipReadersDispatchOnTheTagAlone) {
  struct Case {
    const char* bytes;
    bool asLong;
    std::int64_t value;
    // Shows how many bytes were used. After 08 the int reader stops at 5 and leaves the last four
    // bytes unread, so whatever follows would be read out of step.
    std::int32_t endPos;
  } cases[] = {
      {"01 FE", false, 254, 2},  // tag 1 is unsigned
      {"01 FF", true, 255, 2},
      {"02 FF FE", false, -2, 3},
      {"08 00 00 00 05 77 77 77 77", false, 5, 5},  // a zip int reads only an int after tag 8
      {"03 00 00 00 07", false, 7, 5},              // unknown tag: int
      {"07 00 00 00 00 00 00 00 09", true, 9, 9},   // unknown tag: long
      {"04 FF FF FF FF", true, -1, 5},
      {"", false, 0, 0},  // nothing left: 0 for tag and payload
      {"01", false, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    ALProtocolBuf buf(FromHex(c.bytes));
    // The int result is widened with its sign, so -2 stays -2.
    const std::int64_t v =
        c.asLong ? ALProtocolCommon::ZipGetLongFromBuf(buf) : ALProtocolCommon::ZipGetIntFromBuf(buf);
    EXPECT_EQ(v, c.value);
    EXPECT_EQ(buf.getCurPos(), c.endPos);
  }
}

// Running out of data is not an error for the fixed-width readers, so a 0 alone does not tell a
// real zero from a missing value; the cursor does, because it has not moved.
TEST(ALProtocolBuf, FixedReadersAtTheEndYieldZeroAndKeepTheCursor) {
  const std::function<std::int64_t(ALProtocolBuf&)> readers[] = {
      [](ALProtocolBuf& b) { return b.getShort(); },
      [](ALProtocolBuf& b) { return b.getInt(); },
      [](ALProtocolBuf& b) { return static_cast<std::int64_t>(b.getFloat()); },
      [](ALProtocolBuf& b) { return b.getLong(); },
      [](ALProtocolBuf& b) { return static_cast<std::int64_t>(b.getDouble()); },
  };
  for (const auto& read : readers) {
    // One byte short of every width: the value does not fit, so nothing is consumed and
    // the trailing bytes are still there for a narrower read.
    ALProtocolBuf buf(FromHex("11 22 33 44 55 66 77"));
    // Seven bytes with the cursor at 6 leave just one, too few even for a short.
    buf.setPosition(6);
    EXPECT_EQ(read(buf), 0);
    EXPECT_EQ(buf.getCurPos(), 6);
    EXPECT_EQ(buf.getByte(), 0x77);
    // getByte follows the same rule: with nothing left it gives 0 and stays at 7.
    EXPECT_EQ(buf.getByte(), 0);
    EXPECT_EQ(buf.getCurPos(), 7);
  }
  // setPosition accepts a place beyond the end. Reads there act as at the end: the length of a
  // string or block reads as 0, which gives no string or an empty block, and the cursor stays at
  // 100.
  ALProtocolBuf far(FromHex("01 02"));
  far.setPosition(100);
  EXPECT_EQ(far.getInt(), 0);
  EXPECT_EQ(far.getString(), std::nullopt);
  EXPECT_EQ(far.getByteBuffer(), Bytes{});
  EXPECT_EQ(far.getStringData(0), "");
  EXPECT_EQ(far.getCurPos(), 100);
}

TEST(ALProtocolBuf, NonPositiveLengthsGiveEmptyResultsAfterTheLengthField) {
  // FF FE is a length of -2. The two length bytes are consumed, and the text after them is left
  // for the next read.
  ALProtocolBuf negString(FromHex("FF FE 61 62"));
  EXPECT_EQ(negString.getString(), std::nullopt);
  EXPECT_EQ(negString.getCurPos(), 2);

  ALProtocolBuf negBlock(FromHex("FF FF FF FF 61"));
  EXPECT_EQ(negBlock.getByteBuffer(), Bytes{});
  EXPECT_EQ(negBlock.getCurPos(), 4);

  // Here the length comes from the caller and not from the buffer, so the cursor does not move at
  // all.
  ALProtocolBuf data(FromHex("61 62"));
  EXPECT_EQ(data.getStringData(0), "");
  EXPECT_EQ(data.getStringData(-3), "");
  EXPECT_EQ(data.getCurPos(), 0);
}

// Unlike a fixed-width value that does not fit, a length that is too large throws. The length
// field stays consumed and the body does not, so a caller who wants to try again must save the
// position beforehand. In the huge case, index 4 plus length 2147483647 would overflow 32 bits, so
// the check must not be a plain int sum.
TEST(ALProtocolBuf, LengthsPromisingMoreThanRemainsThrowAfterTheLengthField) {
  struct Case {
    const char* name;
    const char* bytes;
    std::function<void(ALProtocolBuf&)> read;
    std::int32_t posAfter;
  } cases[] = {
      {"string", "00 05 61 62", [](ALProtocolBuf& b) { b.getString(); }, 2},
      {"string at max length", "7F FF 61", [](ALProtocolBuf& b) { b.getString(); }, 2},
      {"byte buffer", "00 00 00 09 01", [](ALProtocolBuf& b) { b.getByteBuffer(); }, 4},
      {"huge byte buffer", "7F FF FF FF 01", [](ALProtocolBuf& b) { b.getByteBuffer(); }, 4},
      {"string data", "61 62 63", [](ALProtocolBuf& b) { b.getStringData(4); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ALProtocolBuf buf(FromHex(c.bytes));
    EXPECT_THROW(c.read(buf), ALProtocolError);
    EXPECT_EQ(buf.getCurPos(), c.posAfter);
  }
  // The message gives the index after the length field, 4, and the bytes left from there, 5 - 4 =
  // 1. The wording is compared exactly, so a change to it must be made here too.
  ALProtocolBuf buf(FromHex("00 00 00 09 01"));
  try {
    buf.getByteBuffer();
    FAIL();
  } catch (const ALProtocolError& e) {
    EXPECT_STREQ(e.what(),
                 "ALProtocolBuf.getByteBuffer: length 9 at index 4 promises more than the 1 bytes that remain");
  }
}

// A write with several parts must check its full size before the first byte goes out. The string
// "abc" needs 2 + 3 bytes: its length field would fit the four-byte buffer, but must not be left
// there without its text. The same holds for the tag of a zip integer.
TEST(ALProtocolBuf, WritesThatDoNotFitThrowAndChangeNothing) {
  // One byte more than 32767, the largest length a signed short can hold.
  const std::string longText(32768, 'x');
  struct Case {
    const char* name;
    std::int32_t pos;
    std::function<void(ALProtocolBuf&)> put;
  } cases[] = {
      {"byte at end", 4, [](ALProtocolBuf& b) { b.putByte(1); }},
      {"short", 3, [](ALProtocolBuf& b) { b.putShort(1); }},
      {"int", 1, [](ALProtocolBuf& b) { b.putInt(1); }},
      {"long", 0, [](ALProtocolBuf& b) { b.putLong(1); }},
      {"float", 2, [](ALProtocolBuf& b) { b.putFloat(1); }},
      {"double", 0, [](ALProtocolBuf& b) { b.putDouble(1); }},
      {"string body", 0, [](ALProtocolBuf& b) { b.putString("abc"); }},
      {"string data", 2, [](ALProtocolBuf& b) { b.putStringData("abc"); }},
      {"byte buffer body", 0, [](ALProtocolBuf& b) { b.putByteBuffer(FromHex("01")); }},
      {"copied bytes", 3, [](ALProtocolBuf& b) { b.cpyByteBuffer(FromHex("01 02")); }},
      {"zip int payload", 2, [](ALProtocolBuf& b) { ALProtocolCommon::ZipPutIntIntoBuf(b, 70000); }},
      {"zip long payload", 0, [](ALProtocolBuf& b) { ALProtocolCommon::ZipPutLongIntoBuf(b, INT64_MAX); }},
      {"negative cursor", -1, [](ALProtocolBuf& b) { b.putByte(1); }},
      {"past the end", 9, [](ALProtocolBuf& b) { b.putByte(1); }},
      {"string too long for its length field", 0, [&](ALProtocolBuf& b) { b.putString(longText); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No byte is zero and all four differ, so a partial write would show up in the comparison
    // below.
    ALProtocolBuf buf(FromHex("A1 A2 A3 A4"));
    buf.setPosition(c.pos);
    EXPECT_THROW(c.put(buf), ALProtocolError);
    // Positions -1 and 9 must also survive as they were set; the failed write does not pull them
    // back into range.
    EXPECT_EQ(buf.getCurPos(), c.pos);
    EXPECT_EQ(ToHex(buf.getBuf()), "A1 A2 A3 A4");
  }
  // Four bytes from position 1 would end at 5, past the size of 2. The message must name all three
  // numbers.
  ALProtocolBuf small = ALProtocolBuf::allocate(2);
  small.setPosition(1);
  try {
    small.putInt(7);
    FAIL();
  } catch (const ALProtocolError& e) {
    EXPECT_STREQ(e.what(), "ALProtocolBuf.putInt: writing 4 bytes at position 1 passes the end of the 2-byte buffer");
  }
}

TEST(ALProtocolBuf, LongestStringFits) {
  // The longest text whose length fits the field, 7F FF; with the field the buffer takes 32769
  // bytes.
  const std::string text(32767, 'y');
  ALProtocolBuf buf = ALProtocolBuf::allocate(ALProtocolCommon::GetStringBufSize(text));
  buf.putString(text);
  buf.resetPosition();
  EXPECT_EQ(buf.getString(), text);
}

TEST(ALProtocolBuf, MisuseThrowsInsteadOfReadingStrayMemory) {
  ALProtocolBuf buf(FromHex("01 02 03 04"));
  // setPosition takes the negative value without complaint, and the error comes with the first
  // access. This differs from a cursor beyond the end, where reads quietly give 0.
  buf.setPosition(-2);
  EXPECT_THROW(buf.getByte(), ALProtocolError);
  EXPECT_THROW(buf.getInt(), ALProtocolError);
  EXPECT_THROW(buf.getString(), ALProtocolError);
  EXPECT_THROW(buf.getStringData(1), ALProtocolError);
  EXPECT_THROW(buf.getByteBuffer(), ALProtocolError);

  // dispose drops the bytes and also sets the cursor back from -2 to 0, so the throws below come
  // from the disposed state and not from the position.
  buf.dispose();
  EXPECT_TRUE(buf.isDiscarded());
  EXPECT_TRUE(buf.getBuf().empty());
  EXPECT_EQ(buf.getCurPos(), 0);
  EXPECT_THROW(buf.getByte(), ALProtocolError);
  EXPECT_THROW(buf.getLong(), ALProtocolError);
  EXPECT_THROW(buf.putByte(1), ALProtocolError);
  EXPECT_THROW(ALProtocolCommon::ZipGetIntFromBuf(buf), ALProtocolError);
  EXPECT_THROW(ALProtocolBuf::allocate(-1), ALProtocolError);

  // A buffer that was moved from must throw, where a live buffer with no bytes left would give 0.
  ALProtocolBuf moved(FromHex("01"));
  ALProtocolBuf target = std::move(moved);
  EXPECT_EQ(target.getByte(), 1);
  EXPECT_THROW(moved.getByte(), ALProtocolError);  // NOLINT(bugprone-use-after-move)
}

TEST(ALProtocolBuf, WrapsItsArrayByReference) {
  ALProtocolBuf fresh = ALProtocolBuf::allocate(3);
  EXPECT_EQ(ToHex(fresh.getBuf()), "00 00 00");
  // An empty buffer is still a live one; size 0 must not be taken for the discarded state.
  EXPECT_FALSE(ALProtocolBuf::allocate(0).isDiscarded());

  Bytes bytes = FromHex("01 02 03 04");
  // The same address after the move shows that the buffer took over the vector's storage and did
  // not copy it.
  const std::uint8_t* where = bytes.data();
  ALProtocolBuf wrapped(std::move(bytes));
  EXPECT_EQ(wrapped.getBuf().data(), where);

  // A copy shares the bytes but keeps its own cursor.
  ALProtocolBuf other = wrapped;
  other.putShort(-1);
  EXPECT_EQ(ToHex(wrapped.getBuf()), "FF FF 03 04");
  EXPECT_EQ(wrapped.getCurPos(), 0);
  EXPECT_EQ(other.getCurPos(), 2);
  // Discarding one holder must not take the bytes away from the other that shares them.
  wrapped.discard();
  EXPECT_EQ(ToHex(other.getBuf()), "FF FF 03 04");

  const Bytes source = FromHex("09 08");
  // copyOf is the way to get a separate array: the write below must leave the source as it was.
  ALProtocolBuf copy = ALProtocolBuf::copyOf(source);
  copy.putByte(0);
  EXPECT_EQ(ToHex(source), "09 08");
}

// Faults become U+FFFD, the bytes EF BF BD. A sequence that starts correctly but is cut off counts
// once, as F0 9F 98 does. Where the second byte cannot follow the first, as in ED A0 or F4 90,
// each byte is a fault of its own, so three bytes give three marks.
TEST(ALProtocolBuf, TextIsAlwaysWellFormedUtf8) {
  struct Case {
    const char* name;
    // Some literals are split because a hex escape takes in all hex digits after it: a b right
    // after \x80 would become part of the number.
    std::string in;
    std::string out;
  } cases[] = {
      {"valid multibyte kept", "\xC3\xA9\xE4\xB8\x96\xF0\x9F\x98\x80", "\xC3\xA9\xE4\xB8\x96\xF0\x9F\x98\x80"},
      {"stray continuation",
       "a\x80"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"cut-off lead", "\xC3", "\xEF\xBF\xBD"},
      {"cut-off 4-byte sequence is one fault",
       "\xF0\x9F\x98"
       "z",
       "\xEF\xBF\xBD"
       "z"},
      {"encoded surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"overlong", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The size must be that of the repaired text. For a, 80, b that is 2 + 5 bytes, although only
    // three bytes go in.
    ALProtocolBuf out = ALProtocolBuf::allocate(ALProtocolCommon::GetStringBufSize(c.in));
    out.putString(c.in);
    EXPECT_EQ(out.getCurPos(), static_cast<std::int32_t>(2 + c.out.size()));
    out.resetPosition();
    EXPECT_EQ(out.getString(), c.out);

    // Puts the unrepaired bytes straight into a buffer, so the reader has to do the repair without
    // help from putString.
    const Bytes raw(c.in.begin(), c.in.end());
    ALProtocolBuf in(raw);
    EXPECT_EQ(in.getStringData(static_cast<std::int32_t>(raw.size())), c.out);
  }
}

TEST(ALProtocolBuf, ReverseFlipsInPlace) {
  Bytes bytes = FromHex("01 02 03");
  ALProtocolBuf::__reverse(bytes);
  EXPECT_EQ(ToHex(bytes), "03 02 01");
  Bytes one = FromHex("07");
  ALProtocolBuf::__reverse(one);
  EXPECT_EQ(ToHex(one), "07");
  // An empty array must pass without an access; there is no result to compare.
  ALProtocolBuf::__reverse({});
}

}  // namespace
}  // namespace ALBasicProtocolPack
