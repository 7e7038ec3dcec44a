#pragma once
// C++ callables as Lua functions: free functions, member functions (the object is the
// first Lua argument, as with `obj:method()`), lambdas and other function objects.
//
// Arguments are converted by Stack<T> (Convert.h). A parameter taken as a non-const
// lvalue reference to a value type (int&, std::string&, Bytes&) is an in/out argument:
// read from the script's argument, and its value after the call is returned as an extra
// result after the function's own. A lua_State* parameter receives the calling state and
// takes no Lua argument. A std::tuple result gives several results.
//
// Every call runs inside the exception trampoline (Core.h): a C++ exception becomes a Lua
// error with its message, and a wrong argument reads like Lua's own
//   bad argument #1 to 'allocate' (number expected, got string)
#include <lua.hpp>

#include <array>
#include <functional>
#include <new>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "Engine/Lua/Value.h"

namespace Engine::Lua {

namespace detail {

template <class... T>
struct TypeList {
  static constexpr std::size_t size = sizeof...(T);
};

template <class F>
struct Signature : Signature<decltype(&F::operator())> {
  static constexpr bool kFunctor = true;
};
template <class R, class... A>
struct Signature<R (*)(A...)> {
  using Result = R;
  using Params = TypeList<A...>;
};
template <class R, class... A>
struct Signature<R (*)(A...) noexcept> : Signature<R (*)(A...)> {};
template <class R, class... A>
struct Signature<R(A...)> : Signature<R (*)(A...)> {};
// Member functions take the object first.
template <class R, class C, class... A>
struct Signature<R (C::*)(A...)> {
  using Result = R;
  using Params = TypeList<C&, A...>;
};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const> {
  using Result = R;
  using Params = TypeList<const C&, A...>;
};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) noexcept> : Signature<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const noexcept> : Signature<R (C::*)(A...) const> {};
// Function objects: the call operator without its class.
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const&> : Signature<R (C::*)(A...) const> {};

template <class F>
struct CallableSignature {
  using S = Signature<std::decay_t<F>>;
  using Result = typename S::Result;
  using Params = typename S::Params;
};
// Lambdas: drop the closure object that the member-pointer signature put first.
template <class F>
  requires requires { &std::decay_t<F>::operator(); }
struct CallableSignature<F> {
  template <class L>
  struct Drop;
  template <class C, class... A>
  struct Drop<TypeList<C, A...>> {
    using type = TypeList<A...>;
  };
  using S = Signature<decltype(&std::decay_t<F>::operator())>;
  using Result = typename S::Result;
  using Params = typename Drop<typename S::Params>::type;
};

// ---- one parameter

template <class P>
struct Arg;

// A value parameter.
template <class P>
struct ValueArg {
  using D = std::remove_cvref_t<P>;
  static constexpr int kSlots = 1;
  static constexpr bool kReturned = std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>;
  static constexpr bool kOptional = false;
  D value;
  ValueArg(lua_State* L, int idx) : value(Stack<D>::Get(L, idx)) {}
  static bool Is(lua_State* L, int idx) { return Stack<D>::Is(L, idx); }
  P Pass() {
    if constexpr (std::is_lvalue_reference_v<P>)
      return value;
    else
      return std::move(value);
  }
  int PushBack(lua_State* L) { return Lua::Push(L, value); }
};

template <class P>
struct Arg : ValueArg<P> {
  using ValueArg<P>::ValueArg;
};

template <class T>
struct Arg<std::optional<T>> : ValueArg<std::optional<T>> {
  using ValueArg<std::optional<T>>::ValueArg;
  static constexpr bool kOptional = true;
};

template <>
struct Arg<lua_State*> {
  static constexpr int kSlots = 0;
  static constexpr bool kReturned = false;
  static constexpr bool kOptional = true;
  lua_State* L;
  Arg(lua_State* s, int) : L(s) {}
  static bool Is(lua_State*, int) { return true; }
  lua_State* Pass() { return L; }
  int PushBack(lua_State*) { return 0; }
};

// Bound objects by reference, pointer, shared_ptr or copy.
template <class T>
struct ObjectArg {
  static constexpr int kSlots = 1;
  static constexpr bool kReturned = false;
  static constexpr bool kOptional = false;
  static bool Is(lua_State* L, int idx) { return Stack<T>::Is(L, idx); }
  int PushBack(lua_State*) { return 0; }
};

template <class T>
  requires BoundObject<std::remove_const_t<T>>
struct Arg<T&> : ObjectArg<std::remove_const_t<T>> {
  T* p;
  Arg(lua_State* L, int idx) : p(static_cast<T*>(CheckObject(L, idx, ClassOf<std::remove_const_t<T>>()))) {}
  T& Pass() { return *p; }
};
template <class T>
  requires BoundObject<T>
struct Arg<T> : ObjectArg<T> {
  T* p;
  Arg(lua_State* L, int idx) : p(static_cast<T*>(CheckObject(L, idx, ClassOf<T>()))) {}
  T Pass() { return *p; }
};
template <class T>
  requires BoundObject<T>
struct Arg<const T> : Arg<T> {
  using Arg<T>::Arg;
};
template <class T>
struct Arg<T*> : ValueArg<T*> {
  using ValueArg<T*>::ValueArg;
  static constexpr bool kReturned = false;
};
template <class T>
struct Arg<T* const&> : Arg<T*> {
  using Arg<T*>::Arg;
};

// Calls f and pushes what it returns; a reference to a bound object is lent, not copied.
template <class F, class... A>
int PushInvoke(lua_State* L, F&& f, A&&... a) {
  using R = std::invoke_result_t<F, A...>;
  if constexpr (std::is_void_v<R>) {
    std::invoke(std::forward<F>(f), std::forward<A>(a)...);
    return 0;
  } else if constexpr (std::is_lvalue_reference_v<R> && BoundObject<std::remove_cvref_t<R>>) {
    return Lua::Push(L, &std::invoke(std::forward<F>(f), std::forward<A>(a)...));
  } else {
    return Lua::Push(L, std::invoke(std::forward<F>(f), std::forward<A>(a)...));
  }
}

// ---- a whole call

// Lua slot of each parameter, counted from `First`.
template <int First, class... P>
constexpr std::array<int, sizeof...(P) + 1> SlotsOf() {
  std::array<int, sizeof...(P) + 1> out{};
  int slot = First;
  int i = 0;
  ((out[i++] = slot, slot += Arg<P>::kSlots), ...);
  out[i] = slot;
  return out;
}

std::string ArgumentError(lua_State* L, int slot, int first, bool method, const ConversionError& e);
// A call that pushed more or fewer values than the results it counts has its extra values
// taken as results by Lua, or loses some: reported under the function's name.
void CheckResults(lua_State* L, int base, int results);

template <int First, bool Method, class... P>
struct Call {
  static constexpr auto kSlots = SlotsOf<First, P...>();
  static constexpr int kTaken = kSlots[sizeof...(P)] - First;
  static constexpr int kRequired = [] {
    // Trailing optional parameters may be left out.
    constexpr std::array<bool, sizeof...(P) + 1> opt{Arg<P>::kOptional..., false};
    constexpr std::array<int, sizeof...(P) + 1> slots{Arg<P>::kSlots..., 0};
    int taken = 0;
    int required = 0;
    for (std::size_t i = 0; i < sizeof...(P); ++i) {
      taken += slots[i];
      if (!opt[i]) required = taken;
    }
    return required;
  }();

  template <std::size_t I, class Q>
  static bool MatchOne(lua_State* L) {
    if constexpr (Arg<Q>::kSlots == 0) {
      return true;
    } else {
      if (kSlots[I] > lua_gettop(L)) return Arg<Q>::kOptional;
      return Arg<Q>::Is(L, kSlots[I]);
    }
  }
  template <std::size_t... I>
  static bool MatchesAll([[maybe_unused]] lua_State* L, std::index_sequence<I...>) {
    return (true && ... && MatchOne<I, P>(L));
  }
  // Overload choice: the number of arguments fits and every argument has the right type.
  static bool Matches(lua_State* L) {
    int given = lua_gettop(L) - First + 1;
    if (given < kRequired || given > kTaken) return false;
    return MatchesAll(L, std::index_sequence_for<P...>{});
  }

  // Notes the slot first, so that a conversion error can name the argument.
  template <class Q>
  static Arg<Q> Make(lua_State* L, int slot, int& failing) {
    failing = slot;
    return Arg<Q>(L, slot);
  }

  template <class F, std::size_t... I>
  static int Invoke(lua_State* L, F& f, std::index_sequence<I...>) {
    int failing = First;
    auto args = [&] {
      try {
        return std::tuple<Arg<P>...>{Make<P>(L, kSlots[I], failing)...};
      } catch (const ConversionError& e) {
        throw std::runtime_error(ArgumentError(L, failing, First, Method, e));
      }
    }();
    int n = PushInvoke(L, f, std::get<I>(args).Pass()...);
    if constexpr ((... || Arg<P>::kReturned)) n += (0 + ... + (Arg<P>::kReturned ? std::get<I>(args).PushBack(L) : 0));
    return n;
  }
};

template <int First, bool Method, class L>
struct CallOf;
template <int First, bool Method, class... P>
struct CallOf<First, Method, TypeList<P...>> {
  using type = Call<First, Method, P...>;
  using Seq = std::index_sequence_for<P...>;
};

// The callable lives in a userdata upvalue; one that needs destruction gets a __gc.
template <class F>
struct FunctionBox {
  F fn;
};

template <class F>
int FunctionBoxGc(lua_State* L) {
  static_cast<FunctionBox<F>*>(lua_touserdata(L, 1))->~FunctionBox<F>();
  return 0;
}

template <class F>
void PushFunctionBox(lua_State* L, F fn) {
  void* mem = lua_newuserdatauv(L, sizeof(FunctionBox<F>), 0);
  new (mem) FunctionBox<F>{std::move(fn)};
  if constexpr (!std::is_trivially_destructible_v<F>) {
    static char key;
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &key) != LUA_TTABLE) {
      lua_pop(L, 1);
      lua_createtable(L, 0, 1);
      lua_pushcfunction(L, &FunctionBoxGc<F>);
      lua_setfield(L, -2, "__gc");
      lua_pushvalue(L, -1);
      lua_rawsetp(L, LUA_REGISTRYINDEX, &key);
    }
    lua_setmetatable(L, -2);
  }
}

// Upvalue 1: the FunctionBox, upvalue 2: the name used in messages.
template <class F, int First, bool Method>
struct Bound {
  using Sig = CallableSignature<F>;
  using C = CallOf<First, Method, typename Sig::Params>;

  static int Run(lua_State* L, void* box) {
    return C::type::Invoke(L, static_cast<FunctionBox<F>*>(box)->fn, typename C::Seq{});
  }
  static int Entry(lua_State* L) {
    void* box = lua_touserdata(L, lua_upvalueindex(1));
    return Protect(L, [L, box] {
      int base = lua_gettop(L);
      int n = Run(L, box);
      if (g_stackChecks) CheckResults(L, base, n);
      return n;
    });
  }
  static bool Matches(lua_State* L) { return C::type::Matches(L); }
};

}  // namespace detail

// Pushes a C++ callable as a Lua function. `name` appears in argument errors. Method:
// the first parameter is the object (reported as "self").
template <int First = 1, bool Method = false, class F>
void PushFunction(lua_State* L, F fn, const char* name) {
  detail::PushFunctionBox(L, std::move(fn));
  lua_pushstring(L, name);
  lua_pushcclosure(L, &detail::Bound<std::decay_t<F>, First, Method>::Entry, 2);
}

// An overload of a name: how to test a call against it and how to run it.
struct Overload {
  bool (*matches)(lua_State*);
  int (*run)(lua_State*, void*);
};

template <int First, bool Method, class F>
Overload MakeOverload() {
  using B = detail::Bound<std::decay_t<F>, First, Method>;
  return Overload{&B::Matches, &B::Run};
}

// Pushes a function that picks among `overloads` by argument count and types, in the
// order given (the first that fits wins). The table on top of the stack (replaced by the
// function) holds the FunctionBox userdata of each overload, in the same order.
void PushOverloadSet(lua_State* L, const std::vector<Overload>& overloads, const char* name);

}  // namespace Engine::Lua
