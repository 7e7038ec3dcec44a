#pragma once
// The per-state bookkeeping shared by the environment, its handles and every bound call,
// the one protected-call entry point and the exception trampoline.
//
// Lua is built as C here: lua_error unwinds with longjmp, which skips C++ destructors. So
// no code in this layer lets a Lua error pass through a C++ frame that owns something:
// calls into Lua go through PCall (a Lua error comes back as a ScriptError exception), and
// calls from Lua into C++ go through Protect (a C++ exception comes back as a Lua error,
// raised only after every C++ object of the call is gone).
#include <lua.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Lua/Error.h"

namespace Engine::Lua {

class Env;

// What a module loader answers for one module name.
struct LoadResult {
  bool found = false;
  std::string bytes;                // the chunk's source text
  std::string chunkName;            // the name its errors and tracebacks show
  std::vector<std::string> tried;   // when not found: every place that was looked at

  static LoadResult Found(std::string bytes, std::string chunkName) {
    LoadResult r;
    r.found = true;
    r.bytes = std::move(bytes);
    r.chunkName = std::move(chunkName);
    return r;
  }
  static LoadResult NotFound(std::vector<std::string> tried) {
    LoadResult r;
    r.tried = std::move(tried);
    return r;
  }
};
using ModuleLoader = std::function<LoadResult(const std::string& name)>;
using ErrorHandler = std::function<void(const ScriptError&)>;

// Outlives the Lua state: handles keep it alive, and read `L == nullptr` as "disposed".
struct EnvCore : std::enable_shared_from_this<EnvCore> {
  lua_State* L = nullptr;
  Env* owner = nullptr;
  bool closing = false;            // lua_close is running: handles must not touch the registry
  long liveRefs = 0;               // registry slots held by C++ handles
  int busy = 0;                    // nesting depth of C++ -> Lua entries
  bool disposeRequested = false;   // Dispose asked while busy; done when the state is idle

  std::size_t memUsed = 0;
  std::size_t memLimit = 0;        // 0: unlimited

  // Objects whose last script reference was collected, destroyed at the next Tick rather
  // than inside the collector (their destructors may call back into the scripts).
  std::vector<std::shared_ptr<void>> pendingRelease;

  ModuleLoader loader;
  ErrorHandler unhandled;          // errors nobody awaited (script coroutines, callbacks)

  // Trampoline scratch: the message of a caught C++ exception, raised once the catch
  // block is left.
  std::string pendingError;
  // The message handler's last result, so that PCall can split message and traceback.
  const char* handlerResult = nullptr;
  std::size_t handlerMessageLength = 0;
};

inline EnvCore* CoreOf(lua_State* L) { return *static_cast<EnvCore**>(lua_getextraspace(L)); }

// Calls the function below `nargs` arguments on the stack, like lua_pcall, with a
// traceback message handler. On success the function and arguments are replaced by
// `nresults` results (LUA_MULTRET allowed). On failure they are popped and a ScriptError
// is thrown: the script's message and the traceback for runtime errors, "not enough
// memory" for a memory error, and a Handler error if the handler itself failed.
void PCall(lua_State* L, int nargs, int nresults);

// Converts the error value on top of the stack after a failed lua_pcall/lua_resume/load
// into an exception, and pops it.
ScriptError PopError(lua_State* L, int status);

// The message handler PCall installs; exposed for code that must call lua_pcall itself.
int MessageHandler(lua_State* L);

// Counts a C++ -> Lua entry while it lasts, so that a Dispose asked from inside a script
// waits until the state is idle instead of closing it under the running call.
class BusyScope {
 public:
  explicit BusyScope(lua_State* L) : core_(CoreOf(L)) { ++core_->busy; }
  ~BusyScope() { --core_->busy; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  EnvCore* core_;
};

namespace detail {
// Stores the message for RaiseStored; never throws.
int StoreError(lua_State* L, const char* message) noexcept;
// Raises the stored message as a Lua error, prefixed with the script position of the
// caller. Does not return. Nothing with a destructor may be alive in the caller's frame.
int RaiseStored(lua_State* L);
}  // namespace detail

// The exception trampoline. `body` returns the number of results it pushed; any C++
// exception it throws becomes a Lua error carrying the exception's message. The body's
// locals are all destroyed before the Lua error unwinds.
template <class F>
int Protect(lua_State* L, F&& body) {
  int results;
  try {
    results = body();
  } catch (const std::exception& e) {
    results = detail::StoreError(L, e.what());
  } catch (...) {
    results = detail::StoreError(L, "unknown C++ exception");
  }
  if (results < 0) return detail::RaiseStored(L);
  return results;
}

// With a key on top and a table at tidx, replaces the key by table[key], following the
// __index chain. A failing metamethod is thrown as ScriptError, never raised through C++.
void GetField(lua_State* L, int tidx);

// The name Lua would give the value at idx in an error: "no value", "nil", "number", or
// the class name of a bound object.
std::string TypeNameAt(lua_State* L, int idx);

}  // namespace Engine::Lua
