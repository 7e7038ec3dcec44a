// Streamed playback: the header parse and its checks, the sample reader over a buffer that
// grows while it reads, the cache index, and a whole play over the loopback server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "Engine/Core/ProcessState.h"
#include "T7Framework/Utils/FileIO.h"
#include "audio/AudioHead.h"
#include "audio/StreamCacheIndex.h"
#include "tests/Audio/SoundFixture.h"
#include "tests/support/WebFixture.h"

namespace {

using namespace T7Framework::Audio;
using t7test::Channel;
using t7test::Frequency;
using t7test::Rms;

// A view without ownership: the string must outlive the span. Passing a temporary such as
// wav.substr(...) works only because it lives until the end of the full call expression.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Overwrites four bytes in place, lowest byte first, as WAV stores its numbers: -16 becomes f0 ff
// ff ff. The string must already reach at + 4, since nothing here makes it grow.
void PutI32(std::string& s, std::size_t at, std::int32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}
void PutI16(std::string& s, std::size_t at, std::int16_t v) {
  for (int i = 0; i < 2; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

// Feeds the parser every prefix up to the full header, then one byte more, and checks the fields
// against values that can be worked out by hand.
TEST(AudioHeadTest, HeaderParsesOnceItsBytesHaveArrivedWhereverTheyAreCut) {
  const std::string wav = t7test::Wav(440, 0.01, 22050, 0.5, 24);  // 44-byte header
  AudioHead head;
  // The range includes 44: a complete header with no sample byte behind it is still NotYet, and
  // the 45th byte tips it over.
  for (std::size_t cut = 0; cut <= 44; ++cut) {
    SCOPED_TRACE(cut);
    EXPECT_EQ(ParseHead(Bytes(wav.substr(0, cut)), head), HeadParse::NotYet);
  }
  ASSERT_EQ(ParseHead(Bytes(wav.substr(0, 45)), head), HeadParse::Parsed);
  EXPECT_EQ(head.channels, 1);
  EXPECT_EQ(head.sampleRate, 22050);
  EXPECT_EQ(head.bitsPerSample, 24);
  EXPECT_EQ(head.bytesPerSample, 3);
  EXPECT_EQ(head.blockAlign, 3);
  EXPECT_EQ(head.audioDataStartIndex, 44);
  // 22050 Hz for 0.01 s is 220.5, cut to 220 whole samples; at 3 bytes each the body is 660 bytes
  // and the file 704.
  EXPECT_EQ(head.samplesLength, 220);
  EXPECT_EQ(head.bodySize, 660);
  EXPECT_EQ(CheckHead(head, static_cast<std::int64_t>(wav.size())), "");

  // Another chunk before "data" moves the samples, not the format fields.
  std::string listed = wav.substr(0, 36) + "LIST" + std::string("\x04\0\0\0", 4) + "abcd" + wav.substr(36);
  // The inserted chunk takes 12 bytes (name, size, four bytes of content), so the samples start at
  // 44 + 12 = 56. Its size is built with an explicit length because the zero bytes would otherwise
  // end the literal.
  ASSERT_EQ(ParseHead(Bytes(listed), head), HeadParse::Parsed);
  EXPECT_EQ(head.audioDataStartIndex, 56);

  EXPECT_EQ(ParseHead(Bytes("OggS" + wav.substr(4)), head), HeadParse::NotRiff);
  // A chunk claiming a negative size never parses (and never loops).
  std::string backwards = wav;
  // The first chunk at offset 12 loses its known name, so the parser has to step over it. With a
  // size of -16 the next chunk would be at 12 + 8 - 16 = 4, behind the current one, and a parser
  // that followed it could circle forever.
  std::memcpy(backwards.data() + 12, "junk", 4);
  PutI32(backwards, 16, -16);
  EXPECT_EQ(ParseHead(Bytes(backwards), head), HeadParse::NotYet);
}

// Each case spoils a valid 16-bit mono header at a fixed offset: channels at 22, sample rate at
// 24, block align at 32, bits at 34, data size at 40. Parsing still succeeds, because ParseHead
// only extracts the fields; refusing their values is the work of CheckHead.
TEST(AudioHeadTest, HostileHeadersAreRefusedWithTheirReason) {
  const std::string wav = t7test::Wav(440, 0.01, 48000);
  struct Case {
    const char* what;
    std::function<void(std::string&)> edit;
    const char* reason;
  } cases[] = {
      {"zero block align", [](std::string& s) { PutI16(s, 32, 0); }, "block align 0"},
      {"odd block align", [](std::string& s) { PutI16(s, 32, 3); }, "block align 3"},
      {"negative align, most negative size",
       [](std::string& s) {
         // The most negative 32-bit size divided by -1 does not fit in 32 bits, so a sample count
         // worked out that way would overflow.
         PutI16(s, 32, -1);
         PutI32(s, 40, INT32_MIN);
       },
       "block align -1"},
      {"no channels", [](std::string& s) { PutI16(s, 22, 0); }, "channel count 0"},
      {"many channels", [](std::string& s) { PutI16(s, 22, 300); }, "channel count 300"},
      {"zero rate", [](std::string& s) { PutI32(s, 24, 0); }, "sample rate 0"},
      {"absurd rate", [](std::string& s) { PutI32(s, 24, 2000000000); }, "sample rate 2000000000"},
      {"odd bits", [](std::string& s) { PutI16(s, 34, 12); }, "bits per sample 12"},
      {"data past the file", [](std::string& s) { PutI32(s, 40, 1 << 30); }, "data chunk of 1073741824 bytes"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case edits its own copy, so the faults do not add up.
    std::string s = wav;
    c.edit(s);
    AudioHead head;
    ASSERT_EQ(ParseHead(Bytes(s), head), HeadParse::Parsed);
    // An empty result means accepted, so a case that slips through fails here too: the reason is
    // not found in an empty string.
    EXPECT_NE(CheckHead(head, static_cast<std::int64_t>(s.size())).find(c.reason), std::string::npos)
        << CheckHead(head, static_cast<std::int64_t>(s.size()));
  }
}

// A reader over a buffer that receives the file in parts.
struct Reader {
  // The header is parsed from the whole file at once, while the buffer starts empty. The tests can
  // then control the arrival of samples separately from the header.
  explicit Reader(const std::string& wav) : file(wav) {
    state.bytes = buffer;
    EXPECT_EQ(ParseHead(Bytes(wav), state.head), HeadParse::Parsed);
    state.waitSeconds = wait;
  }
  // upTo is an offset in the file, not a count: after Arrive(2044), Arrive(9644) appends 7600
  // bytes. It must not be below what has already arrived, or the unsigned subtraction wraps
  // around.
  void Arrive(std::size_t upTo) {
    buffer->Append(file.data() + buffer->size(), upTo - buffer->size());
  }
  // Output is prefilled with 99, far outside the range of a sample, so a slot the reader fails to
  // write shows up in the comparisons.
  std::vector<float> Read(int n) {
    std::vector<float> out(static_cast<std::size_t>(n), 99.0f);
    ReadStreamSamples(state, out.data(), n);
    return out;
  }
  std::string file;
  std::shared_ptr<StreamBuffer> buffer = std::make_shared<StreamBuffer>();
  // The pause is so long that a stalled reader keeps waiting until a test stores 0 here. It is
  // shared with the state, so the change reaches the reader at once.
  std::shared_ptr<std::atomic<double>> wait = std::make_shared<std::atomic<double>>(1e9);
  StreamState state;
};

// Each width gets its lowest value, one half, and a value that catches errors in sign or scale:
// 24-bit ff ff ff must come out as -1/8388608, which fails if the sign is not extended from the
// third byte.
TEST(StreamReaderTest, SamplesDecodeAtEachWidth) {
  struct Case {
    int bits;
    std::vector<std::uint8_t> bytes;
    std::vector<float> expected;
  } cases[] = {
      {16, {0x00, 0x80, 0xff, 0x7f, 0x00, 0x40}, {-1.0f, 32767 / 32768.0f, 0.5f}},
      {24, {0x00, 0x00, 0x80, 0xff, 0xff, 0xff, 0x00, 0x00, 0x40}, {-1.0f, -1 / 8388608.0f, 0.5f}},
      {32, {0, 0, 0, 0x80, 0, 0, 0, 0x40, 0xff, 0xff, 0xff, 0xff}, {-1.0f, 0.5f, static_cast<float>(-1 / 2147483648.0)}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.bits);
    // An empty file supplies a valid header for the width; the sample bytes are then appended and
    // the data size at offset 40 is set to match.
    std::string wav = t7test::Wav(0, 0, 48000, 0, c.bits);
    wav += std::string(c.bytes.begin(), c.bytes.end());
    PutI32(wav, 40, static_cast<std::int32_t>(c.bytes.size()));
    Reader r(wav);
    r.Arrive(wav.size());
    auto got = r.Read(3);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(got[i], c.expected[i]) << i;
  }
}

TEST(StreamReaderTest, StallPlaysSilenceThatAdvancesThenSkipsAheadOncePauseEnds) {
  const std::string wav = t7test::Wav(1000, 0.1, 48000, 0.5);  // 4800 samples
  Reader r(wav);
  r.Arrive(44 + 2 * 1000);  // the header and 1000 samples
  // 1000 samples are there and 1500 are asked for: the rest is filled with silence, the reader
  // starts waiting, and the position still moves by all 1500.
  auto first = r.Read(1500);
  EXPECT_GT(Rms(std::span(first).first(1000)), 0.3);
  EXPECT_EQ(Rms(std::span(first).subspan(1000)), 0);
  EXPECT_TRUE(r.state.waiting);
  EXPECT_EQ(r.state.position, 1500);

  // Data arrives, but the pause has not run out: still silence, still advancing.
  r.Arrive(wav.size());
  EXPECT_EQ(Rms(r.Read(500)), 0);
  EXPECT_EQ(r.state.position, 2000);

  // Once it has, decoding resumes where the position got to (sample 2000), not at 1000.
  r.wait->store(0);
  auto resumed = r.Read(100);
  EXPECT_FALSE(r.state.waiting);
  std::vector<float> expected(100);
  for (int i = 0; i < 100; ++i) {
    // Sample 2000 starts at byte 44 + 2 * 2000 = 4044. The expected values use the same decoder on
    // the file's own bytes, so exact equality is a fair demand.
    const auto* p = reinterpret_cast<const std::uint8_t*>(wav.data()) + 44 + 2 * (2000 + i);
    expected[i] = DecodeSample(p, 2);
  }
  EXPECT_EQ(resumed, expected);
}

TEST(StreamReaderTest, BufferReadsAcrossChunksWhileItGrows) {
  StreamBuffer b;
  std::string data(StreamBuffer::kChunk + 10, '\0');
  // A changing pattern, so that bytes copied from a slightly wrong place do not match.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  // Leaves one byte free in the first chunk; the next 11 bytes fill it and put ten into a second
  // chunk.
  b.Append(data.data(), StreamBuffer::kChunk - 1);
  b.Append(data.data() + StreamBuffer::kChunk - 1, 11);
  EXPECT_EQ(b.size(), StreamBuffer::kChunk + 10);
  char straddle[4];
  // Two bytes from the end of the first chunk and two from the start of the second.
  b.CopyOut(StreamBuffer::kChunk - 2, straddle, 4);
  EXPECT_EQ(std::string(straddle, 4), data.substr(StreamBuffer::kChunk - 2, 4));
  EXPECT_EQ(b.Copy(), data);
}

TEST(CacheIndexTest, IndexSurvivesARestartAndRefusesHalfOfOne) {
  t7test::TempDir dir;
  const auto names = dir.path() / "AudioStream/bytePeekKey.zq";
  const auto sizes = dir.path() / "AudioStream/bytePeekValue.zq";
  // A name in a subdirectory and one with multi-byte characters, which need a length in bytes
  // rather than in characters.
  CacheIndex index{{"a.wav", 100}, {"music/b.wav", 2000000}, {"ünï.wav", 7}};
  SaveCacheIndex(index, names, sizes);
  EXPECT_EQ(LoadCacheIndex(names, sizes), index);

  // A save cut between its two files: the stamps differ, nothing is trusted.
  const std::string oldSizes = *T7Framework::Utils::ReadWholeFile(sizes);
  // This save replaces both files; putting the old sizes back then leaves new names beside old
  // sizes, as an interrupted save would.
  SaveCacheIndex({{"c.wav", 1}}, names, sizes);
  T7Framework::Utils::WriteFileAtomically(sizes, oldSizes);
  EXPECT_TRUE(LoadCacheIndex(names, sizes).empty());

  // Only the names file: empty.
  std::filesystem::remove(sizes);
  EXPECT_TRUE(LoadCacheIndex(names, sizes).empty());

  // A names file cut short keeps the whole entries before the cut.
  const std::string n = EncodeCacheNames(index, 42), s = EncodeCacheSizes(index, 42);
  // Three bytes less breaks the last name, so its entry is dropped although the sizes still list
  // three.
  const std::string cut = n.substr(0, n.size() - 3);
  EXPECT_EQ(ParseCacheIndex(&cut, &s), (CacheIndex{{"a.wav", 100}, {"music/b.wav", 2000000}}));
}

// The whole path: the loopback server sends a WAV slowly, the agent plays it while it
// arrives, saves it, and plays the saved copy after a restart.
class StreamPlayTest : public webtest::WebTest {
 protected:
  void SetUp() override {
    WebTest::SetUp();
    // Ownership passes to AudioSettings below, so only a raw pointer is kept. In manual mode sound
    // is rendered when Mix asks for it, which keeps the positions predictable.
    auto out = std::make_unique<Engine::Audio::CaptureOutput>(60, /*manual=*/true);
    capture = out.get();
    Engine::Audio::AudioSettings::SetOutput(std::move(out));
  }
  // Sets the address on every call because a restart within a test makes a new agent that has not
  // been given it.
  SoundAgent& agent() {
    auto* a = SoundAgent::Instance();
    a->basePath = "http://" + ServeHost() + "/audios/";
    return *a;
  }
  // The capture keeps everything since the start, so the part just rendered begins at the earlier
  // frame count times two, for two interleaved channels. No frame is stepped here.
  std::vector<float> Mix(double seconds) {
    const auto before = capture->capturedFrames();
    capture->RenderNow(static_cast<int>(seconds * Engine::Audio::kMixRate));
    auto all = capture->Captured();
    return {all.begin() + static_cast<std::ptrdiff_t>(before * 2), all.end()};
  }
  Engine::Audio::CaptureOutput* capture = nullptr;
};

TEST_F(StreamPlayTest, PlaysWhileDownloadingThenFromTheSavedCopyAfterARestart) {
  const std::string wav = t7test::Wav(700, 1.0, 24000, 0.5);
  Put("audios/long.wav", wav);
  server->SetFaults(Tools::Serve::FaultSet::Parse("/audios/long.wav:rate=12000"));
  agent().PlayWithStream("long.wav", 0.5f);
  // Playing, with the first tenth of a second there to mix.
  StepUntil([&] { return agent().StreamingPlayer()->isPlaying() && agent().receivedBytes("long.wav") >= 44 + 2 * 2400; },
            15);
  ASSERT_TRUE(agent().StreamingPlayer()->isPlaying());
  EXPECT_EQ(agent().curDownloadedName(), "long.wav");
  EXPECT_GT(agent().downloadsInFlight(), 0u) << "the file should still be arriving";
  // A first play starts at the beginning, whatever start time was asked.
  auto out = Mix(0.05);
  EXPECT_NEAR(Frequency(Channel(out, 0)), 700, 15);
  EXPECT_GT(Rms(Channel(out, 0)), 0.3);

  // The index entry appears once the file is complete: 24000 samples of 2 bytes plus the header,
  // 48044 bytes.
  StepUntil([&] { return agent().bytePeek().count("long.wav") > 0; }, 15);
  ASSERT_EQ(agent().bytePeek().count("long.wav"), 1u);
  EXPECT_EQ(agent().bytePeek().at("long.wav"), static_cast<std::int32_t>(wav.size()));
  EXPECT_EQ(*T7Framework::Utils::ReadWholeFile(agent().savePath + "long.wav"), wav);

  // Stands for a restart: the agent and its index in memory go, so the entry found next must have
  // been read back from disk.
  Engine::ResetProcessState({"SoundAgent", "Scene"});
  ASSERT_EQ(agent().bytePeek().count("long.wav"), 1u);
  agent().PlayWithStream("long.wav", 0.5f);
  StepUntil([&] { return agent().StreamingPlayer()->isPlaying(); }, 15);
  ASSERT_TRUE(agent().StreamingPlayer()->isPlaying());
  // With the whole file saved, the start time of 0.5 s that the first play ignored is now
  // honoured.
  EXPECT_NEAR(agent().StreamingPlayer()->time(), 0.5, 0.02);
  EXPECT_NEAR(Frequency(Channel(Mix(0.1), 0)), 700, 15);
}

TEST_F(StreamPlayTest, PlayingAgainWhileItDownloadsRestartsTheStreamOnTheSameDownload) {
  const std::string wav = t7test::Wav(500, 1.2, 24000, 0.5);
  Put("audios/again.wav", wav);
  server->SetFaults(Tools::Serve::FaultSet::Parse("/audios/again.wav:rate=12000"));
  agent().PlayWithStream("again.wav", 0);
  StepUntil([&] { return agent().StreamingPlayer()->isPlaying() && agent().receivedBytes("again.wav") >= 44 + 2 * 4800; },
            15);
  ASSERT_TRUE(agent().StreamingPlayer()->isPlaying());
  Mix(0.15);
  // 0.15 s at the file's 24000 Hz is 3600 samples, inside the 4800 already received. The position
  // is then clearly past the 1000 allowed after the restart.
  ASSERT_GT(agent().curStreamingPosition(), 3000);

  agent().PlayWithStream("again.wav", 0);
  StepUntil([&] { return agent().StreamingPlayer()->isPlaying(); }, 15);
  ASSERT_TRUE(agent().StreamingPlayer()->isPlaying());
  EXPECT_LT(agent().curStreamingPosition(), 1000) << "the stream starts again from the beginning";
  EXPECT_GT(Rms(Channel(Mix(0.05), 0)), 0.3) << "with the bytes received so far";
  // The second play joins the running download instead of opening another.
  EXPECT_EQ(agent().downloadsInFlight(), 1u);
  // The server lists a request once it has answered it whole.
  auto downloads = [&] {
    auto all = Requests();
    return std::count(all.begin(), all.end(), "GET /audios/again.wav");
  };
  StepUntil([&] { return agent().bytePeek().count("again.wav") > 0 && downloads() > 0; }, 15);
  EXPECT_EQ(downloads(), 1) << "one download";
}

TEST_F(StreamPlayTest, FilesThatAreNotPlayableWAVAreRefusedWithALog) {
  std::string hostile = t7test::Wav(700, 0.1, 24000);
  PutI16(hostile, 32, 0);
  Put("audios/hostile.wav", hostile);
  Put("audios/text.wav", std::string(100, 'x'));
  struct Case {
    const char* name;
    const char* log;
  } cases[] = {{"hostile.wav", "WAV header refused: block align 0"}, {"text.wav", "not a RIFF file"}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    agent().PlayWithStream(c.name, 0);
    // The refusal comes only after bytes have arrived, so the test waits for the log instead of
    // checking at once.
    StepUntil([&] { return Logged(Engine::LogType::Warning, c.log); }, 15);
    EXPECT_TRUE(Logged(Engine::LogType::Warning, std::string("streamed audio ") + c.name));
    EXPECT_TRUE(Logged(Engine::LogType::Warning, c.log));
    EXPECT_FALSE(agent().StreamingPlayer()->isPlaying());
  }
  // A file that is not there is silently not played.
  const auto before = logs.size();
  agent().PlayWithStream("absent.wav", 0);
  Frames(5);
  // Comparing the number of logs catches a message of any wording or level.
  EXPECT_EQ(logs.size(), before);
  EXPECT_EQ(agent().downloadsInFlight(), 0u);
}

}  // namespace
