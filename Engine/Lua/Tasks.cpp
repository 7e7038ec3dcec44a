/*
 * Runs Lua functions as coroutines stepped by the engine's scheduler and exposes their outcome as
 * tasks. StartCoroutine moves a function and its arguments to a new Lua thread and hands it to
 * Drive, which resumes it, waits and resumes again until it returns or fails. The script function
 * `await` yields a marker and a task, which tells Drive what to wait for. The outcome lands in the
 * ScriptTask through Succeed or Fail, and both run the waiting continuations in Finish. BindTasks
 * must have run before StartCoroutine, which writes to the table of driven threads it creates.
 */
#include "Engine/Lua/Tasks.h"

#include "Engine/Async/Scheduler.h"
#include "Engine/Lua/Class.h"
#include "Engine/Lua/Env.h"

namespace Engine::Lua {

void ScriptTask::Succeed(Ref result) {
  // The first outcome stands; a later Succeed or Fail changes nothing and runs no continuation
  // twice.
  if (done) return;
  value = std::move(result);
  Finish();
}

void ScriptTask::Fail(std::string message, std::string trace) {
  if (done) return;
  faulted = true;
  error = std::move(message);
  traceback = std::move(trace);
  Finish();
}

void ScriptTask::OnDone(std::function<void()> fn) {
  if (done)
    fn();
  else
    continuations_.push_back(std::move(fn));
}

// `done` is set first, so a continuation that calls OnDone gets its function run at once instead
// of adding it to a list nobody will visit again. Moving the list out also keeps the loop's
// iterators valid.
void ScriptTask::Finish() {
  done = true;
  auto pending = std::move(continuations_);
  continuations_.clear();
  for (auto& c : pending) c();
}

std::string ExceptionMessage(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& x) {
    return x.what();
  } catch (...) {
    return "unknown C++ exception";
  }
}

namespace {

// Only the addresses of these two matter: one marks a yield made by `await`, the other is the
// registry key of the driven threads.
char kAwaitMarker;
char kDrivenKey;

// `co` is a bare pointer that the collector does not see; `thread` holds the registry slot that
// keeps the coroutine from being collected.
struct Driven {
  std::weak_ptr<EnvCore> core;
  Ref thread;
  lua_State* co = nullptr;
  std::shared_ptr<ScriptTask> task;
};

void Unregister(lua_State* L, lua_State* co) {
  StackGuard guard(L);
  lua_rawgetp(L, LUA_REGISTRYINDEX, &kDrivenKey);
  // lua_pushthread can push only the thread it is called on, so the key is pushed on co's own
  // stack and then moved to L.
  lua_pushthread(co);
  lua_xmove(co, L, 1);
  lua_pushnil(L);
  lua_rawset(L, -3);
}

std::string ValueText(lua_State* L, int idx) {
  int t = lua_type(L, idx);
  if (t == LUA_TSTRING || t == LUA_TNUMBER) return Stack<std::string>::Get(L, idx);
  return std::string("(error object is a ") + luaL_typename(L, idx) + " value)";
}

// Resumes at the update point of a later frame once `ready` holds (next frame when empty).
// Kept as a named local without try blocks around it: GCC 12 mishandles temporaries with
// destructors in co_await expressions there.
struct FrameWait {
  // When this is empty, await_ready is false and the wait always suspends; when it already holds,
  // there is no suspension at all.
  std::function<bool()> ready;
  bool await_ready() const { return ready && ready(); }
  void await_suspend(std::coroutine_handle<> h) const { Async::Scheduler::Schedule(FramePhase::Update, h, ready); }
  void await_resume() const noexcept {}
};

// Gives the script one frame to look at the failure: GetError, Then, GetResult or an await in that
// time sets `observed` and silences the report.
Async::Task<void> ReportIfUnobserved(std::shared_ptr<ScriptTask> task, std::weak_ptr<EnvCore> wcore, ScriptError error) {
  FrameWait next;
  co_await next;
  auto core = wcore.lock();
  if (!task->observed && core && core->L) Env::ReportUnhandled(core->L, error);
}

// Each round is one resume. The environment is looked up anew every time, because it may have been
// disposed while the coroutine slept.
Async::Task<void> Drive(std::shared_ptr<Driven> d, int nargs) {
  for (;;) {
    auto core = d->core.lock();
    if (!core || !core->L) {
      d->task->Fail("the Lua environment was disposed");
      co_return;
    }
    lua_State* L = core->L;
    lua_State* co = d->co;
    int nres = 0;
    int status;
    {
      BusyScope busy(L);
      status = lua_resume(co, L, nargs, &nres);
    }
    // Only the first resume passes arguments. Later ones pass none, as `await` ignores what yield
    // returns and reads the outcome through GetResult.
    nargs = 0;
    if (status == LUA_OK) {
      // Results lie in order on top of the stack, so with three of them the first is at -3. The
      // others are dropped.
      Ref result = nres > 0 ? Ref::At(co, -nres) : Ref();
      lua_pop(co, nres);
      Unregister(L, co);
      d->task->Succeed(std::move(result));
      co_return;
    }
    if (status != LUA_YIELD) {
      std::string message = ValueText(co, -1);
      lua_pop(co, 1);
      // A failed coroutine keeps its stack as it was at the error, which is why the trace can
      // still be taken from co here.
      luaL_traceback(L, co, nullptr, 0);
      std::string trace = lua_tostring(L, -1);
      lua_pop(L, 1);
      Unregister(L, co);
      bool observed = d->task->observed;
      d->task->Fail(message, trace);
      // A coroutine that fails before its first wait fails inside Start, before the caller
      // holds the task: the caller gets until the next frame to look at the failure.
      if (!observed) Async::Forget(ReportIfUnobserved(d->task, d->core, ScriptError(ErrorKind::Runtime, message, trace)));
      co_return;
    }
    // Yielded: await(task) passes the marker and the task; anything else waits a frame.
    std::shared_ptr<ScriptTask> wait;
    // With nres = 2 the marker is at -2 and the task at -1. A script's own yield lacks the marker
    // and simply waits for the next frame.
    if (nres >= 2 && lua_touserdata(co, -nres) == &kAwaitMarker) {
      if (ObjectBox* box = BoxAt(co, -nres + 1)) {
        if (auto* t = static_cast<ScriptTask*>(CastBox(box, ClassOf<ScriptTask>())))
          wait = std::shared_ptr<ScriptTask>(box->owner, t);
      }
    }
    lua_pop(co, nres);
    core.reset();
    FrameWait until;
    if (wait) {
      // The waiting coroutine takes over the failure: GetResult inside `await` will raise it
      // there.
      wait->observed = true;
      // Disposal ends the wait too; otherwise a task that never finishes would leave this
      // coroutine asleep and its own task without an outcome.
      until.ready = [wait, wc = d->core] {
        auto c = wc.lock();
        return wait->done || !c || !c->L;
      };
    }
    co_await until;
    // Tested before going round again, so no script code is resumed during cancellation and those
    // waiting on this task still see it end.
    if (Async::Scheduler::Cancelling()) {
      d->task->Fail("the coroutine was cancelled");
      co_return;
    }
  }
}

// Marks the task observed before it can raise, so a failure passed on to the caller is not
// reported a second time as unhandled.
int TaskGetResult(lua_State* L) {
  ObjectBox* box = BoxAt(L, 1);
  auto* t = box ? static_cast<ScriptTask*>(CastBox(box, ClassOf<ScriptTask>())) : nullptr;
  if (!t) return luaL_error(L, "calling 'GetResult' on bad self (Task expected, got %s)", luaL_typename(L, 1));
  t->observed = true;
  if (!t->done) return luaL_error(L, "task result read before the task finished");
  if (t->faulted) {
    // The task's own message, without a position: it was raised elsewhere.
    lua_pushlstring(L, t->error.data(), t->error.size());
    return lua_error(L);
  }
  if (t->value.Valid())
    t->value.Push(L);
  else
    lua_pushnil(L);
  return 1;
}

int IsTask(lua_State* L) {
  ObjectBox* box = BoxAt(L, 1);
  lua_pushboolean(L, box && CastBox(box, ClassOf<ScriptTask>()) != nullptr);
  return 1;
}

Async::Task<void> DelayTask(double seconds) { co_await Async::Delay{seconds}; }
Async::Task<void> NextFrameTask() { co_await Async::NextFrame{}; }

// The chunk receives its three helpers as arguments and keeps them as upvalues, out of reach as
// globals. The `driven` test matters because in a coroutine resumed by a script, the yield would
// hand the marker to that script instead of to Drive. A finished task skips the yield and returns
// its result in the same frame.
const char kAwaitSource[] = R"(
local marker, driven, isTask = ...
local yield, running = coroutine.yield, coroutine.running
function await(task)
  if not isTask(task) then error("await expects a task, got " .. type(task), 2) end
  if not driven[running()] then error("await needs a coroutine started by Engine.Async.Start", 2) end
  if not task:IsDone() then yield(marker, task) end
  return task:GetResult()
end
)";

}  // namespace

// Expects the function and its nargs arguments on top of L and consumes them. The returned task
// may already be finished, since Drive runs the function up to its first wait before returning.
std::shared_ptr<ScriptTask> StartCoroutine(lua_State* L, int nargs) {
  auto d = std::make_shared<Driven>();
  d->core = CoreOf(L)->shared_from_this();
  d->task = std::make_shared<ScriptTask>();
  lua_State* co = lua_newthread(L);  // [-1] thread, [-2 - nargs] function, arguments above it
  d->co = co;
  d->thread = Ref::At(L, -1);
  // Registered before the first resume, because the function may call `await` straight away.
  lua_rawgetp(L, LUA_REGISTRYINDEX, &kDrivenKey);
  lua_pushvalue(L, -2);
  lua_pushboolean(L, 1);
  lua_rawset(L, -3);
  lua_pop(L, 2);                     // function and arguments on top again
  lua_xmove(L, co, nargs + 1);
  Drive(d, nargs);  // runs to its first wait; keeps itself alive until it ends
  return d->task;
}

void BindTasks(lua_State* L) {
  SetDocSection(L);
  StackGuard guard(L);
  lua_newtable(L);  // threads driven by Start (weak keys: a dropped coroutine is not held)
  lua_createtable(L, 0, 1);
  lua_pushliteral(L, "k");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &kDrivenKey);

  Class<ScriptTask>(L, "Engine.Async.Task")
      .Method("IsDone", [](ScriptTask& t) { return t.done; }, "true once it finished, with a result or an error")
      .Method("GetError", [](ScriptTask& t) -> std::optional<std::string> {
        t.observed = true;
        if (!t.faulted) return std::nullopt;
        return t.error;
      }, "nil or the failure's message")
      .Method("Then", [](std::shared_ptr<ScriptTask> self, Function fn) {
        if (!fn) throw std::runtime_error("bad argument #1 to 'Then' (function expected, got nil)");
        self->observed = true;
        // The closure holds the task and the task holds the closure until Finish moves the list
        // out, so a pending task stays alive for its callback.
        self->OnDone([self, fn] {
          // No state means the environment is gone, and the callback is skipped.
          lua_State* S = fn.state();
          if (!S) return;
          try {
            fn.Call(self);
          } catch (const ScriptError& e) {
            Env::ReportUnhandled(S, e);
          }
        });
      }, "(fn) -- `fn(task)` once finished (at once if already finished)");
  // GetResult raises the task's own error, so it is written against the C API directly.
  PushClassMetatable(L, ClassOf<ScriptTask>());
  lua_getfield(L, -1, "__methods");
  lua_pushcfunction(L, TaskGetResult);
  lua_setfield(L, -2, "GetResult");
  lua_pop(L, 2);
  DocumentRaw(L, "Engine.Async.Task", "method", "GetResult",
              "(): any -- the result; raises the task's error, or an error if it has not finished");

  StaticClass(L, "Engine.Async")
      .Static("Start",
              [](lua_State* S) {
                if (!lua_isfunction(S, 1))
                  throw std::runtime_error("bad argument #1 to 'Start' (function expected, got " + TypeNameAt(S, 1) + ")");
                int n = lua_gettop(S);
                // StartCoroutine consumes what it is given, so it gets copies and the call's own
                // arguments stay in place. For Start(f, a, b), n is 3 and nargs is 2.
                for (int i = 1; i <= n; ++i) lua_pushvalue(S, i);
                return StartCoroutine(S, n - 1);
              },
          "(fn, ...) -- runs `fn(...)` as a frame-stepped coroutine; returns its task (result: fn's first result)")
      .Static("Delay", [](double seconds) { return DelayTask(seconds); },
          "(seconds) -- a task finished after that much scaled frame time")
      .Static("NextFrame", [] { return NextFrameTask(); }, "a task finished at the next frame's update point")
      .Static("IsTask", [](lua_State* S) { return BoxAt(S, 1) && CastBox(BoxAt(S, 1), ClassOf<ScriptTask>()); },
          "(value) -- whether the value is a task object");

  if (luaL_loadbufferx(L, kAwaitSource, sizeof kAwaitSource - 1, "=await", "t") != LUA_OK)
    throw PopError(L, LUA_ERRSYNTAX);
  DocumentRaw(L, "(global)", "function", "await",
              "(task: Engine.Async.Task): any -- inside a coroutine started by `Engine.Async.Start`: waits for the "
              "task, returns its result or raises its error");
  // The push order must match the chunk's first line: marker, driven, isTask.
  lua_pushlightuserdata(L, &kAwaitMarker);
  lua_rawgetp(L, LUA_REGISTRYINDEX, &kDrivenKey);
  lua_pushcfunction(L, IsTask);
  PCall(L, 3, 0);
}

}  // namespace Engine::Lua
