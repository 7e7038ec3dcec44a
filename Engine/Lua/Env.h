#pragma once
// One Lua environment: the state, its module loader hook, chunk execution, the per-frame
// tick and disposal. Frame-thread only.
//
// Lifetime: Dispose (or the destructor) closes the state. Handles (Ref, Table, Function)
// that C++ still holds then become inert; LiveRefs() counts the ones not yet given back,
// and Dispose returns that count so tests can require zero. A Dispose asked while a call
// into the scripts is running (a script disposing its own environment) is carried out
// once the state is idle: at the next Tick, or at the end of the frame.
#include <lua.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "Engine/Lua/Core.h"
#include "Engine/Lua/Value.h"

namespace Engine::Lua {

class Env {
 public:
  struct Options {
    bool standardLibraries = true;
    // false: the sandbox that downloaded scripts run in (no processes, no files, no native
    // modules, no debug library beyond debug.traceback; see docs/lua-api.md). true: the
    // whole standard library, for tools that run a local file the user named. Either way
    // every loader takes source text only.
    bool trusted = false;
    // The Engine.* tables (application, time, log, tasks) and every AutoBind binder.
    bool bindings = true;
    std::size_t memoryLimit = 0;  // bytes; 0: unlimited
  };

  Env();
  explicit Env(Options options);
  ~Env();
  Env(const Env&) = delete;
  Env& operator=(const Env&) = delete;

  // The main thread; throws DisposedError after Dispose.
  lua_State* L() const;
  bool Disposed() const { return !core_->L; }

  // The loader that `require` asks after package.preload and before Lua's own file
  // searchers. A module it does not find adds its list of places to require's message.
  void SetLoader(ModuleLoader loader);

  // Runs `text` as one chunk (source only; precompiled chunks are refused) named
  // `chunkName` in messages and tracebacks. Throws ScriptError.
  void Run(std::string_view text, std::string_view chunkName);
  // Same, converting the chunk's first result (or results, for a tuple).
  template <class R>
  R Eval(std::string_view text, std::string_view chunkName) {
    lua_State* s = L();
    StackGuard guard(s);
    Load(text, chunkName);
    return detail::CallPushed<R>(s, 0);
  }
  // Compiles without running; pushes the chunk. Throws ScriptError (Syntax).
  void Load(std::string_view text, std::string_view chunkName);

  Table Global() const;
  Table NewTable() const;

  // Lets go of the objects whose last script reference was collected, and finishes a
  // deferred Dispose.
  void Tick();
  void FullGc();
  // Returns how many handles were still held (0 when everything was given back).
  long Dispose();
  bool DisposePending() const { return core_->disposeRequested; }

  long LiveRefs() const { return core_->liveRefs; }
  std::size_t PendingReleases() const { return core_->pendingRelease.size(); }
  std::size_t MemoryUsed() const { return core_->memUsed; }
  void SetMemoryLimit(std::size_t bytes) { core_->memLimit = bytes; }

  // Where errors that no one awaits end up (script coroutines, task continuations).
  // Default: the engine log, as an exception with the script traceback.
  void SetErrorHandler(ErrorHandler handler) { core_->unhandled = std::move(handler); }
  static void ReportUnhandled(lua_State* L, const ScriptError& error);

  // The Env of a state (any of its threads).
  static Env* Of(lua_State* L) { return CoreOf(L)->owner; }

 private:
  void Close();
  std::shared_ptr<EnvCore> core_;
  int frameHook_ = 0;
};

// Engine.* bindings of the engine stand-in (application, time, log) and of tasks.
void BindEngine(lua_State* L);
void BindTasks(lua_State* L);

}  // namespace Engine::Lua
