/*
 * Pulls sound from a render function in blocks and hands each block to Consume. ThreadedOutput
 * does this on its own thread, from Start until Stop has joined it; CaptureOutput can instead
 * render on the caller's thread through RenderNow. Captured sound goes into a fixed buffer, with
 * frames_ telling readers how much of it is filled.
 */
#include "Engine/Audio/AudioOutput.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "Engine/Audio/Mixing.h"

namespace Engine::Audio {

ThreadedOutput::ThreadedOutput(bool paced, int blockFrames)
    : paced_(paced), blockFrames_(blockFrames), block_(static_cast<std::size_t>(blockFrames) * kMixChannels) {}

ThreadedOutput::~ThreadedOutput() { ThreadedOutput::Stop(); }

void ThreadedOutput::Start(RenderFn render) {
  // Joins an earlier thread first, since assigning to a std::thread that is still joinable ends
  // the process. render_ is set before the new thread can read it.
  Stop();
  render_ = std::move(render);
  running_.store(true);
  thread_ = std::thread([this] { Run(); });
}

void ThreadedOutput::Stop() {
  running_.store(false);
  // Waits for the block in progress, its sleep included, so the mixing thread must not call Stop
  // itself.
  if (thread_.joinable()) thread_.join();
}

void ThreadedOutput::Run() {
  using Clock = std::chrono::steady_clock;
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
      static_cast<double>(blockFrames_) / kMixRate));
  auto deadline = Clock::now();
  while (running_.load(std::memory_order_relaxed)) {
    render_(block_.data(), blockFrames_);
    Consume(block_.data(), blockFrames_);
    if (!paced_) continue;
    // A sound card does not catch up on time it lost (a stalled machine): after a long
    // stall the clock restarts from now instead of rendering the backlog in a burst.
    deadline += period;
    const auto now = Clock::now();
    // When 150 ms late, the deadlines lie in the past and blocks follow without sleep until the
    // lag is made up; when 250 ms late, the lag is dropped.
    if (now - deadline > std::chrono::milliseconds(200)) deadline = now;
    std::this_thread::sleep_until(deadline);
  }
}

CaptureOutput::CaptureOutput(double seconds, bool manual)
    : ThreadedOutput(true), manual_(manual),
      data_(static_cast<std::size_t>(std::max(0.0, seconds) * kMixRate) * kMixChannels) {}

void CaptureOutput::Start(RenderFn render) {
  if (!manual_) {
    ThreadedOutput::Start(std::move(render));
    return;
  }
  manualRender_ = std::move(render);
}

void CaptureOutput::Stop() {
  if (!manual_) ThreadedOutput::Stop();
  manualRender_ = nullptr;
}

void CaptureOutput::RenderNow(int frames) {
  if (!manualRender_) throw std::logic_error("the capture output is not started (or not manual)");
  constexpr int kBlock = 480;
  manualBlock_.resize(static_cast<std::size_t>(kBlock) * kMixChannels);
  // 1000 frames are rendered as 480, 480 and 40.
  while (frames > 0) {
    const int n = std::min(frames, kBlock);
    manualRender_(manualBlock_.data(), n);
    Consume(manualBlock_.data(), n);
    frames -= n;
  }
}

void CaptureOutput::Consume(const float* block, int frames) {
  const std::uint64_t at = frames_.load(std::memory_order_relaxed);
  const std::uint64_t capacity = data_.size() / kMixChannels;
  // The inner min keeps the unsigned subtraction from wrapping. With room for 1000 frames and 960
  // taken, a block of 480 keeps its first 40.
  const std::uint64_t n = std::min<std::uint64_t>(static_cast<std::uint64_t>(frames), capacity - std::min(at, capacity));
  if (n == 0) return;
  std::memcpy(data_.data() + at * kMixChannels, block, sizeof(float) * n * kMixChannels);
  // Published after the copy: a reader that loads this count with acquire also sees the samples
  // below it.
  frames_.store(at + n, std::memory_order_release);
}

std::vector<float> CaptureOutput::Captured() const {
  const std::uint64_t n = frames_.load(std::memory_order_acquire);
  return {data_.begin(), data_.begin() + static_cast<std::ptrdiff_t>(n * kMixChannels)};
}

}  // namespace Engine::Audio
