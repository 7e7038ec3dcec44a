// Drives an ALProtocolBuf over fuzz bytes with a script of operations taken from the input:
// byte 0 = how many operation bytes follow, then the operations, then the message bytes.
// Besides "no crash, no stray read", each value read must survive a write and read back.
#include <cstring>

#include "ALBasicProtocolPack/ALProtocolBuf.h"
#include "fuzz/ALBasicProtocolPack/FuzzCheck.h"

using namespace ALBasicProtocolPack;

namespace {

// Writes a value into a buffer of exactly its encoded size, rewinds and reads it back. The cursor
// must land on size, so a write that is too short or too long fails even if the value survives.
// The bytes are compared rather than the values, because a NaN read from the input never equals
// itself and -0.0 equals 0.0.
template <typename T, typename Put, typename Get>
void roundTrip(T value, std::int32_t size, Put put, Get get) {
  ALProtocolBuf out = ALProtocolBuf::allocate(size);
  put(out, value);
  check(out.getCurPos() == size);
  out.resetPosition();
  const T back = get(out);
  check(std::memcmp(&back, &value, sizeof(T)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // Capped by what is left of the input: with 10 bytes and a first byte of 200, nOps is 9 and the
  // message is empty; with a first byte of 3, three operations run over a 6-byte message.
  const std::size_t nOps = std::min<std::size_t>(data[0], size - 1);
  const std::uint8_t* ops = data + 1;
  ALProtocolBuf buf = ALProtocolBuf::copyOf({data + 1 + nOps, size - 1 - nOps});
  // Stays valid for the whole run, since the loop only reads from buf or moves its cursor.
  const auto len = static_cast<std::int32_t>(buf.getBuf().size());

  for (std::size_t i = 0; i < nOps; ++i) {
    const std::uint8_t op = ops[i];
    const std::int32_t before = buf.getCurPos();
    // Case 11 can leave the cursor outside the message, so the reads below also start from such
    // places.
    const bool inside = before >= 0 && before <= len;
    // An error ends only this operation; the next one goes on from wherever the cursor was left.
    try {
      // The remainder picks the operation and the quotient serves some of them as an argument: op
      // 63 gives case 7 with 63 / 14 = 4, so getStringData is asked for 4 - 2 = 2.
      switch (op % 14) {
        case 0: {
          const std::uint8_t v = buf.getByte();
          // A byte read moves the cursor by one before the end, and leaves it in place at or past
          // the end.
          check(buf.getCurPos() == before + (before < len ? 1 : 0));
          roundTrip(
              v, 1, [](ALProtocolBuf& b, std::uint8_t x) { b.putByte(x); },
              [](ALProtocolBuf& b) { return b.getByte(); });
          break;
        }
        case 1: {
          const std::int16_t v = buf.getShort();
          // A read wider than a byte takes its whole width or nothing; a cursor moved by one would
          // mean half a value was consumed. The int and long cases hold to the same rule.
          check(buf.getCurPos() == before || buf.getCurPos() == before + 2);
          roundTrip(
              v, 2, [](ALProtocolBuf& b, std::int16_t x) { b.putShort(x); },
              [](ALProtocolBuf& b) { return b.getShort(); });
          break;
        }
        case 2: {
          const std::int32_t v = buf.getInt();
          check(buf.getCurPos() == before || buf.getCurPos() == before + 4);
          roundTrip(
              v, 4, [](ALProtocolBuf& b, std::int32_t x) { b.putInt(x); }, [](ALProtocolBuf& b) { return b.getInt(); });
          break;
        }
        case 3: {
          const float v = buf.getFloat();
          roundTrip(
              v, 4, [](ALProtocolBuf& b, float x) { b.putFloat(x); }, [](ALProtocolBuf& b) { return b.getFloat(); });
          break;
        }
        case 4: {
          const std::int64_t v = buf.getLong();
          check(buf.getCurPos() == before || buf.getCurPos() == before + 8);
          roundTrip(
              v, 8, [](ALProtocolBuf& b, std::int64_t x) { b.putLong(x); },
              [](ALProtocolBuf& b) { return b.getLong(); });
          break;
        }
        case 5: {
          const double v = buf.getDouble();
          roundTrip(
              v, 8, [](ALProtocolBuf& b, double x) { b.putDouble(x); }, [](ALProtocolBuf& b) { return b.getDouble(); });
          break;
        }
        case 6: {
          const std::optional<std::string> s = buf.getString();
          // An absent string has nothing to write back.
          if (!s) break;
          // Decoded text has to be valid UTF-8 whatever the input bytes were, and this is what
          // lets the rewritten string compare equal below.
          check(detail::isValidUtf8(*s));
          ALProtocolBuf out = ALProtocolBuf::allocate(ALProtocolCommon::GetStringBufSize(*s));
          out.putString(*s);
          out.resetPosition();
          check(out.getString() == s);
          break;
        }
        case 7: {
          // The requested length runs from -2 to 15, so negative, zero and overlong requests all
          // occur.
          const std::string s = buf.getStringData(op / 14 - 2);
          check(detail::isValidUtf8(s));
          check(static_cast<std::size_t>(ALProtocolCommon::GetStringDataBufSize(s)) == s.size());
          break;
        }
        case 8: {
          const std::vector<std::uint8_t> block = buf.getByteBuffer();
          // From outside the message the read must give an empty block and leave the cursor alone.
          if (!inside) check(block.empty() && buf.getCurPos() == before);
          // A length field may claim any size, but the block returned can't be larger than the
          // message it came from.
          check(static_cast<std::int64_t>(block.size()) <= len);
          // The extra 4 bytes hold the length field in front of the block.
          ALProtocolBuf out = ALProtocolBuf::allocate(4 + static_cast<std::int32_t>(block.size()));
          out.putByteBuffer(block);
          out.resetPosition();
          check(out.getByteBuffer() == block);
          break;
        }
        case 9: {
          const std::int32_t v = ALProtocolCommon::ZipGetIntFromBuf(buf);
          ALProtocolBuf out = ALProtocolBuf::allocate(ALProtocolCommon::GetIntZipSize(v));
          ALProtocolCommon::ZipPutIntIntoBuf(out, v);
          // The size is computed separately from the writing, so a full buffer shows that both
          // agree on the encoded length of v.
          check(out.getCurPos() == static_cast<std::int32_t>(out.getBuf().size()));
          out.resetPosition();
          check(ALProtocolCommon::ZipGetIntFromBuf(out) == v);
          break;
        }
        case 10: {
          const std::int64_t v = ALProtocolCommon::ZipGetLongFromBuf(buf);
          ALProtocolBuf out = ALProtocolBuf::allocate(ALProtocolCommon::GetLongZipSize(v));
          ALProtocolCommon::ZipPutLongIntoBuf(out, v);
          check(out.getCurPos() == static_cast<std::int32_t>(out.getBuf().size()));
          out.resetPosition();
          check(ALProtocolCommon::ZipGetLongFromBuf(out) == v);
          break;
        }
        case 11:
          // Anywhere, including before the start and past the end.
          buf.setPosition(static_cast<std::int32_t>(op / 14) - 4 + (op & 1 ? len : 0));
          break;
        case 12: {
          // Writes go into a copy, so the bytes still being read stay as the input gave them.
          ALProtocolBuf scratch = ALProtocolBuf::copyOf(buf.getBuf());
          // The write starts at the current cursor, so it may have too little room or begin
          // outside the buffer.
          scratch.setPosition(before);
          const std::vector<std::uint8_t> saved(scratch.getBuf().begin(), scratch.getBuf().end());
          try {
            // Bits of op choose the write: 26 puts a long, 40 the string, 68 the compressed int.
            // The string ends in a lone lead byte, so ill-formed UTF-8 goes through the writer
            // too.
            if (op & 0x10)
              scratch.putLong(-1);
            else if (op & 0x20)
              scratch.putString("\xC3\xA9t\xE9");
            else
              ALProtocolCommon::ZipPutIntIntoBuf(scratch, static_cast<std::int32_t>(before) * 977);
          } catch (const ALProtocolError&) {
            // A write that throws must be all or nothing: the cursor has not moved and no byte
            // differs from the copy saved before it.
            check(scratch.getCurPos() == before);
            check(std::equal(saved.begin(), saved.end(), scratch.getBuf().begin()));
          }
          break;
        }
        case 13: buf.resetPosition(); break;
      }
    } catch (const ALProtocolError&) {
      // A length that promises too much leaves the cursor after its length field at most.
      check(buf.getCurPos() - before <= 4);
    }
  }
  return 0;
}
