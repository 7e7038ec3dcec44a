#pragma once
// Frame-stepped routines: generators that yield what to wait for before they are advanced
// again. A routine runs on behalf of a component and stops when that component's object is
// destroyed or switched off.
//
//   Engine::Routine Blink(Light* l) {
//     for (;;) { l->on = !l->on; co_yield Engine::WaitForSeconds{0.5}; }
//   }
//   auto handle = Engine::StartRoutine(component, Blink(light));
//
// Yielding nothing (co_yield Engine::NextStep{}) waits one frame; yielding another Routine
// waits until it has ended.
#include <coroutine>
#include <exception>
#include <memory>
#include <utility>
#include <variant>

#include "Engine/Core/Scene.h"

namespace Engine {

struct NextStep {};  // one frame
struct WaitForSeconds {
  double seconds = 0;  // scaled frame time
};
struct WaitForSecondsRealtime {
  double seconds = 0;
};
struct WaitForEndOfFrame {};
struct WaitForFixedUpdate {};

// A condition that the runner polls once per frame at the update point.
class CustomYieldInstruction {
 public:
  virtual ~CustomYieldInstruction() = default;
  virtual bool keepWaiting() = 0;
};

class Routine;

using YieldValue = std::variant<NextStep, WaitForSeconds, WaitForSecondsRealtime, WaitForEndOfFrame,
                                WaitForFixedUpdate, std::shared_ptr<CustomYieldInstruction>, std::shared_ptr<Routine>>;

class Routine {
 public:
  struct promise_type {
    YieldValue current;
    std::exception_ptr error;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    template <class Y>
    std::suspend_always yield_value(Y&& v) {
      current = ToYield(std::forward<Y>(v));
      return {};
    }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }

  bool Valid() const { return static_cast<bool>(h_); }
  // Advances to the next yield: true if it yielded, false once it has ended. An exception
  // thrown inside the routine is rethrown here.
  bool MoveNext();
  const YieldValue& Current() const { return h_.promise().current; }
  bool Done() const { return !h_ || h_.done(); }

 private:
  explicit Routine(std::coroutine_handle<promise_type> h) : h_(h) {}

  template <class Y>
  static YieldValue ToYield(Y&& v) {
    using D = std::decay_t<Y>;
    if constexpr (std::is_same_v<D, Routine>)
      return std::make_shared<Routine>(std::move(v));
    else if constexpr (std::is_same_v<D, std::nullptr_t>)
      return NextStep{};
    else if constexpr (std::is_convertible_v<D, std::shared_ptr<CustomYieldInstruction>>)
      return std::shared_ptr<CustomYieldInstruction>(std::forward<Y>(v));
    else
      return YieldValue(std::forward<Y>(v));
  }

  std::coroutine_handle<promise_type> h_;
};

// A started routine. Stop is safe at any time, also from inside the routine itself.
class RoutineHandle {
 public:
  struct State;
  RoutineHandle() = default;
  explicit RoutineHandle(std::shared_ptr<State> s) : s_(std::move(s)) {}
  bool IsRunning() const;
  void Stop() const;
  explicit operator bool() const { return s_ != nullptr; }

 private:
  std::shared_ptr<State> s_;
};

// Runs the routine to its first yield now, then steps it from the frame loop. An exception
// inside a routine ends it and is written to the engine log.
RoutineHandle StartRoutine(Component* owner, Routine routine);
void StopAllRoutines(Component* owner);
std::size_t RunningRoutineCount();

}  // namespace Engine
