#include "Engine/Audio/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Engine::Audio {
namespace {

void Put(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Tag(std::vector<std::uint8_t>& out, const char* t) { out.insert(out.end(), t, t + 4); }

}  // namespace

std::vector<std::uint8_t> EncodeWav(std::span<const float> interleaved, int channels, int sampleRate, int bits) {
  if (channels < 1 || sampleRate < 1 || (bits != 8 && bits != 16 && bits != 24 && bits != 32))
    throw std::invalid_argument("a WAV file needs channels, a rate and 8, 16, 24 or 32 bits");
  const int bytes = bits / 8;
  const std::uint32_t dataSize = static_cast<std::uint32_t>(interleaved.size()) * static_cast<std::uint32_t>(bytes);
  std::vector<std::uint8_t> out;
  out.reserve(44 + dataSize);
  Tag(out, "RIFF");
  Put(out, 36 + dataSize, 4);
  Tag(out, "WAVE");
  Tag(out, "fmt ");
  Put(out, 16, 4);
  Put(out, 1, 2);  // integer PCM
  Put(out, static_cast<std::uint32_t>(channels), 2);
  Put(out, static_cast<std::uint32_t>(sampleRate), 4);
  Put(out, static_cast<std::uint32_t>(sampleRate * channels * bytes), 4);
  Put(out, static_cast<std::uint32_t>(channels * bytes), 2);
  Put(out, static_cast<std::uint32_t>(bits), 2);
  Tag(out, "data");
  Put(out, dataSize, 4);
  const double full = std::ldexp(1.0, bits - 1) - 1;
  for (float s : interleaved) {
    const double v = std::clamp(static_cast<double>(s), -1.0, 1.0);
    const auto q = static_cast<std::int64_t>(std::lround(v * full));
    // 8-bit WAV samples are unsigned, the wider ones signed.
    Put(out, bits == 8 ? static_cast<std::uint32_t>(q + 128) : static_cast<std::uint32_t>(q), bytes);
  }
  return out;
}

}  // namespace Engine::Audio
