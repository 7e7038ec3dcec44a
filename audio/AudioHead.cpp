/*
 * Reads a WAV header out of a growing byte buffer and judges whether its values can be played.
 * ParseHead may be called again as more bytes arrive and fills the head only when it returns
 * Parsed. It copies the fields as they stand, so CheckHead has to run before anything divides,
 * indexes or allocates by them.
 */
#include "audio/AudioHead.h"

#include <cstring>

namespace T7Framework::Audio {
namespace {

// The caller must make sure that four bytes exist at `at`. The top byte is widened to unsigned
// first, because shifting a byte of 128 or more by 24 would not fit a signed int.
std::int32_t I32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
                                   (static_cast<std::uint32_t>(b[at + 3]) << 24));
}
// The cast back to 16 bits restores the sign: bytes FF FF give -1.
std::int16_t I16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::int16_t>(b[at] | (b[at + 1] << 8));
}

constexpr int kMaxChannels = 8;
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 384000;

}  // namespace

HeadParse ParseHead(std::span<const std::uint8_t> bytes, AudioHead& head) {
  // Tested as soon as four bytes are there, so a file of another kind is refused without waiting
  // for the rest.
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) != 0) return HeadParse::NotRiff;
  if (bytes.size() < 20) return HeadParse::NotYet;
  const std::int64_t end = static_cast<std::int64_t>(bytes.size());
  std::int64_t pos = 12;
  while (pos < end) {
    if (pos + 8 > end) return HeadParse::NotYet;
    const std::int32_t size = I32(bytes, static_cast<std::size_t>(pos + 4));
    // At least one byte after the chunk's eight-byte header is required. In the canonical layout
    // the format chunk at 12 holds 16 bytes, so the walk goes to 12 + 16 + 8 = 36, finds "data"
    // and puts the samples at 44.
    if (std::memcmp(bytes.data() + pos, "data", 4) == 0 && pos + 8 < end) {
      // The format fields sit at fixed offsets up to byte 36.
      if (end < 36) return HeadParse::NotYet;
      head.channels = I16(bytes, 22);
      head.sampleRate = I32(bytes, 24);
      head.blockAlign = I16(bytes, 32);
      head.bitsPerSample = I16(bytes, 34);
      head.audioDataStartIndex = static_cast<std::int32_t>(pos + 8);
      // The size is the one the header declares, not the number of bytes that have arrived.
      head.bodySize = size;
      // A negative align describes nothing (and INT32_MIN / -1 would trap): the checks refuse it.
      head.samplesLength = head.blockAlign <= 0 ? 0 : size / head.blockAlign;
      head.bytesPerSample = head.bitsPerSample / 8;
      return HeadParse::Parsed;
    }
    // A negative size would walk backwards forever; it can only be a broken file, and the
    // checks after parsing cannot see it, so it stops the walk where it is.
    if (size < 0) return HeadParse::NotYet;
    // Added in 64 bits, so a huge declared size moves past the end and ends the loop instead of
    // wrapping round.
    pos += static_cast<std::int64_t>(size) + 8;
  }
  return HeadParse::NotYet;
}

std::string CheckHead(const AudioHead& h, std::int64_t fileSize) {
  if (h.channels < 1 || h.channels > kMaxChannels)
    return "channel count " + std::to_string(h.channels) + " (1 to " + std::to_string(kMaxChannels) + " can play)";
  if (h.sampleRate < kMinRate || h.sampleRate > kMaxRate)
    return "sample rate " + std::to_string(h.sampleRate) + " Hz (" + std::to_string(kMinRate) + " to " +
           std::to_string(kMaxRate) + " can play)";
  if (h.bitsPerSample <= 0 || h.bitsPerSample > 32 || h.bitsPerSample % 8 != 0)
    return "bits per sample " + std::to_string(h.bitsPerSample) + " (8, 16, 24 or 32 can play)";
  // Channels and bytes per sample are at least 1 by now, so this also refuses a zero or negative
  // align. Stereo at 16 bits must give 2 * 2 = 4.
  if (h.blockAlign != h.channels * h.bytesPerSample)
    return "block align " + std::to_string(h.blockAlign) + " for " + std::to_string(h.channels) + " channels of " +
           std::to_string(h.bitsPerSample) + " bits (it must be " + std::to_string(h.channels * h.bytesPerSample) + ")";
  if (h.bodySize < 0) return "data chunk size " + std::to_string(h.bodySize);
  // Summed in 64 bits to avoid overflow. A body of 1000 bytes at offset 44 needs a file of at
  // least 1044; a negative fileSize means unknown and skips the test.
  if (fileSize >= 0 && static_cast<std::int64_t>(h.audioDataStartIndex) + h.bodySize > fileSize)
    return "data chunk of " + std::to_string(h.bodySize) + " bytes at offset " + std::to_string(h.audioDataStartIndex) +
           " in a file of " + std::to_string(fileSize) + " bytes";
  return {};
}

}  // namespace T7Framework::Audio
