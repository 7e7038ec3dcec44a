/*
 * Creates, moves and releases the shared byte array behind a buffer, and handles its
 * variable-length fields. The writers work out the full size of a field first and reserve it with
 * one call to writable, which checks the room and moves the cursor, so a throw leaves no
 * half-written field. Reading and writing share the cursor m_iReadPos, so a buffer just filled has
 * to be set back before it is read.
 */
#include "ALBasicProtocolPack/ALProtocolBuf.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace ALBasicProtocolPack {

namespace {

// An empty array still needs a non-null address: a null one means "discarded".
std::uint8_t g_emptyArray[1];

// The aliasing constructor with an empty owner gives a non-null pointer with nothing to count or
// free. Zero-length buffers share this one address.
std::shared_ptr<std::uint8_t> emptyArray() { return {std::shared_ptr<void>(), g_emptyArray}; }

std::int32_t checkedLength(std::size_t size) {
  if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    throw ALProtocolError(fmt::format("ALProtocolBuf: {} bytes is more than a buffer can address", size));
  return static_cast<std::int32_t>(size);
}

}  // namespace

ALProtocolBuf ALProtocolBuf::allocate(std::int32_t _bufSize) {
  if (_bufSize < 0) throw ALProtocolError(fmt::format("ALProtocolBuf.allocate: negative size {}", _bufSize));
  if (_bufSize == 0) return ALProtocolBuf(emptyArray(), 0);
  // make_shared of an array value-initialises it, so the bytes start at zero.
  std::shared_ptr<std::uint8_t[]> bytes = std::make_shared<std::uint8_t[]>(static_cast<std::size_t>(_bufSize));
  // Taken before the move, which leaves bytes null. The new pointer shares ownership of the whole
  // array while pointing at its first byte.
  std::uint8_t* first = bytes.get();
  return ALProtocolBuf(std::shared_ptr<std::uint8_t>(std::move(bytes), first), _bufSize);
}

// The length is read in the initializer list, before the body moves the vector away.
ALProtocolBuf::ALProtocolBuf(std::vector<std::uint8_t> _buf) : m_iLen(checkedLength(_buf.size())) {
  if (_buf.empty()) {
    m_bBuf = emptyArray();
    return;
  }
  // Only this buffer and its copies can reach the vector from now on, so nobody can resize
  // it under the cached address.
  auto owner = std::make_shared<std::vector<std::uint8_t>>(std::move(_buf));
  std::uint8_t* first = owner->data();
  m_bBuf = std::shared_ptr<std::uint8_t>(std::move(owner), first);
}

ALProtocolBuf ALProtocolBuf::copyOf(std::span<const std::uint8_t> bytes) {
  ALProtocolBuf buf = allocate(checkedLength(bytes.size()));
  if (!bytes.empty()) std::memcpy(buf.m_bBuf.get(), bytes.data(), bytes.size());
  return buf;
}

// A default move would keep the length beside a null pointer, and getBuf would then return a span
// of that length over nothing. Zeroing it leaves other in the same state as discard does.
ALProtocolBuf::ALProtocolBuf(ALProtocolBuf&& other) noexcept
    : m_bBuf(std::move(other.m_bBuf)), m_iLen(other.m_iLen), m_iReadPos(other.m_iReadPos) {
  other.m_iLen = 0;
  other.m_iReadPos = 0;
}

ALProtocolBuf& ALProtocolBuf::operator=(ALProtocolBuf&& other) noexcept {
  // Without this test a self-move would zero the buffer's own length and cursor.
  if (this != &other) {
    m_bBuf = std::move(other.m_bBuf);
    m_iLen = other.m_iLen;
    m_iReadPos = other.m_iReadPos;
    other.m_iLen = 0;
    other.m_iReadPos = 0;
  }
  return *this;
}

// Drops this buffer's share only: copies made earlier keep the array and go on working.
void ALProtocolBuf::discard() noexcept {
  m_bBuf.reset();
  m_iLen = 0;
  m_iReadPos = 0;
}

std::vector<std::uint8_t> ALProtocolBuf::getByteBuffer() {
  // m_iReadPos goes in by reference, so readByteBlock moves the cursor past length and body. The
  // block is a view of the array, hence the copy below.
  const std::span<const std::uint8_t> block =
      detail::readByteBlock(readView("ALProtocolBuf.getByteBuffer"), m_iReadPos, "ALProtocolBuf.getByteBuffer");
  return {block.begin(), block.end()};
}

void ALProtocolBuf::putString(std::string_view _str) {
  const bool valid = detail::isValidUtf8(_str);
  // Repair can lengthen the text: a lone FF byte becomes 3 bytes, so the limit is tested on the
  // repaired size.
  const std::size_t n = valid ? _str.size() : detail::sanitizedUtf8Size(_str);
  if (n > static_cast<std::size_t>(ALProtocolCommon::MAX_STRING_BYTES))
    throw ALProtocolError(
        fmt::format("ALProtocolBuf.putString: text of {} UTF-8 bytes is longer than the {} a "
                    "string field can carry",
                    n, ALProtocolCommon::MAX_STRING_BYTES));
  // "abc" reserves 5 bytes and is stored as 00 03 61 62 63.
  std::uint8_t* p = writable(2 + static_cast<std::int64_t>(n), "ALProtocolBuf.putString");
  detail::storeBE(p, static_cast<std::uint16_t>(n));
  if (valid) {
    if (n) std::memcpy(p + 2, _str.data(), n);
  } else {
    detail::writeSanitizedUtf8(_str, p + 2);
  }
}

void ALProtocolBuf::putStringData(std::string_view _str) {
  // Leaves before writable, so empty text passes even on a discarded buffer.
  if (_str.empty()) return;
  const bool valid = detail::isValidUtf8(_str);
  const std::size_t n = valid ? _str.size() : detail::sanitizedUtf8Size(_str);
  std::uint8_t* p = writable(static_cast<std::int64_t>(n), "ALProtocolBuf.putStringData");
  if (valid) {
    std::memcpy(p, _str.data(), n);
  } else {
    detail::writeSanitizedUtf8(_str, p);
  }
}

void ALProtocolBuf::putByteBuffer(std::span<const std::uint8_t> _buf) {
  // The sum is 64-bit, so a huge span fails the room test instead of wrapping, and a size that
  // passes fits the 32-bit length.
  std::uint8_t* p = writable(4 + static_cast<std::int64_t>(_buf.size()), "ALProtocolBuf.putByteBuffer");
  detail::storeBE(p, static_cast<std::uint32_t>(_buf.size()));
  if (!_buf.empty()) std::memcpy(p + 4, _buf.data(), _buf.size());
}

void ALProtocolBuf::cpyByteBuffer(std::span<const std::uint8_t> _buf) {
  if (_buf.empty()) return;
  std::memcpy(writable(static_cast<std::int64_t>(_buf.size()), "ALProtocolBuf.cpyByteBuffer"), _buf.data(),
              _buf.size());
}

void ALProtocolBuf::__reverse(std::span<std::uint8_t> _buf) noexcept { std::reverse(_buf.begin(), _buf.end()); }

void ALProtocolBuf::throwDiscarded(const char* op) const {
  throw ALProtocolError(fmt::format("{}: the buffer has been discarded", op));
}

void ALProtocolBuf::throwCannotWrite(const char* op, std::int64_t width) const {
  // writable ends up here for a missing array, a negative cursor or too little room; the first
  // gets a message of its own.
  if (!m_bBuf) throwDiscarded(op);
  throw ALProtocolError(
      fmt::format("{}: writing {} bytes at position {} passes the end of the {}-byte "
                  "buffer",
                  op, width, m_iReadPos, m_iLen));
}

}  // namespace ALBasicProtocolPack
