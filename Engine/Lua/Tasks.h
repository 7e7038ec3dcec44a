#pragma once
// Awaitable results as the scripts see them. A C++ function bound to the scripts may
// return Engine::Async::Task<T>; the script receives a task object:
//
//   task:IsDone()      true once finished
//   task:GetResult()   the result; raises the task's error if it failed, or an error if
//                      it has not finished yet
//   task:GetError()    nil, or the failure's message
//   task:Then(fn)      fn(task) once finished (at once if it already is)
//   await(task)        inside a coroutine started by Engine.Async.Start: suspends the
//                      coroutine until the task finishes, then gives its result (or
//                      raises its error)
//   Engine.Async.Start(fn, ...)   runs fn(...) as such a coroutine, stepped by the frame
//                      loop, and returns its task. `coroutine.yield()` in it waits one frame.
//   Engine.Async.Delay(seconds), Engine.Async.NextFrame()   tasks that finish later
//
// A coroutine's failure that no one awaits or has attached Then to when it happens is
// reported through Env::ReportUnhandled.
#include <lua.hpp>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Async/Task.h"
#include "Engine/Lua/Value.h"

namespace Engine::Lua {

class ScriptTask {
 public:
  bool done = false;
  bool faulted = false;
  bool observed = false;
  Ref value;
  std::string error;
  std::string traceback;

  void Succeed(Ref result);
  void Fail(std::string message, std::string trace = {});
  // Runs fn now if finished, else when it finishes.
  void OnDone(std::function<void()> fn);

 private:
  void Finish();
  std::vector<std::function<void()>> continuations_;
};

// The message of a failed C++ task.
std::string ExceptionMessage(const std::exception_ptr& e);

// Starts the function at `funcIdx`, with the `nargs` values above it (all popped), as a
// frame-stepped coroutine. It runs at once up to its first wait.
std::shared_ptr<ScriptTask> StartCoroutine(lua_State* L, int nargs);

template <class T>
struct Stack<Async::Task<T>> {
  static int Push(lua_State* L, const Async::Task<T>& task) {
    auto st = std::make_shared<ScriptTask>();
    std::weak_ptr<EnvCore> wcore = CoreOf(L)->shared_from_this();
    if (!task.Valid()) {
      st->Fail("an empty task was returned");
    } else {
      task.Then([st, task, wcore] {
        auto core = wcore.lock();
        if (!core || !core->L) return;
        if (task.IsFaulted()) {
          st->Fail(ExceptionMessage(task.Error()));
          return;
        }
        if constexpr (std::is_void_v<T>) {
          st->Succeed(Ref());
        } else {
          lua_State* S = core->L;
          StackGuard guard(S);
          try {
            Lua::Push(S, task.Result());
            st->Succeed(Ref::At(S, -1));
          } catch (const std::exception& e) {
            st->Fail(e.what());
          }
        }
      });
    }
    PushObject(L, st.get(), ClassOf<ScriptTask>(), st);
    return 1;
  }
};

}  // namespace Engine::Lua
