#pragma once
// Table and function handles with typed access, and their conversions. Both are counted
// registry handles (Ref); every operation restores the stack it used.
#include <lua.hpp>

#include <functional>
#include <string>
#include <tuple>
#include <type_traits>

#include "Engine/Lua/Convert.h"

namespace Engine::Lua {

namespace detail {
// Converts `n` results on top of the stack (a call's results) into R.
template <class R>
struct Results {
  static constexpr int kCount = 1;
  static R Take(lua_State* L) {
    try {
      return Stack<std::remove_cvref_t<R>>::Get(L, -1);
    } catch (const ConversionError& e) {
      throw ScriptError(ErrorKind::Contract,
                        e.plain ? "bad result (" + e.text + ")"
                                : "bad result (" + e.text + " expected, got " + TypeNameAt(L, -1) + ")");
    }
  }
};
template <>
struct Results<void> {
  static constexpr int kCount = 0;
  static void Take(lua_State*) {}
};
template <class... T>
struct Results<std::tuple<T...>> {
  static constexpr int kCount = sizeof...(T);
  template <class U>
  static U TakeOne(lua_State* L, int idx, int number) {
    try {
      return Stack<std::remove_cvref_t<U>>::Get(L, idx);
    } catch (const ConversionError& e) {
      throw ScriptError(ErrorKind::Contract, "bad result #" + std::to_string(number) + " (" +
                                                 (e.plain ? e.text : e.text + " expected, got " + TypeNameAt(L, idx)) +
                                                 ")");
    }
  }
  template <std::size_t... I>
  static std::tuple<T...> TakeAll(lua_State* L, std::index_sequence<I...>) {
    int base = lua_gettop(L) - static_cast<int>(sizeof...(T));
    return std::tuple<T...>{TakeOne<T>(L, base + 1 + static_cast<int>(I), static_cast<int>(I) + 1)...};
  }
  static std::tuple<T...> Take(lua_State* L) { return TakeAll(L, std::index_sequence_for<T...>{}); }
};

// Calls the function pushed below the already pushed `nargs` values and converts.
template <class R>
R CallPushed(lua_State* L, int nargs) {
  PCall(L, nargs, Results<R>::kCount);
  return Results<R>::Take(L);
}
// Same, with MessageHandler already on the stack at `handler` (left there).
template <class R>
R CallWithHandler(lua_State* L, int nargs, int handler) {
  int status;
  {
    BusyScope busy(L);
    status = lua_pcall(L, nargs, Results<R>::kCount, handler);
  }
  if (status != LUA_OK) throw PopError(L, status);
  return Results<R>::Take(L);
}
}  // namespace detail

class Table : public Ref {
 public:
  Table() = default;
  explicit Table(Ref r) : Ref(std::move(r)) {}

  // The field converted to V, honouring __index. A value of another type is a ScriptError
  // naming the field: "bad field 'class' (table expected, got string)"; nil reads as an
  // empty handle for Ref, Table and Function and as nullopt for optional<T>.
  template <class V = Ref, class K>
  V Get(const K& key) const {
    lua_State* L = Checked();
    StackGuard guard(L);
    PushChecked(L);
    Lua::Push(L, key);
    GetField(L, -2);
    if constexpr (std::is_same_v<V, Ref>) {
      return Ref::At(L, -1);
    } else {
      try {
        return Stack<std::remove_cvref_t<V>>::Get(L, -1);
      } catch (const ConversionError& e) {
        Lua::Push(L, key);
        throw ScriptError(ErrorKind::Contract, "bad " + detail::KeyTextAt(L, -1) + " (" +
                                                   (e.plain ? e.text : e.text + " expected, got " + TypeNameAt(L, -2)) +
                                                   ")");
      }
    }
  }

  template <class K, class V>
  void Set(const K& key, const V& value) const {
    lua_State* L = Checked();
    StackGuard guard(L);
    PushChecked(L);
    Lua::Push(L, key);
    Lua::Push(L, value);
    lua_rawset(L, -3);
  }

  std::size_t Length() const {
    lua_State* L = Checked();
    StackGuard guard(L);
    PushChecked(L);
    return lua_rawlen(L, -1);
  }

 private:
  lua_State* Checked() const {
    if (!core_ || ref_ == LUA_NOREF) throw std::logic_error("empty Lua table handle");
    if (!Valid()) throw DisposedError();
    return core_->L;
  }
  // The raw reads and writes below are undefined on anything but a table, and a handle
  // made from a plain Ref may hold any value.
  void PushChecked(lua_State* L) const {
    Push(L);
    if (!lua_istable(L, -1)) throw ScriptError(ErrorKind::Contract, "table expected, got " + TypeNameAt(L, -1));
  }
};

class Function : public Ref {
 public:
  Function() = default;
  explicit Function(Ref r) : Ref(std::move(r)) {}

  // A protected call; a script error comes back as ScriptError.
  template <class R = void, class... A>
  R Call(const A&... args) const {
    if (!core_ || ref_ == LUA_NOREF) throw std::logic_error("empty Lua function handle");
    if (!Valid()) throw DisposedError();
    lua_State* L = core_->L;
    StackGuard guard(L);
    Push(L);
    int n = (0 + ... + Lua::Push(L, args));
    return detail::CallPushed<R>(L, n);
  }
};

template <>
struct Stack<Ref> {
  static int Push(lua_State* L, const Ref& r) {
    r.Push(L);
    return 1;
  }
  static bool Is(lua_State*, int) { return true; }
  static Ref Get(lua_State* L, int idx) { return Ref::At(L, idx); }
};

template <>
struct Stack<Table> {
  static int Push(lua_State* L, const Table& r) {
    r.Push(L);
    return 1;
  }
  static bool Is(lua_State* L, int idx) { return lua_istable(L, idx); }
  static Table Get(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return Table();
    if (!lua_istable(L, idx)) throw ConversionError("table");
    return Table(Ref::At(L, idx));
  }
};

template <>
struct Stack<Function> {
  static int Push(lua_State* L, const Function& r) {
    r.Push(L);
    return 1;
  }
  static bool Is(lua_State* L, int idx) { return lua_isfunction(L, idx); }
  static Function Get(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return Function();
    if (!lua_isfunction(L, idx)) throw ConversionError("function");
    return Function(Ref::At(L, idx));
  }
};

// Lua functions as C++ callbacks: the wrapper holds a handle on the function and calls it
// protected; a script error is thrown to whoever calls the callback. nil gives an empty
// std::function.
template <class R, class... A>
struct Stack<std::function<R(A...)>> {
  static bool Is(lua_State* L, int idx) { return lua_isfunction(L, idx) || lua_isnoneornil(L, idx); }
  static std::function<R(A...)> Get(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return {};
    if (!lua_isfunction(L, idx)) throw ConversionError("function");
    return [fn = Function(Ref::At(L, idx))](A... args) -> R { return fn.template Call<R>(args...); };
  }
};

}  // namespace Engine::Lua
