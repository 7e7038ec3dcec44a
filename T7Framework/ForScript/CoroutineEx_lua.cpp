// Frame-stepped routines from the scripts: CoroutineEx.Start(fn) and
// CoroutineManager.Run(fn) run a Lua function as a routine (ScriptRoutine.h says what its
// yields wait for), WaitForConst.Get(ms) gives the shared waits.
#include <memory>
#include <stdexcept>

#include "Engine/Lua/Class.h"
#include "Engine/Lua/Env.h"
#include "T7Framework/ForScript/ScriptRoutine.h"
#include "T7Framework/Utils/CoroutineManager.h"
#include "T7Framework/Utils/JobRequest.h"

namespace T7Framework::ForScript {
namespace {

using Engine::Lua::Function;
using Utils::CoroutineHandler;
using Utils::CoroutineManager;

// Shared by the Start and Run bindings. The nil check runs before a routine exists, so the mistake
// surfaces in the calling script, and `caller` puts the right name in the message: "Start" gives
// "bad argument #1 to 'Start' ...".
Engine::Routine RoutineOf(const Function& fn, const char* caller) {
  if (!fn.Valid()) throw std::runtime_error(std::string("bad argument #1 to '") + caller + "' (function expected, got nil)");
  return ScriptRoutine(fn);
}

// shared_from_this yields shared ownership instead of the bare pointer from Instance(), so a
// script that keeps the manager keeps the component object alive. The cast only restores the
// derived type.
std::shared_ptr<CoroutineManager> Manager() {
  return std::static_pointer_cast<CoroutineManager>(CoroutineManager::Instance()->shared_from_this());
}

void BindRoutines(lua_State* L) {
  using Engine::Lua::Class;
  using Engine::Lua::StaticClass;

  // Only a getter is given. WaitForConst.Get hands the same object to each caller asking for the
  // same `ms`, so changing its seconds would change their waits too. Get(1500) reads 1.5 here.
  Class<Engine::WaitForSeconds>(L, "Engine.WaitForSeconds")
      .Property("seconds", [](Engine::WaitForSeconds& w) { return w.seconds; }, "scaled frame time");
  StaticClass(L, "T7Framework.Utils.WaitForConst").Static("Get", &Utils::WaitForConst::Get,
      "(ms) -- the one shared `Engine.WaitForSeconds` of `ms` / 1000 seconds");

  // What Run returns. Start returns the CoroutineHandler below, which adds pausing and an end
  // notification.
  Class<Engine::RoutineHandle>(L, "Engine.RoutineHandle")
      .Method("IsRunning", &Engine::RoutineHandle::IsRunning, "whether the routine has not finished or been stopped")
      .Method("Stop", &Engine::RoutineHandle::Stop, "the routine is not advanced again");

  Class<CoroutineHandler>(L, "T7Framework.Utils.CoroutineHandler")
      .Property("Paused", [](CoroutineHandler& h) { return h.Paused; }, "whether Pause holds it")
      .Property("Running", [](CoroutineHandler& h) { return h.Running; }, "whether it is still being stepped")
      .Property("Stopped", [](CoroutineHandler& h) { return h.Stopped; }, "whether Stop was called")
      .Method("Pause", &CoroutineHandler::Pause, "not advanced while paused")
      .Method("Resume", &CoroutineHandler::Resume, "lets a paused handler go on at the next step")
      .Method("Stop", &CoroutineHandler::Stop, "takes effect at the next step")
      .Method("OnComplete", [](std::shared_ptr<CoroutineHandler> self, Function fn) {
        if (!fn.Valid()) throw std::runtime_error("bad argument #1 to 'OnComplete' (function expected, got nil)");
        // Copying `fn` keeps the Lua function referenced until the listener is gone. `self` is
        // deliberately not captured: a listener stored in its own handler would then keep that
        // handler alive.
        self->OnComplete([fn](bool stopped) {
          // Asked at the end of the routine rather than at registration, since the environment can
          // be disposed in between.
          lua_State* S = fn.state();
          if (!S) return;  // its environment is gone
          try {
            fn.Call(stopped);
          } catch (const Engine::Lua::ScriptError& e) {
            // One failing listener must not keep the others from hearing of the end.
            Engine::Lua::Env::ReportUnhandled(S, e);
          }
        });
        // Handing back the same shared handler lets scripts chain calls, as in
        // Start(f):OnComplete(g):OnComplete(h).
        return self;
      },
          "(fn) -- `fn(stopped)` once at the end: true after `Stop`, false for a natural end (or an error); "
          "returns the handler");

  StaticClass(L, "T7Framework.Utils.CoroutineEx").Static("Start", [](Function fn) {
    return Utils::CoroutineEx::Start(RoutineOf(fn, "Start"));
  },
      "(fn) -- runs `fn` as a frame-stepped routine on `CoroutineManager`, up to its first yield now; returns its "
      "`CoroutineHandler`. `coroutine.yield()` / `yield(nil)` waits a frame, `yield(seconds)` that long, "
      "`yield(WaitForConst.Get(ms))` that wait, `yield(job)` until the `JobRequest` is done; an error, or any "
      "other yielded value, ends it and is reported");

  // Run is bound twice because Lua's colon call passes the object as an extra first argument:
  // CoroutineManager.Run(fn) takes the static form, manager:Run(fn) the method.
  Class<CoroutineManager>(L, "T7Framework.Utils.CoroutineManager")
      .StaticProperty("Instance", [] { return Manager(); },
          "the manager component, found or created in the active scene")
      .Static("IsValid", &CoroutineManager::IsValid, "whether the manager exists")
      .Static("Run", [](Function fn) { return Manager()->Run(RoutineOf(fn, "Run")); },
          "(fn) -- runs `fn` as a routine (yields as for `CoroutineEx.Start`) on `Instance`; returns its "
          "`Engine.RoutineHandle`")
      .Method("Run", [](CoroutineManager& m, Function fn) { return m.Run(RoutineOf(fn, "Run")); },
          "(fn) -- runs `fn` as a routine (yields as for `CoroutineEx.Start`) on `Instance`; returns its "
          "`Engine.RoutineHandle`");
}

// Constructing this object at static initialisation registers the binder; nothing else refers to
// BindRoutines, so removing it would leave these names undefined for scripts.
const Engine::Lua::AutoBind g_bind("CoroutineEx", &BindRoutines);

}  // namespace
}  // namespace T7Framework::ForScript
