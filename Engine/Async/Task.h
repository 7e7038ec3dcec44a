#pragma once
// Awaitable tasks on C++20 coroutines.
//
// A coroutine returning Task<T> starts at once and runs until its first suspension; the
// Task is a shared handle on its result, so any number of holders may await it, poll it
// (IsDone, Result, Error) or attach continuations. Continuations run at the moment the
// task completes, on the thread that completes it (always the frame thread here).
//
// Waits that depend on the frame (NextFrame, WaitUntil, Delay, Yield) are resumed by the
// Scheduler at fixed points of the frame loop; see Scheduler.h.
//
// A running coroutine keeps its own state alive until it finishes, so dropping every Task
// of a running coroutine is safe: it runs to its end, and an exception it throws then is
// lost unless someone observes it — use Forget() for fire-and-forget work, which reports
// such an exception through the engine log.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Engine::Async {

template <class T = void>
class Task;

namespace detail {

struct StateBase {
  bool done = false;
  std::exception_ptr error;
  std::vector<std::function<void()>> continuations;
  std::coroutine_handle<> frame;  // owned: destroyed with the state

  StateBase() = default;
  StateBase(const StateBase&) = delete;
  StateBase& operator=(const StateBase&) = delete;
  ~StateBase() {
    if (frame) frame.destroy();
  }

  void Finish() {
    done = true;
    auto pending = std::move(continuations);
    continuations.clear();
    for (auto& c : pending) c();
  }

  void Then(std::function<void()> fn) {
    if (done)
      fn();
    else
      continuations.push_back(std::move(fn));
  }
};

template <class T>
struct State : StateBase {
  std::optional<T> value;
};
template <>
struct State<void> : StateBase {};

template <class T>
struct PromiseBase {
  // The running coroutine's hold on its own state; dropped when it finishes. The state
  // owns the frame, so the promise keeps only a plain pointer beside it: a second owning
  // pointer would make a cycle that is never freed.
  std::shared_ptr<State<T>> self = std::make_shared<State<T>>();
  State<T>* state = self.get();

  std::suspend_never initial_suspend() noexcept { return {}; }

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) noexcept {
      // Keep the state alive across the continuations, then let it go; if that was the
      // last reference the state destroys this (suspended) frame, which is allowed here.
      auto keep = std::move(h.promise().self);
      keep->Finish();
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void unhandled_exception() noexcept { state->error = std::current_exception(); }
};

}  // namespace detail

// The producer side of a Task without a coroutine: callbacks from the network, the SDK
// or a bound script complete it.
template <class T = void>
class TaskCompletionSource;

template <class T>
class Task {
 public:
  using value_type = T;

  struct promise_type : detail::PromiseBase<T> {
    Task get_return_object() {
      this->state->frame = std::coroutine_handle<promise_type>::from_promise(*this);
      return Task(this->self);
    }
    template <class U>
    void return_value(U&& v) {
      this->state->value.emplace(std::forward<U>(v));
    }
  };

  Task() = default;
  explicit Task(std::shared_ptr<detail::State<T>> s) : state_(std::move(s)) {}

  bool Valid() const { return state_ != nullptr; }
  bool IsDone() const { return state_ && state_->done; }
  bool IsFaulted() const { return IsDone() && state_->error != nullptr; }
  std::exception_ptr Error() const { return state_ ? state_->error : nullptr; }

  // The result of a finished task; rethrows its exception. Calling it on an unfinished
  // task is a programming error and throws std::logic_error.
  const T& Result() const {
    Check();
    if (state_->error) std::rethrow_exception(state_->error);
    return *state_->value;
  }

  // fn runs when the task completes (at once if it already has).
  void Then(std::function<void()> fn) const { state_->Then(std::move(fn)); }

  auto operator co_await() const noexcept {
    struct Awaiter {
      std::shared_ptr<detail::State<T>> s;
      bool await_ready() const noexcept { return s->done; }
      void await_suspend(std::coroutine_handle<> h) { s->Then([h] { h.resume(); }); }
      T await_resume() {
        if (s->error) std::rethrow_exception(s->error);
        return std::move(*s->value);
      }
    };
    return Awaiter{state_};
  }

  static Task FromResult(T v) {
    auto s = std::make_shared<detail::State<T>>();
    s->value.emplace(std::move(v));
    s->done = true;
    return Task(s);
  }
  static Task FromException(std::exception_ptr e) {
    auto s = std::make_shared<detail::State<T>>();
    s->error = e;
    s->done = true;
    return Task(s);
  }

 private:
  void Check() const {
    if (!state_ || !state_->done) throw std::logic_error("task result read before the task finished");
  }
  std::shared_ptr<detail::State<T>> state_;
};

template <>
class Task<void> {
 public:
  using value_type = void;

  struct promise_type : detail::PromiseBase<void> {
    Task get_return_object() {
      this->state->frame = std::coroutine_handle<promise_type>::from_promise(*this);
      return Task(this->self);
    }
    void return_void() {}
  };

  Task() = default;
  explicit Task(std::shared_ptr<detail::State<void>> s) : state_(std::move(s)) {}

  bool Valid() const { return state_ != nullptr; }
  bool IsDone() const { return state_ && state_->done; }
  bool IsFaulted() const { return IsDone() && state_->error != nullptr; }
  std::exception_ptr Error() const { return state_ ? state_->error : nullptr; }
  void Result() const {
    if (!state_ || !state_->done) throw std::logic_error("task result read before the task finished");
    if (state_->error) std::rethrow_exception(state_->error);
  }
  void Then(std::function<void()> fn) const { state_->Then(std::move(fn)); }

  auto operator co_await() const noexcept {
    struct Awaiter {
      std::shared_ptr<detail::State<void>> s;
      bool await_ready() const noexcept { return s->done; }
      void await_suspend(std::coroutine_handle<> h) { s->Then([h] { h.resume(); }); }
      void await_resume() {
        if (s->error) std::rethrow_exception(s->error);
      }
    };
    return Awaiter{state_};
  }

  static Task Completed() {
    auto s = std::make_shared<detail::State<void>>();
    s->done = true;
    return Task(s);
  }
  static Task FromException(std::exception_ptr e) {
    auto s = std::make_shared<detail::State<void>>();
    s->error = e;
    s->done = true;
    return Task(s);
  }

 private:
  std::shared_ptr<detail::State<void>> state_;
};

template <class T>
class TaskCompletionSource {
 public:
  TaskCompletionSource() : state_(std::make_shared<detail::State<T>>()) {}

  Task<T> GetTask() const { return Task<T>(state_); }
  bool IsDone() const { return state_->done; }

  // The first completion wins; later ones return false and change nothing.
  template <class U = T>
    requires(!std::is_void_v<T>)
  bool SetResult(U&& v) {
    if (state_->done) return false;
    state_->value.emplace(std::forward<U>(v));
    state_->Finish();
    return true;
  }
  bool SetResult()
    requires std::is_void_v<T>
  {
    if (state_->done) return false;
    state_->Finish();
    return true;
  }
  bool SetException(std::exception_ptr e) {
    if (state_->done) return false;
    state_->error = e;
    state_->Finish();
    return true;
  }

 private:
  std::shared_ptr<detail::State<T>> state_;
};

// Runs a task without waiting for it; an exception it ends with is written to the engine
// log as an exception (the "unhandled error report" of fire-and-forget work).
void Forget(const Task<void>& task, std::string what = {});
template <class T>
void Forget(const Task<T>& task, std::string what = {}) {
  task.Then([task, what = std::move(what)] {
    if (task.IsFaulted()) Forget(Task<void>::FromException(task.Error()), what);
  });
}

// Suspends until the task has finished, without rethrowing its exception.
template <class T>
auto Finished(const Task<T>& task) {
  struct Awaiter {
    Task<T> t;
    bool await_ready() const noexcept { return t.IsDone(); }
    void await_suspend(std::coroutine_handle<> h) { t.Then([h] { h.resume(); }); }
    void await_resume() const noexcept {}
  };
  return Awaiter{task};
}

// Completes when every task has; the results in the order given. The first exception
// (in order) is rethrown after all have finished.
template <class T>
Task<std::vector<T>> WhenAll(std::vector<Task<T>> tasks) {
  for (auto& t : tasks) co_await Finished(t);
  std::vector<T> out;
  out.reserve(tasks.size());
  for (auto& t : tasks) out.push_back(t.Result());
  co_return out;
}
Task<void> WhenAll(std::vector<Task<void>> tasks);

}  // namespace Engine::Async
