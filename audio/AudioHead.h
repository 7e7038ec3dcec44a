#pragma once
// The WAV header of a streamed file, read from however many bytes have arrived, and the
// decoding of its samples.
//
// The header is found the way the streaming player has always found it: the chunk list
// from offset 12 is walked to the "data" chunk, and the format fields are taken from the
// fixed offsets of the canonical layout (channels at 22, rate at 24, block align at 32,
// bits at 34). Files come from the CDN, so a parsed header is then checked before
// anything is played from it: a header that would make the reader divide by zero, index
// past its bytes or allocate without bound is refused with the reason.
#include <cstdint>
#include <span>
#include <string>

namespace T7Framework::Audio {

struct AudioHead {
  std::int32_t blockAlign = 0;
  std::int32_t bytesPerSample = 0;
  std::int32_t bitsPerSample = 0;
  std::int32_t audioDataStartIndex = 0;
  std::int32_t bodySize = 0;
  std::int32_t samplesLength = 0;
  std::int32_t channels = 0;
  std::int32_t sampleRate = 0;
};

enum class HeadParse {
  NotYet,   // fewer bytes than the header needs; try again when more have arrived
  Parsed,   // `head` is filled
  NotRiff,  // the bytes do not begin with "RIFF"
};

// Parses the header from the bytes received so far.
HeadParse ParseHead(std::span<const std::uint8_t> bytes, AudioHead& head);

// Empty when the header describes a file that can be played; otherwise why not.
// `fileSize`: the whole file's length when known (the download's announced length), else -1.
std::string CheckHead(const AudioHead& head, std::int64_t fileSize);

// One little-endian sample of `width` bytes as a float: 2 bytes x 2^-15, 3 bytes / 2^23,
// 4 bytes / 2^31, any other width 0.
inline float DecodeSample(const std::uint8_t* p, int width) {
  switch (width) {
    case 2:
      return static_cast<float>(static_cast<std::int16_t>(p[0] | (p[1] << 8))) * (1.0f / 32768.0f);
    case 3: {
      std::int32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
      if (v & 0x800000) v -= 0x1000000;
      return static_cast<float>(v) * (1.0f / 8388608.0f);
    }
    case 4: {
      const std::uint32_t u = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
      return static_cast<float>(static_cast<double>(static_cast<std::int32_t>(u)) * (1.0 / 2147483648.0));
    }
    default:
      return 0;
  }
}

}  // namespace T7Framework::Audio
