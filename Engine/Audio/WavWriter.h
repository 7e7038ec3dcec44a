#pragma once
// Writes canonical RIFF WAVE files of integer PCM: what the publisher packs as sound
// assets and what tests feed to the decoders.
#include <cstdint>
#include <span>
#include <vector>

namespace Engine::Audio {

// `interleaved` samples in -1..1, clamped; `bits` 8, 16, 24 or 32.
std::vector<std::uint8_t> EncodeWav(std::span<const float> interleaved, int channels, int sampleRate, int bits = 16);

}  // namespace Engine::Audio
