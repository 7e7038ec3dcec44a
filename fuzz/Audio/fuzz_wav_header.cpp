// The first bytes of a streamed file, as the CDN sends them: the header walk ends on any
// input, a header that passes the checks is one the sample reader can play without
// reading outside what has arrived, and the reader itself stays within its bytes.
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "audio/AudioHead.h"
#include "audio/SoundAgent.h"
#include "audio/StreamBuffer.h"

using namespace T7Framework::Audio;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  AudioHead head;
  const HeadParse r = ParseHead(bytes, head);
  // Parsing keeps no state between calls: the same bytes, the same header.
  if (r == HeadParse::Parsed) {
    AudioHead again;
    if (ParseHead(bytes, again) != HeadParse::Parsed || again.audioDataStartIndex != head.audioDataStartIndex) std::abort();
  }
  if (r != HeadParse::Parsed || !CheckHead(head, static_cast<std::int64_t>(size)).empty()) return 0;
  if (head.blockAlign <= 0 || head.channels <= 0 || head.blockAlign != head.channels * head.bytesPerSample) std::abort();
  if (static_cast<std::int64_t>(head.audioDataStartIndex) + head.bodySize > static_cast<std::int64_t>(size)) std::abort();

  // The reader over the part that has arrived: half the file, then all of it.
  auto buffer = std::make_shared<StreamBuffer>();
  StreamState state;
  state.bytes = buffer;
  state.head = head;
  state.waitSeconds = std::make_shared<std::atomic<double>>(0);
  buffer->Append(data, size / 2);
  std::vector<float> out(512);
  ReadStreamSamples(state, out.data(), static_cast<int>(out.size()));
  buffer->Append(data + size / 2, size - size / 2);
  ReadStreamSamples(state, out.data(), static_cast<int>(out.size()));
  for (float v : out)
    if (!(v >= -1.0f && v <= 1.0f)) std::abort();
  return 0;
}
