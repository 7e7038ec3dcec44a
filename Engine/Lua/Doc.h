#pragma once
// The reference page of the script surface is generated from the registrations, so every
// registration call takes, as its last argument, the hand-written part of its entry:
//
//   .Static("Connect", &Connect, "(host, port) -- connects to the login server")
//   .Property("pos", &B::getCurPos, &B::setPosition, "read and write position")
//
// The text is an optional parameter list with names only (the types, the result and the
// out parameters come from the bound function), then " -- " and a one-line meaning; text
// without a list is the meaning alone. A name may end in "?" (may be left out). A written
// type ("(n: integer)") or result ("(): string -- ...") replaces the deduced one, and a list
// whose length differs from the bound function's (say, varargs read through lua_State*) is
// shown as written; functions written against the C API (Raw) need the whole list by hand.
//
// Each registration leaves a small record in the state's registry (owner, member, the text,
// the file that registered it and a function that renders the signature on demand), read
// by the page's generator (tools/docs/lua_api.lua). Calls never look at it.
#include <lua.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "Engine/Lua/Function.h"

namespace Engine::Lua {

struct Doc {
  const char* text = nullptr;
  constexpr Doc() = default;
  constexpr Doc(const char* t) : text(t) {}
};

// A function of a script table that the shell looks up and calls (the other direction):
// kept beside the C++ that calls it, so the page lists the names exactly as called.
struct CalledFunction {
  const char* name;
  const char* params;  // "(self, buf: ALBasicProtocolPack.ALProtocolBuf)"
  const char* when;    // when the shell calls it and what it expects back
};
// A global table (or a table the scripts hand over) whose functions the shell calls.
struct ScriptTableDoc {
  const char* table;  // "ClientLS"
  const char* what;   // one line: what the table is for and when the shell looks it up
  std::span<const CalledFunction> functions;
  std::string file;  // the file that calls them, relative to the source root
};
// Declared at namespace scope beside the calling code:
//   const Engine::Lua::CalledTable g_doc("ClientLS", "...", kClientFunctions);
struct CalledTable {
  CalledTable(const char* table, const char* what, std::span<const CalledFunction> functions,
              const char* file = __builtin_FILE());
};
std::vector<ScriptTableDoc>& CalledTables();
// Copies CalledTables() into the state's registry, for the page's generator.
void PublishCalledTables(lua_State* L);

// True when every function name of `docs` is in `names` and the other way round: lets a
// static_assert tie a Bridge's name table to its documentation.
template <std::size_t N, std::size_t M>
constexpr bool SameNames(const char* const (&names)[N], const CalledFunction (&docs)[M]) {
  if (N != M) return false;
  for (std::size_t i = 0; i < N; ++i)
    if (std::string_view(names[i]) != std::string_view(docs[i].name)) return false;
  return true;
}

// A path relative to the source root (unchanged when it lies elsewhere).
std::string SourcePath(const char* file);

// The file that the following registrations belong to, until the next call.
void SetDocSection(lua_State* L, std::string_view file);
inline void SetDocSection(lua_State* L, const char* file = __builtin_FILE()) {
  SetDocSection(L, SourcePath(file));
}

namespace detail {

// A string literal or other text where a registration's optional setter would be: the
// documentation, not a setter.
template <class S>
concept DocText = std::is_convertible_v<S, const char*> && !std::is_null_pointer_v<std::decay_t<S>>;

// ---- type names as the page writes them

template <class T>
struct TypeOf;

template <class T>
std::string TypeName() {
  return TypeOf<std::remove_cvref_t<T>>::Name();
}

// The dotted name of an enum registered with Enum<E>, or empty.
template <class E>
std::string& EnumFullName() {
  static std::string name;
  return name;
}

template <class T>
std::string ObjectTypeName() {
  const ClassInfo& c = ClassOf<std::remove_cv_t<T>>();
  return c.fullName.empty() ? "userdata" : c.fullName;
}

template <class T>
struct TypeOf {
  static std::string Name() {
    if constexpr (std::is_same_v<T, bool>) {
      return "boolean";
    } else if constexpr (std::is_enum_v<T>) {
      return EnumFullName<T>().empty() ? "integer" : EnumFullName<T>();
    } else if constexpr (std::is_integral_v<T>) {
      return "integer";
    } else if constexpr (std::is_floating_point_v<T>) {
      return "number";
    } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view> ||
                         std::is_same_v<T, const char*> || std::is_same_v<T, char*> || std::is_same_v<T, Bytes>) {
      return "string";
    } else if constexpr (std::is_same_v<T, ByteTable>) {
      return "{integer}";
    } else if constexpr (std::is_same_v<T, Table>) {
      return "table";
    } else if constexpr (std::is_same_v<T, Function>) {
      return "function";
    } else if constexpr (std::is_same_v<T, Ref> || std::is_same_v<T, FormatArg>) {
      return "any";
    } else if constexpr (std::is_null_pointer_v<T> || std::is_same_v<T, std::monostate>) {
      return "nil";
    } else if constexpr (std::is_pointer_v<T>) {
      return ObjectTypeName<std::remove_pointer_t<T>>();
    } else {
      return ObjectTypeName<T>();
    }
  }
};
template <std::size_t N>
struct TypeOf<char[N]> {
  static std::string Name() { return "string"; }
};
template <class T>
struct TypeOf<std::optional<T>> {
  static std::string Name() { return TypeName<T>() + "?"; }
};
template <class T>
struct TypeOf<std::shared_ptr<T>> {
  static std::string Name() { return ObjectTypeName<T>(); }
};
template <class R, class... A>
struct TypeOf<std::function<R(A...)>> {
  static std::string Name() { return "function"; }
};
template <class T>
  requires(!std::is_same_v<T, std::uint8_t>)
struct TypeOf<std::vector<T>> {
  static std::string Name() { return "{" + TypeName<T>() + "}"; }
};
template <class K, class V>
struct TypeOf<std::map<K, V>> {
  static std::string Name() { return "{[" + TypeName<K>() + "]: " + TypeName<V>() + "}"; }
};
template <class K, class V>
struct TypeOf<std::unordered_map<K, V>> : TypeOf<std::map<K, V>> {};
template <class T>
struct TypeOf<Async::Task<T>> {
  static std::string Name() {
    if constexpr (std::is_void_v<T>)
      return "task";
    else
      return "task<" + TypeName<T>() + ">";
  }
};

// Results: none for void, one per element for tuples and pairs.
template <class R>
void AddResults(std::vector<std::string>& out) {
  using D = std::remove_cvref_t<R>;
  if constexpr (std::is_void_v<D>) {
  } else if constexpr (requires { typename std::tuple_size<D>::type; } && !requires { typename D::value_type; }) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (AddResults<std::tuple_element_t<I, D>>(out), ...);
    }(std::make_index_sequence<std::tuple_size_v<D>>{});
  } else {
    out.push_back(TypeName<D>());
  }
}

struct ParamInfo {
  std::string type;
  bool optional = false;
  friend bool operator==(const ParamInfo&, const ParamInfo&) = default;
};
struct FunctionInfo {
  std::vector<ParamInfo> params;
  std::vector<std::string> results;
  bool deduced = true;  // false: nothing known but the hand text (Raw)
};

template <class T>
struct OptionalInner {
  using type = T;
};
template <class T>
struct OptionalInner<std::optional<T>> {
  using type = T;
};

template <class P>
void AddParam(FunctionInfo& info, std::vector<std::string>& outs) {
  if constexpr (Arg<P>::kSlots > 0) {
    using D = std::remove_cvref_t<P>;
    if constexpr (Arg<P>::kOptional) {
      info.params.push_back({TypeName<typename OptionalInner<D>::type>(), true});
    } else {
      info.params.push_back({TypeName<D>(), false});
    }
    if constexpr (Arg<P>::kReturned) outs.push_back(TypeName<D>());
  }
}

template <bool Method, class R, class List>
struct Describe;
template <bool Method, class R, class... P>
struct Describe<Method, R, TypeList<P...>> {
  static FunctionInfo Get() {
    FunctionInfo info;
    std::vector<std::string> outs;
    (AddParam<P>(info, outs), ...);
    if (Method && !info.params.empty()) info.params.erase(info.params.begin());  // the object
    AddResults<R>(info.results);
    info.results.insert(info.results.end(), outs.begin(), outs.end());
    return info;
  }
};

// What a bound callable takes and gives. Method: its first parameter is the object.
template <class F, bool Method>
FunctionInfo FunctionInfoOf() {
  using Sig = CallableSignature<std::decay_t<F>>;
  return Describe<Method, typename Sig::Result, typename Sig::Params>::Get();
}

// A property: the type its getter gives.
template <class V>
FunctionInfo ValueInfoOf() {
  FunctionInfo info;
  AddResults<V>(info.results);
  return info;
}
inline FunctionInfo NothingKnown() {
  FunctionInfo info;
  info.deduced = false;
  return info;
}

// The page's cells for one registration: the member with its signature, and the meaning.
struct Rendered {
  std::string member;
  std::string meaning;
};
enum class DocShape { Function, Constructor, Value };
Rendered Render(std::string_view member, std::string_view text, const FunctionInfo& info, DocShape shape);

// Renders a record's signature on demand: (member, text) -> member cell, meaning.
template <FunctionInfo (*Info)(), DocShape Shape>
int RenderRecord(lua_State* L) {
  std::size_t ml = 0, tl = 0;
  const char* m = lua_tolstring(L, 1, &ml);
  const char* t = lua_tolstring(L, 2, &tl);
  Rendered r;
  try {
    r = Render(std::string_view(m ? m : "", ml), std::string_view(t ? t : "", tl), Info(), Shape);
  } catch (const std::exception& e) {
    r = {std::string(m ? m : "", ml), e.what()};
  }
  lua_pushlstring(L, r.member.data(), r.member.size());
  lua_pushlstring(L, r.meaning.data(), r.meaning.size());
  return 2;
}

// Adds the record of a member. slot: "static", "method", "property", "sprop", "call",
// "constant", "enum".
void Record(lua_State* L, std::string_view owner, const char* slot, std::string_view member, Doc doc,
            lua_CFunction render);

}  // namespace detail

// The record of a member registered by hand (lua_setfield into a class's tables): the
// text is the whole entry, parameter list and result included.
void DocumentRaw(lua_State* L, std::string_view owner, const char* slot, std::string_view member, Doc doc);

}  // namespace Engine::Lua
