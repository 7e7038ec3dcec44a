/*
 * Steps coroutines from the frame loop. StartRoutine checks the owner, then Launch lists the
 * routine and runs it to its first yield through Advance, which records in State what that yield
 * waits for. From then on Step, hooked to three frame phases, ends routines whose owner is gone or
 * inactive and advances those that Ready lets through. All share the list in R(); stopping a
 * routine only clears its running flag, and Step erases it after its loop.
 */
#include "Engine/Async/Routine.h"

#include "Engine/Core/ProcessState.h"
#include <vector>

#include "Engine/Core/FrameLoop.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Time.h"

namespace Engine {

bool Routine::MoveNext() {
  if (!h_ || h_.done()) return false;
  h_.resume();
  // The promise only stores an exception, so it surfaces here once resume has returned. The
  // coroutine is then at its final suspend, and later calls return false.
  if (auto e = h_.promise().error) {
    h_.promise().error = nullptr;
    std::rethrow_exception(e);
  }
  return !h_.done();
}

struct RoutineHandle::State {
  Ref<Component> owner;
  Routine routine;
  bool running = true;
  // What the current yield waits for.
  FramePhase phase = FramePhase::Update;
  // A deadline in seconds on the clock that realtime selects; 0 means no timed wait.
  double until = 0;
  bool realtime = false;
  std::shared_ptr<CustomYieldInstruction> custom;
  std::shared_ptr<State> child;
  std::uint64_t readyFrame = 0;  // not before this frame
};

namespace {

using StatePtr = std::shared_ptr<RoutineHandle::State>;

struct Runner {
  std::vector<StatePtr> routines;
  bool hooked = false;
};

Runner& R() {
  static Runner r;
  return r;
}

bool OwnerAlive(const RoutineHandle::State& s) {
  Component* c = s.owner.get();
  return c && c->gameObject() && c->gameObject()->activeInHierarchy();
}

StatePtr Launch(Component* owner, Routine routine);

// Advances once and records what the new yield waits for.
void Advance(const StatePtr& s) {
  bool yielded = false;
  try {
    yielded = s->routine.MoveNext();
  } catch (const std::exception& e) {
    Debug::LogException(e);
    yielded = false;
  }
  // A routine that stopped itself from its own body also ends here, even though it yielded.
  if (!yielded || !s->running) {
    s->running = false;
    return;
  }
  s->custom.reset();
  s->child.reset();
  s->phase = FramePhase::Update;
  s->readyFrame = Time::frameCount() + 1;
  std::visit(
      [&](auto& y) {
        using Y = std::decay_t<decltype(y)>;
        if constexpr (std::is_same_v<Y, WaitForSeconds>) {
          s->until = Time::time() + y.seconds;
          s->realtime = false;
        } else if constexpr (std::is_same_v<Y, WaitForSecondsRealtime>) {
          s->until = Time::realtimeSinceStartup() + y.seconds;
          s->realtime = true;
        } else if constexpr (std::is_same_v<Y, WaitForEndOfFrame>) {
          s->phase = FramePhase::EndOfFrame;
          // The end of this frame is still ahead for a routine advanced in Update: yielding in
          // frame 10 resumes at the end of frame 10, where NextStep would wait for frame 11.
          s->readyFrame = Time::frameCount();
        } else if constexpr (std::is_same_v<Y, WaitForFixedUpdate>) {
          s->phase = FramePhase::FixedUpdate;
        } else if constexpr (std::is_same_v<Y, std::shared_ptr<CustomYieldInstruction>>) {
          s->custom = y;
        } else if constexpr (std::is_same_v<Y, std::shared_ptr<Routine>>) {
          // The child runs to its first yield at once and becomes a list entry of its own under
          // the same owner. Moving it out of the yielded value is why the const_cast below is
          // needed.
          s->child = Launch(s->owner.get(), std::move(*y));
        }
        if constexpr (!std::is_same_v<Y, WaitForSeconds> && !std::is_same_v<Y, WaitForSecondsRealtime>) s->until = 0;
      },
      const_cast<YieldValue&>(s->routine.Current()));
}

bool Ready(const RoutineHandle::State& s, FramePhase phase) {
  if (s.phase != phase || Time::frameCount() < s.readyFrame) return false;
  if (s.child && s.child->running) return false;
  if (s.until > 0 && (s.realtime ? Time::realtimeSinceStartup() : Time::time()) < s.until) return false;
  if (s.custom) {
    try {
      if (s.custom->keepWaiting()) return false;
    } catch (const std::exception& e) {
      // A condition that throws counts as met, so the routine goes on instead of waiting forever.
      Debug::LogException(e);
    }
  }
  return true;
}

void Step(FramePhase phase) {
  auto& r = R();
  std::size_t n = r.routines.size();  // routines started now are stepped from next frame
  for (std::size_t i = 0; i < n; ++i) {
    // Holds its own pointer because Advance may launch routines, and growing the vector would
    // invalidate a reference into it.
    StatePtr s = r.routines[i];
    if (!s->running) continue;
    // Checked before Ready, so a routine in a long wait ends too; switching the object back on
    // does not revive it.
    if (!OwnerAlive(*s)) {
      s->running = false;
      continue;
    }
    if (Ready(*s, phase)) Advance(s);
  }
  std::erase_if(r.routines, [](const StatePtr& s) { return !s->running; });
}

void EnsureHooked() {
  auto& r = R();
  if (r.hooked) return;
  r.hooked = true;
  // These are the phases Advance can record; a wait for any other would need its own hook here.
  for (auto phase : {FramePhase::FixedUpdate, FramePhase::Update, FramePhase::EndOfFrame})
    FrameLoop::Main().Add(phase, [phase] { Step(phase); });
}

StatePtr Launch(Component* owner, Routine routine) {
  EnsureHooked();
  auto s = std::make_shared<RoutineHandle::State>();
  s->owner = Ref<Component>(owner);
  s->routine = std::move(routine);
  // Listed before its first step, so StopAllRoutines called from within that step finds it.
  R().routines.push_back(s);
  Advance(s);
  return s;
}

}  // namespace

bool RoutineHandle::IsRunning() const { return s_ && s_->running; }

void RoutineHandle::Stop() const {
  if (!s_) return;
  s_->running = false;
  if (s_->child) s_->child->running = false;
}

RoutineHandle StartRoutine(Component* owner, Routine routine) {
  if (!owner) throw std::invalid_argument("StartRoutine: no component to run the routine on");
  if (!owner->gameObject() || !owner->gameObject()->activeInHierarchy())
    throw std::logic_error("StartRoutine: the object " + owner->name() + " is inactive");
  return RoutineHandle(Launch(owner, std::move(routine)));
}

void StopAllRoutines(Component* owner) {
  for (auto& s : R().routines)
    if (s->owner.get() == owner) s->running = false;
}

std::size_t RunningRoutineCount() {
  std::size_t n = 0;
  for (auto& s : R().routines) n += s->running ? 1 : 0;
  return n;
}

namespace {
// A fresh process runs no routine.
void StopAllRoutinesNow() {
  // Handles may outlive the list, so the flags are cleared first to make IsRunning answer false.
  for (auto& s : R().routines) s->running = false;
  R().routines.clear();
}

const ProcessStateReset g_reset{"Routines", ResetStage::Work, &StopAllRoutinesNow};
}  // namespace

}  // namespace Engine
