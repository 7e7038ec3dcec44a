/*
 * Encodes float samples into complete sound files held in memory. EncodeWav writes the header and
 * integer samples byte by byte with Put and Tag. EncodeOggVorbis leaves the format to libsndfile,
 * which writes through the Sink callbacks into a growing byte vector instead of a file.
 */
#include "Engine/Audio/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <sndfile.h>

#include "Engine/Audio/AudioClip.h"

namespace Engine::Audio {
namespace {

// Appends the low `bytes` bytes of `v`, lowest first, as RIFF requires: 0x1234 in two bytes gives
// 34 12. Negative samples cast to unsigned keep their two's complement form when cut to 16 or 24
// bits.
void Put(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Tag(std::vector<std::uint8_t>& out, const char* t) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(t[i]));
}

}  // namespace

std::vector<std::uint8_t> EncodeWav(std::span<const float> interleaved, int channels, int sampleRate, int bits) {
  if (channels < 1 || sampleRate < 1 || (bits != 8 && bits != 16 && bits != 24 && bits != 32))
    throw std::invalid_argument("a WAV file needs channels, a rate and 8, 16, 24 or 32 bits");
  const int bytes = bits / 8;
  const std::uint32_t dataSize = static_cast<std::uint32_t>(interleaved.size()) * static_cast<std::uint32_t>(bytes);
  std::vector<std::uint8_t> out;
  // The header takes 44 bytes: 12 for RIFF and WAVE, 24 for the format chunk and 8 for the data
  // chunk's own header. The RIFF size leaves out its first 8 bytes, hence 36 plus the data.
  out.reserve(44 + dataSize);
  Tag(out, "RIFF");
  Put(out, 36 + dataSize, 4);
  Tag(out, "WAVE");
  Tag(out, "fmt ");
  Put(out, 16, 4);
  Put(out, 1, 2);  // integer PCM
  Put(out, static_cast<std::uint32_t>(channels), 2);
  Put(out, static_cast<std::uint32_t>(sampleRate), 4);
  // Bytes per second, then bytes per frame: 48000 Hz, stereo and 16 bits give 192000 and 4.
  Put(out, static_cast<std::uint32_t>(sampleRate * channels * bytes), 4);
  Put(out, static_cast<std::uint32_t>(channels * bytes), 2);
  Put(out, static_cast<std::uint32_t>(bits), 2);
  Tag(out, "data");
  Put(out, dataSize, 4);
  // The scale is symmetric: for 16 bits it is 32767, so -1 becomes -32767 and -32768 is not used.
  // For 8 bits it is 127, and the offset of 128 below maps -1, 0 and 1 to 1, 128 and 255.
  const double full = std::ldexp(1.0, bits - 1) - 1;
  for (float s : interleaved) {
    const double v = std::clamp(static_cast<double>(s), -1.0, 1.0);
    const auto q = static_cast<std::int64_t>(std::lround(v * full));
    // 8-bit WAV samples are unsigned, the wider ones signed.
    Put(out, bits == 8 ? static_cast<std::uint32_t>(q + 128) : static_cast<std::uint32_t>(q), bytes);
  }
  return out;
}

namespace {

struct Sink {
  std::vector<std::uint8_t> bytes;
  sf_count_t pos = 0;
};
sf_count_t SinkLength(void* u) { return static_cast<sf_count_t>(static_cast<Sink*>(u)->bytes.size()); }
// A position beyond the end is accepted, as in a file; one before the start returns -1 and leaves
// `pos` as it was.
sf_count_t SinkSeek(sf_count_t offset, int whence, void* u) {
  auto* s = static_cast<Sink*>(u);
  const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->pos : static_cast<sf_count_t>(s->bytes.size());
  if (base + offset < 0) return -1;
  s->pos = base + offset;
  return s->pos;
}
sf_count_t SinkRead(void* ptr, sf_count_t count, void* u) {
  auto* s = static_cast<Sink*>(u);
  // Gives 0 at or beyond the end, where the difference would be zero or negative.
  const sf_count_t n = std::max<sf_count_t>(0, std::min(count, static_cast<sf_count_t>(s->bytes.size()) - s->pos));
  if (n > 0) std::copy_n(s->bytes.data() + s->pos, n, static_cast<std::uint8_t*>(ptr));
  s->pos += n;
  return n;
}
sf_count_t SinkWrite(const void* ptr, sf_count_t count, void* u) {
  auto* s = static_cast<Sink*>(u);
  const auto end = static_cast<std::size_t>(s->pos + count);
  // Grows the vector just when the write passes its end, so going back to rewrite earlier bytes
  // keeps what follows. A gap left by a seek is filled with zeros.
  if (s->bytes.size() < end) s->bytes.resize(end);
  std::copy_n(static_cast<const std::uint8_t*>(ptr), count, s->bytes.data() + s->pos);
  s->pos += count;
  return count;
}
sf_count_t SinkTell(void* u) { return static_cast<Sink*>(u)->pos; }

}  // namespace

std::vector<std::uint8_t> EncodeOggVorbis(std::span<const float> interleaved, int channels, int sampleRate,
                                          double quality) {
  Sink sink;
  SF_VIRTUAL_IO io{SinkLength, SinkSeek, SinkRead, SinkWrite, SinkTell};
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = sampleRate;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  SNDFILE* sf = sf_open_virtual(&io, SFM_WRITE, &info, &sink);
  if (!sf) throw AudioError(std::string("cannot encode Ogg Vorbis: ") + sf_strerror(nullptr));
  // Has to be set before the first samples are written, since the encoder is configured by then.
  sf_command(sf, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof(quality));
  // Whole frames are counted, so 7 stereo samples give 3 frames and the last sample is left out.
  const sf_count_t frames = static_cast<sf_count_t>(interleaved.size()) / channels;
  const sf_count_t wrote = sf_writef_float(sf, interleaved.data(), frames);
  // Closing flushes the encoder's last pages into `sink`, so the bytes are taken after it. It also
  // comes before the check, so a short write does not leak the handle.
  sf_close(sf);
  if (wrote != frames) throw AudioError("cannot encode Ogg Vorbis: short write");
  return std::move(sink.bytes);
}

}  // namespace Engine::Audio
