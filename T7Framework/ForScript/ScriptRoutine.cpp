/*
 * Drives a Lua coroutine from a C++ one. ScriptRoutine creates the Lua thread with the function on
 * its stack; Run then resumes it, has WaitFor translate the first yielded value, and yields that
 * wait to its own scheduler before the next resume. The state shared between turns refers to the
 * environment weakly, so a waiting routine does not keep it alive.
 */
#include "T7Framework/ForScript/ScriptRoutine.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "Engine/Lua/Env.h"
#include "T7Framework/Utils/JobRequest.h"

namespace T7Framework::ForScript {

namespace {

using Engine::Lua::BusyScope;
using Engine::Lua::EnvCore;
using Engine::Lua::ErrorKind;
using Engine::Lua::ScriptError;

struct Thread {
  std::weak_ptr<EnvCore> core;
  Engine::Lua::Ref handle;  // keeps the coroutine from being collected
  lua_State* co = nullptr;
};

std::string ErrorText(lua_State* co, int idx) {
  // lua_tostring gives null for values such as tables, so the text then names the type instead.
  const char* s = lua_tostring(co, idx);
  return s ? s : std::string("(error object is a ") + luaL_typename(co, idx) + " value)";
}

// The wait for the value at idx, or nullopt with `why` when it names no wait.
std::optional<Engine::YieldValue> WaitFor(lua_State* co, int idx, std::string& why) {
  switch (lua_type(co, idx)) {
    case LUA_TNIL:
      return Engine::YieldValue(Engine::NextStep{});
    case LUA_TNUMBER:
      return Engine::YieldValue(Engine::WaitForSeconds{lua_tonumber(co, idx)});
    default:
      break;
  }
  if (Engine::Lua::ObjectBox* box = Engine::Lua::BoxAt(co, idx)) {
    using Engine::Lua::CastBox;
    using Engine::Lua::ClassOf;
    if (auto* w = static_cast<Engine::WaitForSeconds*>(CastBox(box, ClassOf<Engine::WaitForSeconds>())))
      return Engine::YieldValue(*w);
    if (auto* job = static_cast<Utils::JobRequest*>(CastBox(box, ClassOf<Utils::JobRequest>()))) {
      // Shares ownership with the box's owner while pointing at the job, so the job outlives the
      // script's own reference during the wait.
      std::shared_ptr<Utils::IAsyncable> shared(box->owner, job);
      return Engine::YieldValue(std::make_shared<Utils::WaitAsyncJob>(std::move(shared)));
    }
  }
  why = "coroutine.yield: cannot wait for a " + Engine::Lua::TypeNameAt(co, idx) +
        " (yield nothing, a number of seconds, a WaitForConst wait or a JobRequest)";
  return std::nullopt;
}

Engine::Routine Run(std::shared_ptr<Thread> t) {
  for (;;) {
    auto core = t->core.lock();
    if (!core || !core->L) co_return;
    lua_State* L = core->L;
    lua_State* co = t->co;
    int nres = 0;
    int status;
    {
      // The scope closes before any co_yield, so the busy mark covers only the time Lua runs.
      BusyScope busy(L);
      status = lua_resume(co, L, 0, &nres);
    }
    if (status == LUA_OK) {
      lua_pop(co, nres);
      co_return;
    }
    std::string why;
    std::optional<Engine::YieldValue> wait;
    if (status == LUA_YIELD) {
      // Index -nres is the first yielded value: after yield(2, "x") nres is 2 and index -2 holds
      // the 2.
      wait = nres > 0 ? WaitFor(co, -nres, why) : Engine::YieldValue(Engine::NextStep{});
      lua_pop(co, nres);
    } else {
      why = ErrorText(co, -1);
      lua_pop(co, 1);
    }
    if (!wait) {
      // Reads the stack of co but pushes the text onto L, hence the pop from L.
      luaL_traceback(L, co, nullptr, 0);
      std::string trace = lua_tostring(L, -1);
      lua_pop(L, 1);
      Engine::Lua::Env::ReportUnhandled(L, ScriptError(ErrorKind::Runtime, why, trace));
      co_return;
    }
    // Dropped before suspending; otherwise this frame would own the environment throughout the
    // wait.
    core.reset();
    Engine::YieldValue next = std::move(*wait);
    co_yield next;
  }
}

}  // namespace

Engine::Routine ScriptRoutine(const Engine::Lua::Function& fn) {
  lua_State* L = fn.state();
  if (!L) throw std::invalid_argument("a routine needs a Lua function");
  auto t = std::make_shared<Thread>();
  t->core = Engine::Lua::CoreOf(L)->shared_from_this();
  Engine::Lua::StackGuard guard(L);
  t->co = lua_newthread(L);
  t->handle = Engine::Lua::Ref::At(L, -1);
  // The function goes onto the new thread's own stack, where the first lua_resume looks for it.
  fn.Push(t->co);
  return Run(std::move(t));
}

}  // namespace T7Framework::ForScript
