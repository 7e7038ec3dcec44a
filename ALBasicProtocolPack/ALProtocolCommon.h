#pragma once
// Readers of big-endian primitives at a caller-held index, encoded sizes, and the
// variable-width ("zip") integers. Every server message is written and read with these.
//
// Readers never touch memory outside the array: a fixed-width value that does not fit
// before the end reads as 0 and leaves the index where it was, so a script reading an
// older, shorter message gets zeros for the fields it lacks. A length prefix that promises
// more bytes than remain is a broken message and throws ALProtocolError, with the index left
// just after the length field. A negative index is a caller bug and throws as well.
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ALBasicProtocolPack {

class ALProtocolBuf;

// Every codec fault (short data behind a length prefix, a write past the end, a discarded
// buffer, damaged batch data). The Lua layer turns it into a catchable script error.
class ALProtocolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace detail {

template <typename U>
inline U loadBE(const std::uint8_t* p) noexcept {
  U v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::little) {
    if constexpr (sizeof(U) == 2) v = static_cast<U>(__builtin_bswap16(v));
    if constexpr (sizeof(U) == 4) v = __builtin_bswap32(v);
    if constexpr (sizeof(U) == 8) v = __builtin_bswap64(v);
  }
  return v;
}

template <typename U>
inline void storeBE(std::uint8_t* p, U v) noexcept {
  if constexpr (std::endian::native == std::endian::little) {
    if constexpr (sizeof(U) == 2) v = static_cast<U>(__builtin_bswap16(v));
    if constexpr (sizeof(U) == 4) v = __builtin_bswap32(v);
    if constexpr (sizeof(U) == 8) v = __builtin_bswap64(v);
  }
  std::memcpy(p, &v, sizeof v);
}

[[noreturn]] void throwNegativeIndex(const char* op, std::int64_t idx);
[[noreturn]] void throwShortData(const char* op, std::int64_t length, std::int64_t idx, std::size_t size);

// The bytes of width W at idx, or nullptr when they do not all lie before the end.
template <std::size_t W>
inline const std::uint8_t* readable(std::span<const std::uint8_t> buf, std::int32_t idx, const char* op) {
  if (idx < 0) [[unlikely]]
    throwNegativeIndex(op, idx);
  if (static_cast<std::size_t>(idx) + (W - 1) >= buf.size()) return nullptr;
  return buf.data() + idx;
}

template <typename T, typename U>
inline T readBE(std::span<const std::uint8_t> buf, std::int32_t& idx, const char* op) {
  const std::uint8_t* p = readable<sizeof(U)>(buf, idx, op);
  if (!p) return T{};
  idx += static_cast<std::int32_t>(sizeof(U));
  return std::bit_cast<T>(loadBE<U>(p));
}

// An int length n, then n bytes: the n bytes, or nothing for n <= 0 (after the length).
// Throws when n passes the end, with idx just after the length.
std::span<const std::uint8_t> readByteBlock(std::span<const std::uint8_t> buf, std::int32_t& idx, const char* op);

// UTF-8 as a strict decoder and encoder see it: valid input passes unchanged, and every
// ill-formed sequence (maximal subpart) becomes U+FFFD, so what the scripts get and what
// goes on the wire is always well-formed text.
bool isValidUtf8(std::string_view s) noexcept;
std::size_t sanitizedUtf8Size(std::string_view s) noexcept;
std::string sanitizeUtf8(std::string_view s);
// Writes the sanitized form of s to out (which holds sanitizedUtf8Size(s) bytes).
void writeSanitizedUtf8(std::string_view s, std::uint8_t* out) noexcept;

}  // namespace detail

// Static codec functions; `_idx` is advanced past what was read.
class ALProtocolCommon {
 public:
  using Bytes = std::span<const std::uint8_t>;

  static constexpr std::int32_t MAX_STRING_BYTES = 32767;

  static std::int32_t byte2int(std::uint8_t value) noexcept { return value; }

  static std::uint8_t get(Bytes _buf, std::int32_t& _idx) {
    const std::uint8_t* p = detail::readable<1>(_buf, _idx, "ALProtocolCommon.get");
    if (!p) return 0;
    ++_idx;
    return *p;
  }
  static std::int16_t getShort(Bytes _buf, std::int32_t& _idx) {
    return detail::readBE<std::int16_t, std::uint16_t>(_buf, _idx, "ALProtocolCommon.getShort");
  }
  static std::int32_t getInt(Bytes _buf, std::int32_t& _idx) {
    return detail::readBE<std::int32_t, std::uint32_t>(_buf, _idx, "ALProtocolCommon.getInt");
  }
  static float getFloat(Bytes _buf, std::int32_t& _idx) {
    return detail::readBE<float, std::uint32_t>(_buf, _idx, "ALProtocolCommon.getFloat");
  }
  static std::int64_t getLong(Bytes _buf, std::int32_t& _idx) {
    return detail::readBE<std::int64_t, std::uint64_t>(_buf, _idx, "ALProtocolCommon.getLong");
  }
  static double getDouble(Bytes _buf, std::int32_t& _idx) {
    return detail::readBE<double, std::uint64_t>(_buf, _idx, "ALProtocolCommon.getDouble");
  }

  // A short length n, then n UTF-8 bytes. A length of 0 or less gives no string (nil to a
  // script) after consuming the two length bytes.
  static std::optional<std::string> getString(Bytes _buf, std::int32_t& _idx);
  // `length` UTF-8 bytes with no prefix; the empty string for a length of 0 or less.
  static std::string getString(Bytes _buf, std::int32_t length, std::int32_t& _idx);

  static std::int32_t GetIntZipSize(std::int32_t _num) noexcept {
    if (_num >= 1 && _num <= 254) return 2;
    if (_num >= -32767 && _num <= 32766) return 3;
    return 5;
  }
  static std::int32_t GetLongZipSize(std::int64_t _num) noexcept {
    if (_num >= 1 && _num <= 254) return 2;
    if (_num >= -32767 && _num <= 32766) return 3;
    if (_num >= -2147483647LL && _num <= 2147483646LL) return 5;
    return 9;
  }

  static void ZipPutIntIntoBuf(ALProtocolBuf& _buff, std::int32_t _num);
  static void ZipPutLongIntoBuf(ALProtocolBuf& _buff, std::int64_t _num);
  static std::int32_t ZipGetIntFromBuf(ALProtocolBuf& _buff);
  static std::int64_t ZipGetLongFromBuf(ALProtocolBuf& _buff);

  static std::int32_t GetStringBufSize(std::string_view str) noexcept { return 2 + GetStringDataBufSize(str); }
  static std::int32_t GetStringDataBufSize(std::string_view str) noexcept {
    return static_cast<std::int32_t>(detail::sanitizedUtf8Size(str));
  }
};

}  // namespace ALBasicProtocolPack
