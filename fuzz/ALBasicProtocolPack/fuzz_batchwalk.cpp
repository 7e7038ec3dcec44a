// The batch walk over fuzz bytes, taken either as a zlib stream (first byte odd) or as
// already inflated records (first byte even), so that the walk is reached without having
// to find valid zlib data first.
#include <cstdlib>

#include "ALBasicProtocolPack/ALProtocolBatch.h"

using namespace ALBasicProtocolPack;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const std::uint8_t> rest(data + 1, size - 1);
  std::size_t consumed = 0;
  std::int32_t seen = 0;
  const ALProtocolBatch::RecordHandler handler = [&](std::int16_t a, std::int16_t b, ALProtocolBuf body) {
    if (a == 0 && b == 0) std::abort();
    consumed += 8 + body.getBuf().size();
    ++seen;
    // Reading a body can never reach into the next record.
    while (body.getCurPos() < static_cast<std::int32_t>(body.getBuf().size())) body.getByte();
    if (body.getLong() != 0) std::abort();
  };
  try {
    std::vector<std::uint8_t> inflated;
    if (data[0] & 1) {
      inflated = ALProtocolBatch::Inflate(rest);
    } else {
      inflated.assign(rest.begin(), rest.end());
    }
    const std::int32_t n = ALProtocolBatch::Walk(inflated, handler);
    if (n != seen || consumed > inflated.size()) std::abort();
  } catch (const ALProtocolError&) {
  }
  return 0;
}
