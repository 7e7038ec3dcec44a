#include "Engine/Async/Scheduler.h"

#include "Engine/Core/ProcessState.h"
#include <array>
#include <vector>

#include "Engine/Core/Time.h"

namespace Engine::Async {
namespace {

struct Wait {
  std::coroutine_handle<> handle;
  Scheduler::Condition ready;
};

struct Queues {
  std::array<std::vector<Wait>, 5> waits;
  std::array<int, 5> hookIds{};
  bool hooked = false;
};

Queues& Q() {
  static Queues q;
  return q;
}

void Process(FramePhase phase) {
  auto& list = Q().waits[static_cast<int>(phase)];
  if (list.empty()) return;
  // Waits added while we resume others belong to a later frame.
  std::vector<Wait> current;
  current.swap(list);
  std::vector<Wait> keep;
  for (std::size_t i = 0; i < current.size(); ++i) {
    auto& w = current[i];
    bool go = true;
    try {
      go = !w.ready || w.ready();
    } catch (...) {
      go = true;  // a throwing condition releases the waiter rather than hanging it forever
    }
    if (go)
      w.handle.resume();
    else
      keep.push_back(std::move(w));
  }
  // Re-queue the ones still waiting ahead of any added during this pass.
  keep.insert(keep.end(), std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
  list.swap(keep);
}

void EnsureHooked() {
  auto& q = Q();
  if (q.hooked) return;
  q.hooked = true;
  for (auto phase : {FramePhase::FixedUpdate, FramePhase::Update, FramePhase::LateUpdate, FramePhase::EndOfFrame}) {
    q.hookIds[static_cast<int>(phase)] = FrameLoop::Main().Add(phase, [phase] { Process(phase); });
  }
}

}  // namespace

void Scheduler::Schedule(FramePhase phase, std::coroutine_handle<> h, Condition ready) {
  EnsureHooked();
  Q().waits[static_cast<int>(phase)].push_back(Wait{h, std::move(ready)});
}

std::size_t Scheduler::Pending() {
  std::size_t n = 0;
  for (auto& l : Q().waits) n += l.size();
  return n;
}

namespace {
bool g_cancelling = false;
}

bool Scheduler::Cancelling() { return g_cancelling; }

void Scheduler::ThrowIfCancelling() {
  if (g_cancelling) throw Cancelled();
}

void Scheduler::CancelAll() {
  g_cancelling = true;
  // A coroutine that catches the cancellation and waits again is cancelled again; the
  // bound stops one that does so forever.
  for (int round = 0; round < 100 && Pending() > 0; ++round) {
    for (auto& l : Q().waits) {
      std::vector<Wait> current;
      current.swap(l);
      for (auto& w : current) w.handle.resume();
    }
  }
  g_cancelling = false;
}

void Delay::await_suspend(std::coroutine_handle<> h) const {
  if (realtime) {
    double until = Time::realtimeSinceStartup() + seconds;
    Scheduler::Schedule(FramePhase::Update, h, [until] { return Time::realtimeSinceStartup() >= until; });
  } else {
    double until = Time::time() + seconds;
    Scheduler::Schedule(FramePhase::Update, h, [until] { return Time::time() >= until; });
  }
}

namespace {
// Work in flight belongs to the state being reset: it is unwound before anything else.
const ProcessStateReset g_reset{"Scheduler", ResetStage::Work, &Scheduler::CancelAll};
}  // namespace

}  // namespace Engine::Async
