#pragma once
// The one frame loop of the process. Each frame, in order:
//   1. pumps (network: curl multi, WebSocket io_context) — AddPump
//   2. fixed steps, as many as fit the elapsed game time (components' FixedUpdate, FixedUpdate hooks)
//   3. update point: awaits and routines resumed here, then components' Update, Update hooks
//   4. late update point: components' LateUpdate, LateUpdate hooks
//   5. end of frame point (routines waiting for the end of the frame, EndOfFrame hooks)
// Everything runs on the thread that calls Step/Run.
#include <cstdint>
#include <functional>
#include <vector>

namespace Engine {

enum class FramePhase { Pump, FixedUpdate, Update, LateUpdate, EndOfFrame };

class FrameLoop {
 public:
  using Hook = std::function<void()>;

  static FrameLoop& Main();

  // Hooks run in the order added within their phase; the id removes them. A hook may
  // add or remove hooks while it runs (changes take effect the next frame).
  int Add(FramePhase phase, Hook hook);
  int AddPump(Hook hook) { return Add(FramePhase::Pump, std::move(hook)); }
  void Remove(int id);

  // One whole frame. `dt` is the unscaled frame time to account; negative measures the
  // real time since the previous frame (the normal case outside tests).
  void Step(double dt = -1.0);

  // Steps frames until Application::Quit is called or `maxFrames` frames ran (0: no
  // limit). `fps` > 0 paces frames to that rate (the loop waits for the next frame's
  // deadline, it never spins); 0 runs as fast as possible. Returns the quit exit code.
  int Run(double fps, std::uint64_t maxFrames = 0);

  // Whether a frame is being stepped right now (nested Step calls are refused).
  bool InFrame() const { return inFrame_; }

 private:
  struct Entry {
    int id;
    FramePhase phase;
    Hook hook;
    bool removed = false;
  };
  void RunPhase(FramePhase phase);

  std::vector<Entry> hooks_;
  int nextId_ = 1;
  bool inFrame_ = false;
  double lastRealTime_ = -1.0;
};

}  // namespace Engine
