/*
 * Drives the process frame by frame on the calling thread: Run paces repeated calls to Step, and
 * Step updates the Time fields before any hook or scene callback runs. The fixed, update and late
 * update hooks run ahead of the scene's matching pass. All phases share one hook list, so removal
 * during a frame only marks an entry and the erase waits until Step ends.
 */
#include "Engine/Core/FrameLoop.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "Engine/Core/Application.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Time.h"

namespace Engine {
namespace {
// A long stall (a debugger, a blocking probe) must not turn into hundreds of fixed steps.
constexpr double kMaxDelta = 1.0 / 3.0;
// Bounds the catch-up work of one frame, so slow fixed steps cannot keep adding more of
// themselves.
constexpr int kMaxFixedStepsPerFrame = 8;
}  // namespace

FrameLoop& FrameLoop::Main() {
  static FrameLoop loop;
  return loop;
}

int FrameLoop::Add(FramePhase phase, Hook hook) {
  int id = nextId_++;
  hooks_.push_back(Entry{id, phase, std::move(hook)});
  return id;
}

void FrameLoop::Remove(int id) {
  for (auto& e : hooks_)
    if (e.id == id) e.removed = true;
  // Erasing during a frame would shift the entries RunPhase is indexing.
  if (!inFrame_) std::erase_if(hooks_, [](const Entry& e) { return e.removed; });
}

void FrameLoop::RunPhase(FramePhase phase) {
  std::size_t n = hooks_.size();  // hooks added now run from the next frame
  for (std::size_t i = 0; i < n; ++i) {
    if (hooks_[i].removed || hooks_[i].phase != phase) continue;
    auto hook = hooks_[i].hook;  // the vector may grow while it runs
    try {
      hook();
    } catch (const std::exception& e) {
      Debug::LogException(e);
    }
  }
}

void FrameLoop::Step(double dt) {
  if (inFrame_) throw std::logic_error("FrameLoop::Step called from inside a frame");
  inFrame_ = true;
  double now = Time::realtimeSinceStartup();
  // The first measured frame has no predecessor and gets a delta of zero.
  if (dt < 0) dt = lastRealTime_ < 0 ? 0.0 : now - lastRealTime_;
  lastRealTime_ = now;
  if (dt > kMaxDelta) dt = kMaxDelta;

  Time::s_frameCount += 1;
  Time::s_unscaledDelta = dt;
  Time::s_deltaTime = dt * Time::s_timeScale;
  Time::s_unscaledTime += dt;
  Time::s_time += Time::s_deltaTime;

  Scene& scene = Scene::Active();
  RunPhase(FramePhase::Pump);

  Time::s_fixedAccumulator += Time::s_deltaTime;
  for (int i = 0; i < kMaxFixedStepsPerFrame && Time::s_fixedAccumulator >= Time::s_fixedDelta; ++i) {
    Time::s_fixedAccumulator -= Time::s_fixedDelta;
    RunPhase(FramePhase::FixedUpdate);
    scene.FixedUpdate();
  }
  // More than a whole step left after the cap is dropped; a smaller remainder carries over to the
  // next frame.
  if (Time::s_fixedAccumulator > Time::s_fixedDelta) Time::s_fixedAccumulator = 0;

  RunPhase(FramePhase::Update);
  scene.Update();
  RunPhase(FramePhase::LateUpdate);
  scene.LateUpdate();
  RunPhase(FramePhase::EndOfFrame);
  scene.Sweep();

  std::erase_if(hooks_, [](const Entry& e) { return e.removed; });
  inFrame_ = false;
}

int FrameLoop::Run(double fps, std::uint64_t maxFrames) {
  using clock = std::chrono::steady_clock;
  auto period = fps > 0 ? std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fps))
                        : clock::duration::zero();
  auto next = clock::now();
  std::uint64_t frames = 0;
  while (!Application::quitRequested() && (maxFrames == 0 || frames < maxFrames)) {
    Step();
    ++frames;
    if (period > clock::duration::zero()) {
      // Advancing the deadline rather than sleeping a fixed time absorbs the time the frame itself
      // took.
      next += period;
      auto now = clock::now();
      if (next < now)
        next = now;  // late frames do not pile up
      else
        std::this_thread::sleep_until(next);  // pacing to the target rate, not polling
    }
  }
  Application::RaiseQuit();
  return Application::exitCode();
}

}  // namespace Engine
