#pragma once
// Conversions between C++ values and Lua values: Stack<T>::Push / Get / Is.
//
//   Push(L, v)  pushes v and returns how many values it pushed (tuples push several)
//   Get(L, i)   converts the value at i, throwing ConversionError when it does not fit
//               (the caller words it as "bad argument #n to 'f' (X expected, got Y)")
//   Is(L, i)    a strict type test, used to choose between overloads
//
// Conversions never raise Lua errors (no luaL_check*): a Lua error would unwind through
// C++ frames without running their destructors.
//
// Numbers: integral types accept integers and floats with an exact integer value (and
// numeric strings, as Lua does); floating types accept any number. Texts: std::string
// accepts strings and numbers; std::string_view only strings. Bytes (vector<uint8_t>):
// Lua strings both ways, and tables of byte values on the way in. Other vectors and maps:
// tables. optional<T>: nil for nullopt. Enums: their number, or a registered value name.
// std::function: a Lua function, called through a counted handle. Any other class type is
// a bound object (see Object.h).
#include <lua.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "Engine/Core/FormatArg.h"
#include "Engine/Lua/Core.h"
#include "Engine/Lua/Object.h"
#include "Engine/Lua/Ref.h"
#include "Engine/Lua/Stack.h"

namespace Engine::Lua {

using Bytes = std::vector<std::uint8_t>;

// Bytes that go to the scripts as a table of numbers (1-based) instead of a string.
struct ByteTable {
  Bytes bytes;
};

// Primary template: bound objects.
template <class T>
struct Stack {
  static constexpr bool kObject = true;
  // By value: the scripts get their own copy, shared with nobody.
  template <class U>
  static int Push(lua_State* L, U&& v) {
    auto p = std::make_shared<T>(std::forward<U>(v));
    PushObject(L, p.get(), ClassOf<T>(), p);
    return 1;
  }
  static bool Is(lua_State* L, int idx) {
    ObjectBox* b = BoxAt(L, idx);
    return b && CastBox(b, ClassOf<T>());
  }
  static T& Get(lua_State* L, int idx) { return *static_cast<T*>(CheckObject(L, idx, ClassOf<T>())); }
};

template <class T>
concept BoundObject = std::is_class_v<T> && !std::is_const_v<T> && requires { Stack<T>::kObject; };

template <class T>
int Push(lua_State* L, T&& v) {
  return Stack<std::remove_cvref_t<T>>::Push(L, std::forward<T>(v));
}
inline int Push(lua_State* L, const char* s) {
  if (s)
    lua_pushstring(L, s);
  else
    lua_pushnil(L);
  return 1;
}

template <class T>
auto Get(lua_State* L, int idx) -> decltype(Stack<T>::Get(L, idx)) {
  return Stack<T>::Get(L, idx);
}

// ---- objects by pointer

template <class T>
struct Stack<T*> {
  using U = std::remove_const_t<T>;
  // A raw pointer lends the object: its owner calls ReleaseObject before destroying it.
  static int Push(lua_State* L, T* p) {
    PushObject(L, const_cast<U*>(p), ClassOf<U>(), nullptr);
    return 1;
  }
  static bool Is(lua_State* L, int idx) { return lua_isnoneornil(L, idx) || Stack<U>::Is(L, idx); }
  static T* Get(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return nullptr;
    return static_cast<U*>(CheckObject(L, idx, ClassOf<U>()));
  }
};

template <class T>
struct Stack<std::shared_ptr<T>> {
  using U = std::remove_const_t<T>;
  static int Push(lua_State* L, const std::shared_ptr<T>& p) {
    PushObject(L, const_cast<U*>(p.get()), ClassOf<U>(), std::const_pointer_cast<U>(p));
    return 1;
  }
  static bool Is(lua_State* L, int idx) { return lua_isnoneornil(L, idx) || Stack<U>::Is(L, idx); }
  static std::shared_ptr<T> Get(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return nullptr;
    void* p = nullptr;
    auto owner = CheckShared(L, idx, ClassOf<U>(), &p);
    return std::shared_ptr<T>(owner, static_cast<U*>(p));
  }
};

// ---- scalars

namespace detail {
// What a parameter of N bytes accepts: the union of the signed and the unsigned range, since
// scripts write one byte as 255 or as -1 alike. Wider than 8 bytes cannot be reached from a
// lua_Integer, so those accept everything.
template <std::size_t N>
struct WidthRange {
  static constexpr bool kAll = N >= sizeof(lua_Integer);
  static constexpr lua_Integer kMin = kAll ? 0 : -(lua_Integer{1} << (N * 8 - 1));
  static constexpr lua_Integer kMax = kAll ? 0 : (lua_Integer{1} << (N * 8)) - 1;
};

std::string OutOfRange(lua_Integer v, lua_Integer min, lua_Integer max);

template <class T>
T Narrow(lua_Integer v) {
  using R = WidthRange<sizeof(T)>;
  if constexpr (!R::kAll) {
    if (v < R::kMin || v > R::kMax) throw ConversionError::Plain(OutOfRange(v, R::kMin, R::kMax));
  }
  // Two's complement: -1 becomes 0xff.. in an unsigned type, 255 becomes -1 in a signed byte.
  return static_cast<T>(static_cast<std::make_unsigned_t<T>>(static_cast<std::uint64_t>(v)));
}
}  // namespace detail

template <>
struct Stack<bool> {
  static int Push(lua_State* L, bool v) {
    lua_pushboolean(L, v);
    return 1;
  }
  static bool Is(lua_State* L, int idx) { return lua_isboolean(L, idx); }
  // nil (or nothing) reads as false, the way an absent flag does; any other type is a
  // mistake that truthiness would hide (0 and "false" are true in Lua).
  static bool Get(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return false;
    if (!lua_isboolean(L, idx)) throw ConversionError("boolean");
    return lua_toboolean(L, idx) != 0;
  }
};

template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct Stack<T> {
  static int Push(lua_State* L, T v) {
    lua_pushinteger(L, static_cast<lua_Integer>(v));
    return 1;
  }
  static bool Is(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TNUMBER) return false;
    if (lua_isinteger(L, idx)) return true;
    lua_Number n = lua_tonumber(L, idx);
    return std::floor(n) == n;
  }
  static T Get(lua_State* L, int idx) {
    int ok = 0;
    lua_Integer v = lua_tointegerx(L, idx, &ok);
    if (!ok) {
      if (lua_type(L, idx) == LUA_TNUMBER) throw ConversionError::Plain("number has no integer representation");
      throw ConversionError("number");
    }
    return detail::Narrow<T>(v);
  }
};

template <class T>
  requires std::is_floating_point_v<T>
struct Stack<T> {
  static int Push(lua_State* L, T v) {
    lua_pushnumber(L, static_cast<lua_Number>(v));
    return 1;
  }
  static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TNUMBER; }
  static T Get(lua_State* L, int idx) {
    int ok = 0;
    lua_Number v = lua_tonumberx(L, idx, &ok);
    if (!ok) throw ConversionError("number");
    // A finite double beyond a narrower type's range has no value there (undefined in
    // C++); it goes to the infinity IEEE rounding would give.
    if constexpr (sizeof(T) < sizeof(lua_Number)) {
      if (v > std::numeric_limits<T>::max()) return std::numeric_limits<T>::infinity();
      if (v < std::numeric_limits<T>::lowest()) return -std::numeric_limits<T>::infinity();
    }
    return static_cast<T>(v);
  }
};

// Value names of enums that were registered with Enum<E> (for text arguments).
template <class E>
std::vector<std::pair<std::string, lua_Integer>>& EnumNames() {
  static std::vector<std::pair<std::string, lua_Integer>> names;
  return names;
}

template <class E>
  requires std::is_enum_v<E>
struct Stack<E> {
  static int Push(lua_State* L, E v) {
    lua_pushinteger(L, static_cast<lua_Integer>(v));
    return 1;
  }
  static bool Is(lua_State* L, int idx) {
    return lua_isinteger(L, idx) || (lua_type(L, idx) == LUA_TSTRING && !EnumNames<E>().empty());
  }
  static E Get(lua_State* L, int idx) {
    if (lua_type(L, idx) == LUA_TSTRING && !EnumNames<E>().empty()) {
      std::size_t len = 0;
      const char* s = lua_tolstring(L, idx, &len);
      std::string_view name(s, len);
      std::string valid;
      for (auto& [n, v] : EnumNames<E>()) {
        if (n == name) return static_cast<E>(v);
        valid += valid.empty() ? "'" : ", '";
        valid += n + "'";
      }
      throw ConversionError::Plain("invalid value '" + std::string(name) + "', expected one of " + valid);
    }
    return static_cast<E>(Stack<std::underlying_type_t<E>>::Get(L, idx));
  }
};

// ---- texts

namespace detail {
// A number as Lua's tostring writes it, without asking Lua to allocate.
std::string NumberText(lua_State* L, int idx);
// "field 'name'" for a string key, "item 3" for an integer key: how messages name a part
// of a table.
std::string KeyTextAt(lua_State* L, int idx);
// "<part>: X expected, got Y" for a conversion of the value at idx that failed.
std::string PartError(const std::string& part, lua_State* L, int idx, const ConversionError& e);
}  // namespace detail

template <>
struct Stack<std::string> {
  static int Push(lua_State* L, const std::string& v) {
    lua_pushlstring(L, v.data(), v.size());
    return 1;
  }
  static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING; }
  static std::string Get(lua_State* L, int idx) {
    int t = lua_type(L, idx);
    if (t == LUA_TSTRING) {
      std::size_t len = 0;
      const char* s = lua_tolstring(L, idx, &len);
      return std::string(s, len);
    }
    if (t == LUA_TNUMBER) return detail::NumberText(L, idx);
    throw ConversionError("string");
  }
};

template <>
struct Stack<std::string_view> {
  static int Push(lua_State* L, std::string_view v) {
    lua_pushlstring(L, v.data(), v.size());
    return 1;
  }
  static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING; }
  // Valid while the value stays on the stack (the whole bound call, for arguments).
  static std::string_view Get(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TSTRING) throw ConversionError("string");
    std::size_t len = 0;
    const char* s = lua_tolstring(L, idx, &len);
    return std::string_view(s, len);
  }
};

template <>
struct Stack<const char*> {
  static int Push(lua_State* L, const char* v) { return Lua::Push(L, v); }
};
template <std::size_t N>
struct Stack<char[N]> {
  static int Push(lua_State* L, const char (&v)[N]) {
    lua_pushstring(L, v);
    return 1;
  }
};

// ---- nothing

template <>
struct Stack<std::nullptr_t> {
  static int Push(lua_State* L, std::nullptr_t) {
    lua_pushnil(L);
    return 1;
  }
};
template <>
struct Stack<std::monostate> {
  static int Push(lua_State* L, std::monostate) {
    lua_pushnil(L);
    return 1;
  }
};

// ---- bytes

template <>
struct Stack<Bytes> {
  static int Push(lua_State* L, const Bytes& v) {
    lua_pushlstring(L, reinterpret_cast<const char*>(v.data()), v.size());
    return 1;
  }
  static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING || lua_istable(L, idx); }
  static Bytes Get(lua_State* L, int idx) {
    if (lua_type(L, idx) == LUA_TSTRING) {
      std::size_t len = 0;
      const auto* s = reinterpret_cast<const std::uint8_t*>(lua_tolstring(L, idx, &len));
      return Bytes(s, s + len);
    }
    if (!lua_istable(L, idx)) throw ConversionError("string or table of bytes");
    Bytes out(lua_rawlen(L, idx));
    for (std::size_t i = 0; i < out.size(); ++i) {
      lua_rawgeti(L, idx, static_cast<lua_Integer>(i + 1));
      int ok = 0;
      lua_Integer b = lua_tointegerx(L, -1, &ok);
      lua_pop(L, 1);
      if (!ok) throw ConversionError::Plain("byte table holds a non-integer at index " + std::to_string(i + 1));
      if (b < -128 || b > 255)
        throw ConversionError::Plain("byte table holds " + std::to_string(b) + " at index " + std::to_string(i + 1) +
                                     " (accepted -128..255)");
      out[i] = static_cast<std::uint8_t>(b);
    }
    return out;
  }
};

template <>
struct Stack<ByteTable> {
  static int Push(lua_State* L, const ByteTable& v) {
    lua_createtable(L, static_cast<int>(v.bytes.size()), 0);
    for (std::size_t i = 0; i < v.bytes.size(); ++i) {
      lua_pushinteger(L, v.bytes[i]);
      lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
    return 1;
  }
  static bool Is(lua_State* L, int idx) { return Stack<Bytes>::Is(L, idx); }
  static ByteTable Get(lua_State* L, int idx) { return ByteTable{Stack<Bytes>::Get(L, idx)}; }
};

// ---- containers

template <class T>
  requires(!std::is_same_v<T, std::uint8_t>)
struct Stack<std::vector<T>> {
  static int Push(lua_State* L, const std::vector<T>& v) {
    lua_createtable(L, static_cast<int>(v.size()), 0);
    for (std::size_t i = 0; i < v.size(); ++i) {
      Lua::Push(L, v[i]);
      lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
    return 1;
  }
  static bool Is(lua_State* L, int idx) { return lua_istable(L, idx); }
  static std::vector<T> Get(lua_State* L, int idx) {
    if (!lua_istable(L, idx)) throw ConversionError("table");
    idx = lua_absindex(L, idx);
    std::vector<T> out;
    std::size_t n = lua_rawlen(L, idx);
    out.reserve(n);
    for (std::size_t i = 1; i <= n; ++i) {
      lua_rawgeti(L, idx, static_cast<lua_Integer>(i));
      try {
        out.push_back(Stack<T>::Get(L, -1));
      } catch (const ConversionError& e) {
        std::string reason = detail::PartError("item " + std::to_string(i), L, -1, e);
        lua_pop(L, 1);
        throw ConversionError::Plain(std::move(reason));
      }
      lua_pop(L, 1);
    }
    return out;
  }
};

template <class M>
struct MapStack {
  using K = typename M::key_type;
  using V = typename M::mapped_type;
  static int Push(lua_State* L, const M& m) {
    lua_createtable(L, 0, static_cast<int>(m.size()));
    for (auto& [k, v] : m) {
      Lua::Push(L, k);
      Lua::Push(L, v);
      lua_rawset(L, -3);
    }
    return 1;
  }
  static bool Is(lua_State* L, int idx) { return lua_istable(L, idx); }
  static M Get(lua_State* L, int idx) {
    if (!lua_istable(L, idx)) throw ConversionError("table");
    idx = lua_absindex(L, idx);
    M out;
    lua_pushnil(L);
    while (lua_next(L, idx)) {  // [-1] value, [-2] key
      if (Stack<K>::Is(L, -2)) {
        try {
          K key = Stack<K>::Get(L, -2);
          out.emplace(std::move(key), Stack<V>::Get(L, -1));
        } catch (const ConversionError& e) {
          std::string reason = detail::PartError(detail::KeyTextAt(L, -2), L, -1, e);
          lua_pop(L, 2);
          throw ConversionError::Plain(std::move(reason));
        }
      }
      lua_pop(L, 1);
    }
    return out;
  }
};
template <class K, class V>
struct Stack<std::map<K, V>> : MapStack<std::map<K, V>> {};
template <class K, class V>
struct Stack<std::unordered_map<K, V>> : MapStack<std::unordered_map<K, V>> {};

template <class T>
struct Stack<std::optional<T>> {
  static int Push(lua_State* L, const std::optional<T>& v) {
    if (!v) {
      lua_pushnil(L);
      return 1;
    }
    return Lua::Push(L, *v);
  }
  static bool Is(lua_State* L, int idx) { return lua_isnoneornil(L, idx) || Stack<T>::Is(L, idx); }
  static std::optional<T> Get(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return std::nullopt;
    return Stack<T>::Get(L, idx);
  }
};

template <class... T>
struct Stack<std::tuple<T...>> {
  static int Push(lua_State* L, const std::tuple<T...>& v) {
    return std::apply([L](const T&... x) { return (0 + ... + Lua::Push(L, x)); }, v);
  }
};
template <class A, class B>
struct Stack<std::pair<A, B>> {
  static int Push(lua_State* L, const std::pair<A, B>& v) { return Lua::Push(L, v.first) + Lua::Push(L, v.second); }
};

// Log and format arguments as scripts pass them.
template <>
struct Stack<FormatArg> {
  static int Push(lua_State* L, const FormatArg& v) {
    return std::visit(
        [L](const auto& x) -> int {
          using X = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<X, std::monostate>) {
            lua_pushnil(L);
            return 1;
          } else {
            return Lua::Push(L, x);
          }
        },
        v);
  }
  static bool Is(lua_State*, int) { return true; }
  static FormatArg Get(lua_State* L, int idx) {
    switch (lua_type(L, idx)) {
      case LUA_TNONE:
      case LUA_TNIL: return std::monostate{};
      case LUA_TBOOLEAN: return lua_toboolean(L, idx) != 0;
      case LUA_TNUMBER:
        if (lua_isinteger(L, idx)) return std::int64_t{lua_tointeger(L, idx)};
        return double{lua_tonumber(L, idx)};
      case LUA_TSTRING: return Stack<std::string>::Get(L, idx);
      default: throw ConversionError("nil, boolean, number or string");
    }
  }
};

// The arguments from `firstIndex` to the top of the stack, as the items of a format; a
// nil stays as a null item so that later placeholders keep their positions.
inline FormatArgs FormatArgsFrom(lua_State* L, int firstIndex) {
  FormatArgs args;
  for (int i = firstIndex; i <= lua_gettop(L); ++i) args.push_back(Stack<FormatArg>::Get(L, i));
  return args;
}

}  // namespace Engine::Lua

// Tasks convert as script task objects. Every file that sees the conversions must see this
// one too: a file without it would push a task as an unregistered object, and since the
// linker keeps one copy of each shared instantiation, break other files' bindings as well.
#include "Engine/Lua/Tasks.h"
