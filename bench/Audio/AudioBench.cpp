// The mixer and the streamed-sample reader, each against what it must beat, in one run:
//   mix32     32 looping players of 48 kHz stereo (and 32 streamed ones) mixed by the mixing
//             thread into an unpaced null output: seconds of sound per second of one core
//             (target: >= 200x real time), with every allocation on the mixing thread
//             counted (target: none)
//   resample  the converter decoded clips go through (libsoxr) against SDL's audio stream,
//             44.1 kHz to 48 kHz: time, and the residual left after fitting the ideal tone
//             (noise and distortion, dB below the tone), the two timed in alternating order;
//             and the residual of a streamed clip through the mixer's own interpolation
//   reader    the sample reader decoding 16-bit samples from the growing stream buffer
//             against a plain memcpy-and-convert loop over the same bytes, the two timed
//             in alternating order (target: at most 2x the baseline)
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioOutput.h"
#include "Engine/Audio/AudioSettings.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Audio/AudioSystem.h"
#include "Engine/Audio/WavWriter.h"
#include "Engine/Core/FrameLoop.h"
#include "Engine/Core/Scene.h"
#include "audio/AudioHead.h"
#include "audio/SoundAgent.h"

// The replacement operators pair malloc with free; GCC cannot see that they belong together.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// ---- a counting allocator: every allocation made on a thread that asked to be watched ----
namespace {
thread_local bool t_watched = false;
std::atomic<long> g_watchedAllocations{0};
}  // namespace

void* operator new(std::size_t n) {
  if (t_watched) g_watchedAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace Engine::Audio;
using Clock = std::chrono::steady_clock;

template <class F>
double Seconds(F&& f) {
  auto t0 = Clock::now();
  f();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The null output, unpaced, whose thread has itself watched from its first block on.
class WatchedOutput : public ThreadedOutput {
 public:
  WatchedOutput() : ThreadedOutput(/*paced=*/false, 512) {}
  std::string name() const override { return "watched null"; }

 protected:
  void Consume(const float*, int) override { t_watched = true; }
};

struct MixSummary {
  double realtime = 0;  // decoded players; streamed ones are reported beside them
  double streamedRealtime = 0;
  long allocations = 0;
  bool ran = false;
} g_mix;

struct ReaderSummary {
  double ratio = 0;
  bool identical = true;
  bool ran = false;
} g_reader;

void Mix32Players(benchmark::State& state) {
  // 10 s of a 48 kHz stereo tone, looped by every player.
  std::vector<float> pcm(48000 * 10 * 2);
  for (std::size_t i = 0; i < pcm.size() / 2; ++i)
    pcm[2 * i] = pcm[2 * i + 1] = static_cast<float>(0.01 * std::sin(static_cast<double>(i) * 0.05));
  auto clip = AudioClip::FromSamples("tone", pcm, 2, 48000);
  // The streamed case reads the same sound through the sound agent's reader.
  auto wav = EncodeWav(pcm, 2, 48000, 16);
  auto buffer = std::make_shared<T7Framework::Audio::StreamBuffer>();
  buffer->Append(wav.data(), wav.size());
  const bool streamed = state.range(0) != 0;

  std::vector<Engine::GameObject*> objects;
  for (int i = 0; i < 32; ++i) {
    std::shared_ptr<AudioClip> c = clip;
    if (streamed) {
      auto st = std::make_shared<T7Framework::Audio::StreamState>();
      st->bytes = buffer;
      T7Framework::Audio::ParseHead(std::span(wav.data(), wav.size()), st->head);
      st->waitSeconds = std::make_shared<std::atomic<double>>(2.5);
      c = AudioClip::Create(
          "stream", st->head.samplesLength, 2, 48000, true,
          [st](float* d, int n) { T7Framework::Audio::ReadStreamSamples(*st, d, n); },
          [st](int pos) { st->position.store(static_cast<std::int64_t>(pos) * 2); });
    }
    auto* go = Engine::GameObject::Create("player");
    auto* src = go->AddComponent<AudioSource>();
    src->setClip(std::move(c));
    src->setLoop(true);
    src->Play();
    objects.push_back(go);
  }
  AudioSettings::SetOutput(std::make_unique<WatchedOutput>());
  Engine::FrameLoop::Main().Step(0.0);  // hands the plays over
  const auto& core = AudioSystem::Get().core();

  double seconds = 0, frames = 0;
  long allocations = 0;
  for (auto _ : state) {
    // The mixing thread renders flat out; what it managed over a stretch of wall time.
    const long before = g_watchedAllocations.load();
    const auto f0 = core.renderedFrames();
    seconds += Seconds([] { std::this_thread::sleep_for(std::chrono::milliseconds(500)); });
    frames += static_cast<double>(core.renderedFrames() - f0);
    allocations += g_watchedAllocations.load() - before;
  }
  AudioSettings::SetOutput(std::make_unique<NullOutput>());
  for (auto* go : objects) Engine::Scene::Destroy(go);
  Engine::FrameLoop::Main().Step(0.0);

  const double realtime = frames / 48000.0 / seconds;
  (streamed ? g_mix.streamedRealtime : g_mix.realtime) = realtime;
  g_mix.allocations += allocations;
  g_mix.ran = true;
  state.counters["x_realtime"] = realtime;
  state.counters["allocations"] = static_cast<double>(allocations);
}

void Reader_VsMemcpyConvert(benchmark::State& state) {
  // 8 MiB of 16-bit samples behind a canonical header.
  std::vector<float> pcm(4u << 20);
  for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<float>(0.5 * std::sin(static_cast<double>(i) * 0.01));
  auto wav = EncodeWav(pcm, 2, 48000, 16);
  auto buffer = std::make_shared<T7Framework::Audio::StreamBuffer>();
  buffer->Append(wav.data(), wav.size());
  T7Framework::Audio::StreamState st;
  st.bytes = buffer;
  T7Framework::Audio::ParseHead(std::span(wav.data(), wav.size()), st.head);
  st.waitSeconds = std::make_shared<std::atomic<double>>(2.5);
  const std::size_t samples = pcm.size();
  constexpr int kBlock = 1024;  // what the mixer asks for at a time (512 stereo frames)
  std::vector<float> a(samples), b(samples);
  std::vector<std::uint8_t> scratch(kBlock * 2);

  auto ours = [&] {
    st.position = 0;
    for (std::size_t at = 0; at < samples; at += kBlock) T7Framework::Audio::ReadStreamSamples(st, a.data() + at, kBlock);
  };
  // The baseline: copy each block's bytes out, then convert them.
  auto base = [&] {
    const std::uint8_t* body = wav.data() + 44;
    for (std::size_t at = 0; at < samples; at += kBlock) {
      std::memcpy(scratch.data(), body + at * 2, kBlock * 2);
      for (int k = 0; k < kBlock; ++k)
        b[at + k] = static_cast<float>(static_cast<std::int16_t>(scratch[2 * k] | (scratch[2 * k + 1] << 8))) *
                    (1.0f / 32768.0f);
    }
  };
  double tOurs = 0, tBase = 0;
  bool flip = false;
  for (auto _ : state) {
    double t;
    // Alternating the order keeps cache and frequency effects off one side.
    if (flip) {
      tBase += Seconds(base);
      t = Seconds(ours);
    } else {
      t = Seconds(ours);
      tBase += Seconds(base);
    }
    flip = !flip;
    tOurs += t;
    if (a != b) g_reader.identical = false;
    benchmark::DoNotOptimize(a.data());
    benchmark::DoNotOptimize(b.data());
    state.SetIterationTime(t);
  }
  g_reader.ratio = tOurs / tBase;
  g_reader.ran = true;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * samples * 2));
  state.counters["ratio"] = g_reader.ratio;
  state.counters["identical"] = g_reader.identical ? 1 : 0;
}

// Noise and distortion of `s` as a tone of `hz` at `rate`: the least-squares fit of a sine
// and a cosine is removed, and what is left is compared with the fit (dB, lower is cleaner).
double ResidualDb(const std::vector<float>& s, double hz, int rate) {
  const std::size_t from = s.size() / 10, to = s.size() - s.size() / 10;
  double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
  for (std::size_t i = from; i < to; ++i) {
    const double w = 2 * M_PI * hz * static_cast<double>(i) / rate;
    const double si = std::sin(w), co = std::cos(w);
    ss += si * si, cc += co * co, sc += si * co, ys += s[i] * si, yc += s[i] * co;
  }
  const double det = ss * cc - sc * sc;
  const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
  double fit = 0, rest = 0;
  for (std::size_t i = from; i < to; ++i) {
    const double w = 2 * M_PI * hz * static_cast<double>(i) / rate;
    const double f = a * std::sin(w) + b * std::cos(w);
    fit += f * f;
    rest += (s[i] - f) * (s[i] - f);
  }
  return 10 * std::log10(rest / fit);
}

struct ResampleSummary {
  double soxrMs = 0, sdlMs = 0, soxrDb = 0, sdlDb = 0, streamDb = 0;
  bool ran = false;
} g_resample;

std::vector<float> SdlResample(const std::vector<float>& in, int from, int to) {
  SDL_AudioStream* st = SDL_NewAudioStream(AUDIO_F32SYS, 1, from, AUDIO_F32SYS, 1, to);
  SDL_AudioStreamPut(st, in.data(), static_cast<int>(in.size() * sizeof(float)));
  SDL_AudioStreamFlush(st);
  std::vector<float> out(static_cast<std::size_t>(SDL_AudioStreamAvailable(st)) / sizeof(float));
  SDL_AudioStreamGet(st, out.data(), static_cast<int>(out.size() * sizeof(float)));
  SDL_FreeAudioStream(st);
  return out;
}

// A streamed clip of `in` at `from` through the mixing core itself (linear interpolation),
// left channel of the mix.
std::vector<float> StreamedThroughMixer(const std::vector<float>& in, int from) {
  auto next = std::make_shared<std::size_t>(0);
  auto clip = AudioClip::Create(
      "stream", static_cast<int>(in.size()), 1, from, true,
      [&in, next](float* d, int n) {
        for (int i = 0; i < n; ++i) d[i] = *next < in.size() ? in[(*next)++] : 0.0f;
      },
      [next](int pos) { *next = static_cast<std::size_t>(pos); });
  auto core = std::make_unique<MixerCore>();
  StreamCursor cursor(1);
  Command vol;
  vol.kind = Command::Kind::Volume;
  vol.value = 1;
  core->Push(vol);
  Command play;
  play.kind = Command::Kind::Play;
  play.generation = 1;
  play.clip = clip.get();
  play.cursor = &cursor;
  core->Push(play);
  const std::size_t frames = in.size() * kMixRate / static_cast<std::size_t>(from);
  std::vector<float> block(512 * 2), left;
  for (std::size_t done = 0; done < frames; done += 512) {
    core->Render(block.data(), 512);
    for (int i = 0; i < 512; ++i) left.push_back(block[2 * i]);
  }
  return left;
}

void Resample_SoxrVsSdl(benchmark::State& state) {
  // 10 s of a high tone, where a converter's imaging and aliasing show most.
  constexpr double kHz = 9000;
  std::vector<float> in(441000);
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * kHz * i / 44100.0));
  std::vector<float> a, b;
  double tSoxr = 0, tSdl = 0;
  bool flip = false;
  for (auto _ : state) {
    auto soxr = [&] { a = Resample(in, 1, 44100, 48000); };
    auto sdl = [&] { b = SdlResample(in, 44100, 48000); };
    double t;
    if (flip) {
      tSdl += Seconds(sdl);
      t = Seconds(soxr);
    } else {
      t = Seconds(soxr);
      tSdl += Seconds(sdl);
    }
    flip = !flip;
    tSoxr += t;
    state.SetIterationTime(t);
  }
  const double n = static_cast<double>(state.iterations());
  g_resample = {tSoxr / n * 1000, tSdl / n * 1000, ResidualDb(a, kHz, 48000), ResidualDb(b, kHz, 48000),
                ResidualDb(StreamedThroughMixer(in, 44100), kHz, 48000), true};
  state.counters["soxr_ms"] = g_resample.soxrMs;
  state.counters["sdl_ms"] = g_resample.sdlMs;
  state.counters["soxr_dB"] = g_resample.soxrDb;
  state.counters["sdl_dB"] = g_resample.sdlDb;
  state.counters["stream_dB"] = g_resample.streamDb;
}

BENCHMARK(Mix32Players)->Arg(0)->Arg(1)->ArgName("streamed")->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(Reader_VsMemcpyConvert)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(16);
BENCHMARK(Resample_SoxrVsSdl)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bool ok = true;
  if (g_mix.ran) {
    std::printf("mix 32 players: %.0fx real time (target >= 200x: %s; streamed through the reader: %.0fx), "
                "%ld allocation(s) on the mixing thread (target 0: %s)\n",
                g_mix.realtime, g_mix.realtime >= 200 ? "met" : "MISSED", g_mix.streamedRealtime, g_mix.allocations,
                g_mix.allocations == 0 ? "met" : "MISSED");
    ok = ok && g_mix.allocations == 0;
  }
  if (g_resample.ran)
    std::printf("resample 10 s, 44.1 to 48 kHz: libsoxr %.1f ms, %.0f dB residual; SDL stream %.1f ms, %.0f dB "
                "residual; streamed clips in the mixer (cubic) %.0f dB residual\n",
                g_resample.soxrMs, g_resample.soxrDb, g_resample.sdlMs, g_resample.sdlDb, g_resample.streamDb);
  if (g_reader.ran) {
    std::printf("sample reader / memcpy-and-convert: %.2f (target <= 2: %s)%s\n", g_reader.ratio,
                g_reader.ratio <= 2 ? "met" : "MISSED", g_reader.identical ? "" : " SAMPLES DIFFER");
    ok = ok && g_reader.identical;
  }
  return ok ? 0 : 1;
}
