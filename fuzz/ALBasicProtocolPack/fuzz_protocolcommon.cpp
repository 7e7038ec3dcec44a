// The index-based readers of ALProtocolCommon at indexes taken from the input, including
// negative ones and ones past the end. Each read either leaves the index alone (value 0)
// or advances it by exactly what it consumed.
#include <cstring>

#include "ALBasicProtocolPack/ALProtocolCommon.h"
#include "fuzz/ALBasicProtocolPack/FuzzCheck.h"

using namespace ALBasicProtocolPack;

namespace {

// Two bytes per operation choose a reader and a starting index, and the bytes after the operations
// form the buffer they share. This helper checks the fixed-width readers against a value rebuilt
// from the raw bytes, while the byte and string readers are checked in the switch. Each operation
// sets its own index, so no position carries over to the next.
template <typename T>
void fixed(std::span<const std::uint8_t> buf, std::int32_t idx,
           T (*read)(std::span<const std::uint8_t>, std::int32_t&)) {
  const std::int32_t before = idx;
  const T v = read(buf, idx);
  if (idx == before) {
    check(v == T{});
    check(static_cast<std::size_t>(before) + sizeof(T) > buf.size());
  } else {
    check(idx == before + static_cast<std::int32_t>(sizeof(T)));
    T expect;
    std::uint8_t be[sizeof(T)];
    // The stored order is big-endian: bytes 01 02 become 02 01 here and read as 258.
    for (std::size_t k = 0; k < sizeof(T); ++k) be[k] = buf[before + sizeof(T) - 1 - k];  // little-endian host
    std::memcpy(&expect, be, sizeof(T));
    // Compared as bytes because a NaN never equals itself.
    check(std::memcmp(&v, &expect, sizeof(T)) == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // Capped so the pairs fit: with size 10 and a first byte of 200, 4 pairs are used and 1 byte is
  // left as buffer.
  const std::size_t nOps = std::min<std::size_t>(data[0], (size - 1) / 2);
  const std::uint8_t* ops = data + 1;
  const std::span<const std::uint8_t> buf(data + 1 + 2 * nOps, size - 1 - 2 * nOps);
  const auto len = static_cast<std::int32_t>(buf.size());

  for (std::size_t i = 0; i < nOps; ++i) {
    const std::uint8_t op = ops[2 * i];
    std::int32_t idx = static_cast<std::int32_t>(ops[2 * i + 1]) - 8;
    // With len 10, a byte of 5 gives -3 and then 13.
    if (op & 0x80) idx = len - idx;  // also near the end
    const std::int32_t before = idx;
    try {
      switch (op % 8) {
        case 0: {
          const std::uint8_t v = ALProtocolCommon::get(buf, idx);
          check(idx == before ? (v == 0 && before >= len) : (idx == before + 1 && v == buf[before]));
          break;
        }
        case 1: fixed<std::int16_t>(buf, idx, ALProtocolCommon::getShort); break;
        case 2: fixed<std::int32_t>(buf, idx, ALProtocolCommon::getInt); break;
        case 3: fixed<float>(buf, idx, ALProtocolCommon::getFloat); break;
        case 4: fixed<std::int64_t>(buf, idx, ALProtocolCommon::getLong); break;
        case 5: fixed<double>(buf, idx, ALProtocolCommon::getDouble); break;
        case 6: {
          const std::optional<std::string> s = ALProtocolCommon::getString(buf, idx);
          if (s) {
            check(idx > before + 2 && idx <= len);
            check(detail::isValidUtf8(*s) && !s->empty());
          } else {
            // An empty optional may still have consumed the two bytes before the text.
            check(idx == before || idx == before + 2);
          }
          break;
        }
        case 7: {
          // Bits 3 to 6 give 0 to 15, clear of the selector and the end flag.
          const std::int32_t want = (op >> 3) & 0x0F;
          const std::string s = ALProtocolCommon::getString(buf, want, idx);
          check(idx == before + (want > 0 ? want : 0));
          check(detail::isValidUtf8(s));
          break;
        }
      }
    } catch (const ALProtocolError&) {
      // A throw is accepted only for a negative start, or from a string reader that stopped before
      // its text.
      check(before < 0 || (op % 8 == 6 && idx == before + 2) || (op % 8 == 7 && idx == before));
    }
  }
  return 0;
}
