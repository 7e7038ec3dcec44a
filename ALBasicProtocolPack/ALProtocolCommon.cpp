/*
 * Checks and repairs UTF-8 text, reads length-prefixed fields and encodes integers in a tagged
 * form of 2, 3, 5 or 9 bytes. Text read from a message passes through decodeAt and sanitizeUtf8,
 * while ALProtocolBuf's writers use the size and write halves of the same repair, so both
 * directions agree. The zip functions move the cursor of an ALProtocolBuf; the other readers work
 * on a span and an index that the caller holds.
 */
#include "ALBasicProtocolPack/ALProtocolCommon.h"

#include <fmt/format.h>

#include "ALBasicProtocolPack/ALProtocolBuf.h"

namespace ALBasicProtocolPack {

namespace detail {

void throwNegativeIndex(const char* op, std::int64_t idx) {
  throw ALProtocolError(fmt::format("{}: negative index {}", op, idx));
}

void throwShortData(const char* op, std::int64_t length, std::int64_t idx, std::size_t size) {
  // Negative when the index was set beyond the end: index 50 in 10 bytes gives -40, which the
  // message shows as 0.
  const std::int64_t left = static_cast<std::int64_t>(size) - idx;
  throw ALProtocolError(fmt::format("{}: length {} at index {} promises more than the {} bytes that remain", op, length,
                                    idx, left < 0 ? 0 : left));
}

// The result is a view into buf, so it is valid only as long as those bytes are. If the length
// field itself does not fit, n reads as 0 and idx stays put.
std::span<const std::uint8_t> readByteBlock(std::span<const std::uint8_t> buf, std::int32_t& idx, const char* op) {
  const std::int32_t n = detail::readBE<std::int32_t, std::uint32_t>(buf, idx, op);
  if (n <= 0) return {};
  // Compared by subtraction in 64 bits, because idx + n could overflow an int32 when n is near
  // 2147483647.
  if (n > static_cast<std::int64_t>(buf.size()) - idx) throwShortData(op, n, idx, buf.size());
  const std::span<const std::uint8_t> block = buf.subspan(static_cast<std::size_t>(idx), static_cast<std::size_t>(n));
  idx += n;
  return block;
}

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// Length of the well-formed sequence starting at s[i], or 0 with `bad` set to the length of
// its maximal ill-formed subpart (at least 1).
std::size_t sequenceAt(std::string_view s, std::size_t i, std::size_t& bad) noexcept {
  const auto b = static_cast<std::uint8_t>(s[i]);
  if (b < 0x80) return 1;
  std::size_t need;
  // lo and hi narrow the second byte only; later bytes may be anything from 80 to BF.
  std::uint8_t lo = 0x80, hi = 0xBF;
  // C0 and C1 could only begin overlong forms, so they fall to the last branch with stray
  // continuation bytes and F5 upwards.
  if (b >= 0xC2 && b <= 0xDF) {
    need = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 2;
    // E0 followed by less than A0 would be an overlong form of a code point below U+0800; F0
    // followed by less than 90 is the same for U+10000.
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;  // no encoded surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 3;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    bad = 1;
    return 0;
  }
  std::size_t j = i + 1;
  for (std::size_t k = 0; k < need; ++k, ++j) {
    // The bounds test comes first, so text that ends inside a sequence counts as ill-formed and is
    // not read past.
    const bool inRange = j < s.size() && static_cast<std::uint8_t>(s[j]) >= (k == 0 ? lo : 0x80) &&
                         static_cast<std::uint8_t>(s[j]) <= (k == 0 ? hi : 0xBF);
    if (!inRange) {
      // The offending byte is not counted and gets its own turn as a start. In E2 82 41 the 41
      // fails, bad is 2, and the result is one U+FFFD followed by "A".
      bad = j - i;
      return 0;
    }
  }
  return need + 1;
}

bool allAscii(std::string_view s) noexcept {
  std::size_t i = 0;
  // Tests the top bit of eight bytes at once. memcpy allows any alignment, and the mask is the
  // same in either byte order.
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    if (w & 0x8080808080808080ULL) return false;
  }
  for (; i < s.size(); ++i)
    if (static_cast<std::uint8_t>(s[i]) & 0x80) return false;
  return true;
}

// Feeds the repaired text to sink piece by piece, so measuring, appending and writing cannot
// disagree. Since bad is at least 1, each round advances.
template <typename Sink>
void forEachSanitized(std::string_view s, Sink&& sink) {
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t bad = 0;
    const std::size_t len = sequenceAt(s, i, bad);
    if (len) {
      sink(s.substr(i, len));
      i += len;
    } else {
      // The length is explicit because the array also holds a terminating zero.
      sink(std::string_view(kReplacement, 3));
      i += bad;
    }
  }
}

}  // namespace

bool isValidUtf8(std::string_view s) noexcept {
  if (allAscii(s)) return true;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t bad = 0;
    const std::size_t len = sequenceAt(s, i, bad);
    if (!len) return false;
    i += len;
  }
  return true;
}

std::size_t sanitizedUtf8Size(std::string_view s) noexcept {
  if (isValidUtf8(s)) return s.size();
  std::size_t n = 0;
  forEachSanitized(s, [&](std::string_view piece) { n += piece.size(); });
  return n;
}

std::string sanitizeUtf8(std::string_view s) {
  if (isValidUtf8(s)) return std::string(s);
  std::string out;
  // Only a starting guess: 8 spare bytes cover four single bad bytes, each growing from 1 to 3;
  // append enlarges it beyond that.
  out.reserve(s.size() + 8);
  forEachSanitized(s, [&](std::string_view piece) { out.append(piece); });
  return out;
}

void writeSanitizedUtf8(std::string_view s, std::uint8_t* out) noexcept {
  if (isValidUtf8(s)) {
    if (!s.empty()) std::memcpy(out, s.data(), s.size());
    return;
  }
  // No bounds are checked here: out must have been sized by sanitizedUtf8Size for the same text.
  forEachSanitized(s, [&](std::string_view piece) {
    std::memcpy(out, piece.data(), piece.size());
    out += piece.size();
  });
}

}  // namespace detail

namespace {

std::string decodeAt(std::span<const std::uint8_t> buf, std::int32_t idx, std::int32_t n) {
  return detail::sanitizeUtf8(
      std::string_view(reinterpret_cast<const char*>(buf.data()) + idx, static_cast<std::size_t>(n)));
}

}  // namespace

std::optional<std::string> ALProtocolCommon::getString(Bytes _buf, std::int32_t& _idx) {
  const std::int16_t n = getShort(_buf, _idx);
  if (n <= 0) return std::nullopt;
  if (n > static_cast<std::int64_t>(_buf.size()) - _idx)
    detail::throwShortData("ALProtocolCommon.getString", n, _idx, _buf.size());
  std::string text = decodeAt(_buf, _idx, n);
  // Advances by the bytes in the message, not by the size of the text, which repair may have
  // lengthened.
  _idx += n;
  return text;
}

std::string ALProtocolCommon::getString(Bytes _buf, std::int32_t length, std::int32_t& _idx) {
  // Returns before the index is looked at, so a negative index raises no error here.
  if (length <= 0) return {};
  if (_idx < 0) detail::throwNegativeIndex("ALProtocolCommon.getString", _idx);
  if (length > static_cast<std::int64_t>(_buf.size()) - _idx)
    detail::throwShortData("ALProtocolCommon.getString", length, _idx, _buf.size());
  std::string text = decodeAt(_buf, _idx, length);
  _idx += length;
  return text;
}

namespace {

// Tag and payload of a zip integer whose encoded size has already been chosen.
void putZip(std::uint8_t* p, std::int64_t num, std::int32_t size) {
  // The tag byte is the payload width: 200 becomes 01 C8, -5 becomes 02 FF FB, and 0, outside the
  // one-byte range of 1 to 254, becomes 02 00 00.
  switch (size) {
    case 2:
      p[0] = 1;
      p[1] = static_cast<std::uint8_t>(num);
      break;
    case 3:
      p[0] = 2;
      detail::storeBE(p + 1, static_cast<std::uint16_t>(num));
      break;
    case 5:
      p[0] = 4;
      detail::storeBE(p + 1, static_cast<std::uint32_t>(num));
      break;
    default:
      p[0] = 8;
      detail::storeBE(p + 1, static_cast<std::uint64_t>(num));
      break;
  }
}

}  // namespace

void ALProtocolCommon::ZipPutIntIntoBuf(ALProtocolBuf& _buff, std::int32_t _num) {
  const std::int32_t size = GetIntZipSize(_num);
  // Tag and payload are reserved together, so a full buffer is not left with a lone tag. An int
  // takes at most 5 bytes; 32767 is already one of those, as 04 00 00 7F FF.
  putZip(_buff.writable(size, "ALProtocolCommon.ZipPutIntIntoBuf"), _num, size);
}

void ALProtocolCommon::ZipPutLongIntoBuf(ALProtocolBuf& _buff, std::int64_t _num) {
  const std::int32_t size = GetLongZipSize(_num);
  putZip(_buff.writable(size, "ALProtocolCommon.ZipPutLongIntoBuf"), _num, size);
}

std::int32_t ALProtocolCommon::ZipGetIntFromBuf(ALProtocolBuf& _buff) {
  switch (_buff.getByte()) {
    case 2: return _buff.getShort();
    case 1: return _buff.getByte();
    // Covers tag 4 and also the 0 that getByte gives at the end of the data, where getInt then
    // yields 0 too.
    default: return _buff.getInt();
  }
}

std::int64_t ALProtocolCommon::ZipGetLongFromBuf(ALProtocolBuf& _buff) {
  switch (_buff.getByte()) {
    // getByte is unsigned, so 200 comes back as 200; the wider cases are signed and extend to 64
    // bits.
    case 1: return _buff.getByte();
    case 2: return _buff.getShort();
    case 4: return _buff.getInt();
    default: return _buff.getLong();
  }
}

}  // namespace ALBasicProtocolPack
