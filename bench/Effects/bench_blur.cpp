// The blurred backdrop of a 1280x720 picture (down-sampled by 8, two iterations of the
// blur pair) against a plain separable box blur written straightforwardly over the same
// picture at full size, timed alternately in one run. Target: the backdrop at most 1.5x
// the plain blur, so showing it behind a dialog costs little per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/RenderTexture.h"
#include "effects/ScreenEffects.h"

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kW = 1280, kH = 720;

std::shared_ptr<Engine::RenderTexture> Picture() {
  auto rt = std::make_shared<Engine::RenderTexture>(kW, kH);
  auto& px = rt->pixels();
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 24);
  return rt;
}

// Radius 2 along x then along y, each texel summed afresh.
void PlainBoxBlur(const std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& tmp, std::vector<std::uint8_t>& out) {
  auto pass = [](const std::vector<std::uint8_t>& src, std::vector<std::uint8_t>& dst, bool alongX) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        for (int c = 0; c < 4; ++c) {
          int sum = 0;
          for (int k = -2; k <= 2; ++k) {
            const int sx = alongX ? std::clamp(x + k, 0, kW - 1) : x;
            const int sy = alongX ? y : std::clamp(y + k, 0, kH - 1);
            sum += src[(static_cast<std::size_t>(sy) * kW + sx) * 4 + c];
          }
          dst[(static_cast<std::size_t>(y) * kW + x) * 4 + c] = static_cast<std::uint8_t>(sum / 5);
        }
  };
  pass(in, tmp, true);
  pass(tmp, out, false);
}

double g_ratio = 0;

void BM_BackdropAgainstPlainBoxBlur(benchmark::State& state) {
  Engine::Debug::SetConsoleEnabled(false);
  auto pic = Picture();
  Engine::Screen::SetSize(kW, kH);
  Engine::Screen::SetPicture(pic);
  auto* camGo = Engine::GameObject::Create("Main Camera");
  camGo->tag = "MainCamera";
  camGo->AddComponent<Engine::Camera>();
  auto* blur = effects::BlurUtility::GetOrCreate();
  blur->blurMat = std::make_shared<Engine::Material>(effects::kBlurShader);
  auto target = blur->BlurTexture();
  std::vector<std::uint8_t> tmp(pic->pixels().size()), out(pic->pixels().size());
  Clock::duration tBlur{}, tPlain{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    blur->Render(nullptr, target);
    auto t1 = Clock::now();
    PlainBoxBlur(pic->pixels(), tmp, out);
    auto t2 = Clock::now();
    benchmark::DoNotOptimize(target->pixels().data());
    benchmark::DoNotOptimize(out.data());
    tBlur += t1 - t0;
    tPlain += t2 - t1;
  }
  g_ratio = static_cast<double>(tBlur.count()) / static_cast<double>(tPlain.count());
  state.counters["ratio"] = g_ratio;
  blur->Dispose();
}
BENCHMARK(BM_BackdropAgainstPlainBoxBlur)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("backdrop blur / plain box blur: %.3f (target <= 1.5)\n", g_ratio);
  return g_ratio <= 1.5 ? 0 : 1;
}
