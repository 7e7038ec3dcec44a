#pragma once
// Writes sound files: canonical RIFF WAVE files of integer PCM and Ogg Vorbis, which the
// publisher packs as sound assets and tests feed to the decoders.
#include <cstdint>
#include <span>
#include <vector>

namespace Engine::Audio {

// `interleaved` samples in -1..1, clamped; `bits` 8, 16, 24 or 32.
std::vector<std::uint8_t> EncodeWav(std::span<const float> interleaved, int channels, int sampleRate, int bits = 16);

// Ogg Vorbis at the given quality (0 to 1), through libsndfile. Throws AudioError.
std::vector<std::uint8_t> EncodeOggVorbis(std::span<const float> interleaved, int channels, int sampleRate,
                                          double quality = 0.4);

}  // namespace Engine::Audio
