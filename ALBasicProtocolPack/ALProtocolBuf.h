#pragma once
// A byte buffer with one cursor, used both for writing and for reading, over a fixed-length
// byte array. Outgoing messages are built in a buffer allocated to their exact size (the
// sizes come from ALProtocolCommon); incoming messages are wrapped as they arrived.
//
// The array is held by reference: copies of a buffer share it (each with its own cursor),
// and getBuf() is the array itself. It is never grown; writing past its end throws
// ALProtocolError and changes nothing, not even partly. Reads follow ALProtocolCommon's
// rules. After discard()/dispose() every read or write throws. A single buffer is not
// safe for concurrent use (the cursor is unguarded); different buffers are independent.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ALBasicProtocolPack/ALProtocolCommon.h"

namespace ALBasicProtocolPack {

class ALProtocolBuf {
 public:
  // A zero-filled array of exactly _bufSize bytes, cursor 0.
  static ALProtocolBuf allocate(std::int32_t _bufSize);
  // Takes the bytes over without copying them.
  explicit ALProtocolBuf(std::vector<std::uint8_t> _buf);
  // A buffer over a copy of the bytes (for data that the caller does not own).
  static ALProtocolBuf copyOf(std::span<const std::uint8_t> bytes);

  ALProtocolBuf(const ALProtocolBuf&) = default;
  ALProtocolBuf& operator=(const ALProtocolBuf&) = default;
  ALProtocolBuf(ALProtocolBuf&& other) noexcept;
  ALProtocolBuf& operator=(ALProtocolBuf&& other) noexcept;
  ~ALProtocolBuf() = default;

  std::int32_t getCurPos() const noexcept { return m_iReadPos; }
  // The wrapped array (empty once discarded).
  std::span<std::uint8_t> getBuf() noexcept { return {m_bBuf.get(), static_cast<std::size_t>(m_iLen)}; }
  std::span<const std::uint8_t> getBuf() const noexcept { return {m_bBuf.get(), static_cast<std::size_t>(m_iLen)}; }
  bool isDiscarded() const noexcept { return !m_bBuf; }

  void setPosition(std::int32_t _pos) noexcept { m_iReadPos = _pos; }
  void resetPosition() noexcept { m_iReadPos = 0; }
  void discard() noexcept;
  void dispose() noexcept { discard(); }

  std::uint8_t getByte() { return ALProtocolCommon::get(readView("ALProtocolBuf.getByte"), m_iReadPos); }
  std::int16_t getShort() { return ALProtocolCommon::getShort(readView("ALProtocolBuf.getShort"), m_iReadPos); }
  std::int32_t getInt() { return ALProtocolCommon::getInt(readView("ALProtocolBuf.getInt"), m_iReadPos); }
  float getFloat() { return ALProtocolCommon::getFloat(readView("ALProtocolBuf.getFloat"), m_iReadPos); }
  std::int64_t getLong() { return ALProtocolCommon::getLong(readView("ALProtocolBuf.getLong"), m_iReadPos); }
  double getDouble() { return ALProtocolCommon::getDouble(readView("ALProtocolBuf.getDouble"), m_iReadPos); }
  std::optional<std::string> getString() {
    return ALProtocolCommon::getString(readView("ALProtocolBuf.getString"), m_iReadPos);
  }
  std::string getStringData(std::int32_t length) {
    return ALProtocolCommon::getString(readView("ALProtocolBuf.getStringData"), length, m_iReadPos);
  }
  // An int length n, then n bytes copied into a new array; 0 or negative n gives an empty
  // array after the four length bytes.
  std::vector<std::uint8_t> getByteBuffer();

  void putByte(std::uint8_t _num) { *writable(1, "ALProtocolBuf.putByte") = _num; }
  void putShort(std::int16_t _num) {
    detail::storeBE(writable(2, "ALProtocolBuf.putShort"), static_cast<std::uint16_t>(_num));
  }
  void putInt(std::int32_t _num) {
    detail::storeBE(writable(4, "ALProtocolBuf.putInt"), static_cast<std::uint32_t>(_num));
  }
  void putLong(std::int64_t _num) {
    detail::storeBE(writable(8, "ALProtocolBuf.putLong"), static_cast<std::uint64_t>(_num));
  }
  void putFloat(float _num) {
    detail::storeBE(writable(4, "ALProtocolBuf.putFloat"), std::bit_cast<std::uint32_t>(_num));
  }
  void putDouble(double _num) {
    detail::storeBE(writable(8, "ALProtocolBuf.putDouble"), std::bit_cast<std::uint64_t>(_num));
  }
  // A short byte count then the UTF-8 bytes; the empty string is the short 0 alone. Text of
  // more than 32767 UTF-8 bytes throws: its length would read back as negative.
  void putString(std::string_view _str);
  // The UTF-8 bytes alone; nothing for the empty string.
  void putStringData(std::string_view _str);
  // An int length then the bytes; an empty array is the int 0 alone.
  void putByteBuffer(std::span<const std::uint8_t> _buf);
  // The bytes alone, no length.
  void cpyByteBuffer(std::span<const std::uint8_t> _buf);

  // Reverses the bytes in place.
  static void __reverse(std::span<std::uint8_t> _buf) noexcept;

 private:
  friend class ALProtocolCommon;  // the zip writers reserve tag and payload in one step

  ALProtocolBuf(std::shared_ptr<std::uint8_t> bytes, std::int32_t length) noexcept
      : m_bBuf(std::move(bytes)), m_iLen(length) {}

  std::span<const std::uint8_t> readView(const char* op) const {
    if (!m_bBuf) [[unlikely]]
      throwDiscarded(op);
    return {m_bBuf.get(), static_cast<std::size_t>(m_iLen)};
  }

  // Where `width` bytes go at the cursor; the cursor moves past them. Throws, leaving
  // everything as it was, when they do not fit.
  std::uint8_t* writable(std::int64_t width, const char* op) {
    if (!m_bBuf || m_iReadPos < 0 || width > static_cast<std::int64_t>(m_iLen) - m_iReadPos) [[unlikely]]
      throwCannotWrite(op, width);
    std::uint8_t* p = m_bBuf.get() + m_iReadPos;
    m_iReadPos += static_cast<std::int32_t>(width);
    return p;
  }

  [[noreturn]] void throwDiscarded(const char* op) const;
  [[noreturn]] void throwCannotWrite(const char* op, std::int64_t width) const;

  // Never null while the buffer holds an array, even an empty one.
  std::shared_ptr<std::uint8_t> m_bBuf;
  std::int32_t m_iLen = 0;
  std::int32_t m_iReadPos = 0;
};

}  // namespace ALBasicProtocolPack
