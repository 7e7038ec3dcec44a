#pragma once
// A script table that implements a C++ interface. The interface's functions are an enum
// plus a table of their Lua names:
//
//   enum class LoopsFn { Update, LateUpdate, FixedUpdate };
//   constexpr const char* kLoopsNames[] = {"Update", "LateUpdate", "FixedUpdate"};
//   std::optional<Bridge<LoopsFn>> loops = BindGlobal<LoopsFn>(env, "loops", kLoopsNames);
//   if (loops) loops->Call(LoopsFn::Update);
//
// A call looks the name up in the table (through its __index chain, so inherited
// functions count), raises "no such function Update" when it is not a function, and
// calls it in method style (the table first). A script error comes back as ScriptError;
// the stack is the same after every call, whatever happened.
#include <lua.hpp>

#include <optional>
#include <span>
#include <string>

#include "Engine/Lua/Env.h"

namespace Engine::Lua {

template <class E>
class Bridge {
 public:
  Bridge(Table table, std::span<const char* const> names) : table_(std::move(table)), names_(names) {}

  const Table& table() const { return table_; }
  const char* Name(E fn) const { return names_[static_cast<std::size_t>(fn)]; }

  // Whether the table has the function (no call is made).
  bool Has(E fn) const {
    lua_State* L = State();
    StackGuard guard(L);
    table_.Push(L);
    lua_pushstring(L, Name(fn));
    GetField(L, -2);
    return lua_isfunction(L, -1);
  }

  // R: void, a value type, Table (nil gives an empty handle), std::optional<T>, or a tuple.
  template <class R = void, class... A>
  R Call(E fn, const A&... args) const {
    lua_State* L = State();
    StackGuard guard(L);
    // The handler goes in first, so that nothing has to be moved under the function.
    lua_pushcfunction(L, MessageHandler);
    int handler = lua_gettop(L);
    table_.Push(L);                    // [handler + 1] table
    const char* name = Name(fn);
    lua_pushstring(L, name);
    if (!lua_istable(L, handler + 1) || lua_rawget(L, handler + 1) != LUA_TFUNCTION) {  // not the table's own: try its __index chain
      lua_pop(L, 1);
      lua_pushstring(L, name);
      GetField(L, handler + 1);
      if (!lua_isfunction(L, -1)) throw ScriptError(ErrorKind::Contract, std::string("no such function ") + name);
    }                                  // [-1] function
    lua_pushvalue(L, handler + 1);     // [-1] self, [-2] function
    int n = 1 + (0 + ... + Lua::Push(L, args));
    return detail::CallWithHandler<R>(L, n, handler);
  }

 private:
  lua_State* State() const {
    lua_State* L = table_.state();
    if (!L) throw DisposedError();
    return L;
  }
  Table table_;
  std::span<const char* const> names_;
};

// Binds the global `name`: a table gives a bridge, nil gives none, anything else is an
// error naming what was found.
template <class E>
std::optional<Bridge<E>> BindGlobal(const Env& env, const char* name, std::span<const char* const> names) {
  lua_State* L = env.L();
  StackGuard guard(L);
  lua_pushglobaltable(L);
  lua_pushstring(L, name);
  GetField(L, -2);  // a strict-globals metatable may raise; that comes back as ScriptError
  if (lua_isnil(L, -1)) return std::nullopt;
  if (!lua_istable(L, -1))
    throw ScriptError(ErrorKind::Contract,
                      std::string("global '") + name + "' is a " + luaL_typename(L, -1) + ", not a table");
  return Bridge<E>(Table(Ref::At(L, -1)), names);
}

}  // namespace Engine::Lua
