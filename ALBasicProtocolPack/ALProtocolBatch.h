#pragma once
// Compressed message batches: a zlib stream whose inflated bytes are records of
//   short main id, short sub id, int body length n, n body bytes
// ending at the end of the bytes or at a record whose two ids are both 0.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "ALBasicProtocolPack/ALProtocolBuf.h"

namespace ALBasicProtocolPack {

class ALProtocolBatch {
 public:
  // Each record's body arrives in a buffer of its own, which the handler may keep.
  using RecordHandler = std::function<void(std::int16_t mainId, std::int16_t subId, ALProtocolBuf body)>;

  // Inflates a zlib stream (RFC 1950). Damaged or cut-off data throws ALProtocolError;
  // bytes after the end of the stream are ignored.
  static std::vector<std::uint8_t> Inflate(std::span<const std::uint8_t> compressed);

  // Hands every record of the inflated bytes to `handler`, in order, and returns how many
  // there were. A record whose body length promises more bytes than remain, or whose
  // header is cut off by the end of the data, throws ALProtocolError; the records before
  // it have been handled by then.
  static std::int32_t Walk(std::span<const std::uint8_t> inflated, const RecordHandler& handler);

  // Inflate, then Walk.
  static std::int32_t Decompress(std::span<const std::uint8_t> compressed, const RecordHandler& handler);
};

}  // namespace ALBasicProtocolPack
