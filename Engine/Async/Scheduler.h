#pragma once
// Frame-bound waits for coroutines. Each wait registers the suspended coroutine with the
// scheduler, which resumes it at its point of the frame once its condition holds. A wait
// registered while its point is being processed is looked at the next frame, so
// `co_await NextFrame()` always lets one whole frame pass.
#include <coroutine>
#include <functional>
#include <stdexcept>

#include "Engine/Core/FrameLoop.h"

namespace Engine::Async {

class Scheduler {
 public:
  using Condition = std::function<bool()>;  // true: resume now

  // Resume `h` at `phase` of a later frame once `ready` answers true (checked once per
  // frame at that point; an empty condition resumes at the next such point).
  static void Schedule(FramePhase phase, std::coroutine_handle<> h, Condition ready = {});

  // Number of waits not yet resumed (tests, diagnostics).
  static std::size_t Pending();

  // Resumes every pending wait with a Cancelled exception thrown from its co_await, so
  // each waiting coroutine unwinds to its end and frees itself (shutdown, test teardown).
  static void CancelAll();
  static bool Cancelling();
  // Throws Cancelled while CancelAll runs; every frame-bound awaiter calls it on resume.
  static void ThrowIfCancelling();
};

struct Cancelled : std::runtime_error {
  Cancelled() : std::runtime_error("the wait was cancelled") {}
};

// Resumes at the next frame's update point.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const { Scheduler::Schedule(FramePhase::Update, h); }
  void await_resume() const { Scheduler::ThrowIfCancelling(); }
};

// Resumes at the next occurrence of a given point (LateUpdate, EndOfFrame, FixedUpdate).
struct Yield {
  FramePhase phase;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const { Scheduler::Schedule(phase, h); }
  void await_resume() const { Scheduler::ThrowIfCancelling(); }
};

// Polled once per frame at the update point; does not suspend when already true. Name it
// before awaiting it when the predicate is a capturing lambda: GCC 12 destroys a capturing
// lambda built inside the co_await expression twice.
struct WaitUntil {
  std::function<bool()> predicate;
  bool await_ready() const { return predicate(); }
  void await_suspend(std::coroutine_handle<> h) const { Scheduler::Schedule(FramePhase::Update, h, predicate); }
  void await_resume() const { Scheduler::ThrowIfCancelling(); }
};

// Seconds of scaled frame time (Time::time) or of real time.
struct Delay {
  double seconds;
  bool realtime = false;
  bool await_ready() const noexcept { return seconds <= 0; }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const { Scheduler::ThrowIfCancelling(); }
};
inline Delay DelayRealtime(double seconds) { return Delay{seconds, true}; }

}  // namespace Engine::Async
