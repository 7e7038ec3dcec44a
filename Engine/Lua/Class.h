#pragma once
// Registration of C++ classes, static classes and enums under their full dotted names:
//
//   Class<ALProtocolBuf>(L, "ALBasicProtocolPack.ALProtocolBuf")
//       .Static("allocate", &ALProtocolBuf::allocate)      // ALProtocolBuf.allocate(8)
//       .Constructor<Bytes>()                              // ALProtocolBuf(bytes)
//       .Method("getInt", &ALProtocolBuf::getInt)          // buf:getInt()
//       .Property("pos", &ALProtocolBuf::getCurPos, &ALProtocolBuf::setPosition);  // buf.pos
//
// Every registration takes its documentation as an optional last argument (Doc.h):
//   .Method("getInt", &ALProtocolBuf::getInt, "() -- reads 4 bytes, big-endian")
//
// Registering the same name twice makes an overload set, chosen at call time by argument
// count and types in registration order (register the narrower one first: int before
// double). A base class registered before its derived class (Class<D, B>) lends it its
// methods and properties, and a D is accepted wherever a B is expected.
//
// Every intermediate name becomes a nested global table, shared by all classes under it.
#include <lua.hpp>

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "Engine/Lua/Doc.h"
#include "Engine/Lua/Function.h"

namespace Engine::Lua {

// Gets or creates the nested global table of a dotted name ("A.B.C") and pushes it.
// Throws when a part of the name already holds something that is not a table.
void PushNamespace(lua_State* L, std::string_view dottedName);
// The last part of a dotted name.
std::string_view ShortName(std::string_view dottedName);

namespace detail {

// A property: how to read it and how to write it (null: read-only). Instance accessors
// find the object at 1, setters the new value at 3 (__index/__newindex argument order).
struct PropBox {
  int (*get)(lua_State*, PropBox*) = nullptr;
  int (*set)(lua_State*, PropBox*) = nullptr;
  const char* name = "";
};

template <class T>
struct IsMemberObject : std::false_type {};
template <class D, class C>
struct IsMemberObject<D C::*> : std::bool_constant<!std::is_function_v<D>> {};

template <std::size_t N, class List>
struct ParamAt;
template <std::size_t N, class... P>
struct ParamAt<N, TypeList<P...>> {
  using type = std::tuple_element_t<N, std::tuple<P...>>;
};
// The value parameter of a setter: after the object for instance setters.
template <class S, std::size_t N>
using SetterValue = typename ParamAt<N, typename CallableSignature<S>::Params>::type;

std::string PropertyValueError(lua_State* L, const char* name, const ConversionError& e);

// The value being assigned (slot 3 of __newindex), with a message naming the property.
template <class V>
Arg<V> PropertyArg(lua_State* L, const char* name) {
  try {
    return Arg<V>(L, 3);
  } catch (const ConversionError& e) {
    throw std::runtime_error(PropertyValueError(L, name, e));
  }
}

template <class T, class G, class S>
struct InstanceProp : PropBox {
  using Value = std::remove_cvref_t<std::invoke_result_t<const G&, T&>>;
  G getter;
  S setter;
  InstanceProp(const char* n, G g, S s) : getter(std::move(g)), setter(std::move(s)) {
    name = n;
    get = &Get;
    if constexpr (!std::is_null_pointer_v<S> || IsMemberObject<G>::value) set = &Set;
  }
  static int Get(lua_State* L, PropBox* box) {
    auto* self = static_cast<InstanceProp*>(box);
    return Protect(L, [L, self] {
      T& obj = *static_cast<T*>(CheckObject(L, 1, ClassOf<T>()));
      return PushInvoke(L, self->getter, obj);
    });
  }
  static int Set(lua_State* L, PropBox* box) {
    auto* self = static_cast<InstanceProp*>(box);
    return Protect(L, [L, self] {
      T& obj = *static_cast<T*>(CheckObject(L, 1, ClassOf<T>()));
      if constexpr (std::is_null_pointer_v<S>) {
        using D = std::remove_cvref_t<decltype(obj.*(self->getter))>;
        obj.*(self->getter) = PropertyArg<D>(L, self->name).Pass();
      } else if constexpr (IsMemberObject<S>::value) {
        using D = std::remove_cvref_t<decltype(obj.*(self->setter))>;
        obj.*(self->setter) = PropertyArg<D>(L, self->name).Pass();
      } else {
        auto value = PropertyArg<SetterValue<S, 1>>(L, self->name);
        std::invoke(self->setter, obj, value.Pass());
      }
      return 0;
    });
  }
};

template <class G, class S>
struct StaticProp;
template <class G, bool Variable>
struct StaticValue {
  using type = std::remove_cvref_t<std::invoke_result_t<const G&>>;
};
template <class G>
struct StaticValue<G, true> {
  using type = std::remove_cvref_t<std::remove_pointer_t<G>>;
};

template <class G, class S>
struct StaticProp : PropBox {
  G getter;
  S setter;
  StaticProp(const char* n, G g, S s) : getter(std::move(g)), setter(std::move(s)) {
    name = n;
    get = &Get;
    if constexpr (!std::is_null_pointer_v<S> || kVariable) set = &Set;
  }
  // A pointer to a variable (not to a function) is read and written in place.
  static constexpr bool kVariable = std::is_pointer_v<G> && !std::is_function_v<std::remove_pointer_t<G>>;
  using Value = typename StaticValue<G, kVariable>::type;
  static int Get(lua_State* L, PropBox* box) {
    auto* self = static_cast<StaticProp*>(box);
    return Protect(L, [L, self] {
      if constexpr (kVariable)
        return Lua::Push(L, *self->getter);
      else
        return PushInvoke(L, self->getter);
    });
  }
  static int Set(lua_State* L, PropBox* box) {
    auto* self = static_cast<StaticProp*>(box);
    return Protect(L, [L, self] {
      if constexpr (std::is_null_pointer_v<S>) {
        using D = std::remove_cvref_t<decltype(*self->getter)>;
        *self->getter = PropertyArg<D>(L, self->name).Pass();
      } else {
        auto value = PropertyArg<SetterValue<S, 0>>(L, self->name);
        std::invoke(self->setter, value.Pass());
      }
      return 0;
    });
  }
};

template <class P>
int PropGc(lua_State* L) {
  static_cast<P*>(lua_touserdata(L, 1))->~P();
  return 0;
}

template <class P, class... A>
void PushProp(lua_State* L, A&&... a) {
  void* mem = lua_newuserdatauv(L, sizeof(P), 0);
  auto* box = new (mem) P(std::forward<A>(a)...);
  lua_createtable(L, 0, 2);
  lua_pushcfunction(L, &PropGc<P>);
  lua_setfield(L, -2, "__gc");
  lua_pushboolean(L, box->set != nullptr);  // for listings of the script surface
  lua_setfield(L, -2, "writable");
  lua_setmetatable(L, -2);
}

int InstanceIndex(lua_State* L);     // upvalues: methods, properties
int InstanceNewIndex(lua_State* L);  // upvalue: properties
int StaticIndex(lua_State* L);       // upvalue: static properties
int StaticNewIndex(lua_State* L);    // upvalue: static properties

}  // namespace detail

// The static side of a class (or a class with static members only): functions with `.`,
// properties read and written as fields of the class table, constants.
class StaticClass {
 public:
  StaticClass(lua_State* L, std::string fullName);
  StaticClass(const StaticClass&) = delete;
  StaticClass& operator=(const StaticClass&) = delete;

  template <class F>
  StaticClass& Static(const char* name, F fn, Doc doc = {}) {
    AddFunction<1, false>(table_, statics_, name, name, std::move(fn));
    RecordFunction<std::decay_t<F>, false>("static", name, doc);
    return *this;
  }
  // getter: a callable with no arguments, or a pointer to a variable (then read/write
  // without a setter). setter: a callable taking the new value; omitted: read-only.
  template <class G, class S = std::nullptr_t>
    requires(!detail::DocText<S>)
  StaticClass& StaticProperty(const char* name, G getter, S setter = nullptr, Doc doc = {}) {
    using V = typename detail::StaticProp<G, S>::Value;
    detail::Record(L_, fullName_, "sprop", name, doc,
                   &detail::RenderRecord<&detail::ValueInfoOf<V>, detail::DocShape::Value>);
    EnsureClassMetatable();
    StackGuard guard(L_);
    staticProps_.Push(L_);
    detail::PushProp<detail::StaticProp<G, S>>(L_, InternName(name), std::move(getter), std::move(setter));
    lua_setfield(L_, -2, name);
    return *this;
  }
  template <class G>
  StaticClass& StaticProperty(const char* name, G getter, Doc doc) {
    return StaticProperty(name, std::move(getter), nullptr, doc);
  }
  template <class V>
  StaticClass& Constant(const char* name, const V& value, Doc doc = {}) {
    detail::Record(L_, fullName_, "constant", name, doc,
                   &detail::RenderRecord<&detail::ValueInfoOf<V>, detail::DocShape::Value>);
    StackGuard guard(L_);
    table_.Push(L_);
    Lua::Push(L_, value);
    lua_setfield(L_, -2, name);
    return *this;
  }
  // A hand-written lua_CFunction; it is not run through the trampoline, so it must not
  // let C++ exceptions out nor raise Lua errors with live C++ objects in its frame.
  // Its doc needs the whole parameter list and result by hand.
  StaticClass& Raw(const char* name, lua_CFunction fn, Doc doc = {});

  const Table& table() const { return table_; }
  const std::string& fullName() const { return fullName_; }

 protected:
  struct Entry {
    std::vector<Overload> overloads;
    std::vector<Ref> boxes;
  };

  template <int First, bool Method, class F>
  void AddFunction(const Table& target, std::map<std::string, Entry>& entries, const char* key,
                   const char* display, F fn) {
    using Fn = std::decay_t<F>;
    StackGuard guard(L_);
    Entry& e = entries[key];
    detail::PushFunctionBox<Fn>(L_, std::move(fn));  // [-1] box
    e.boxes.push_back(Ref::At(L_, -1));
    e.overloads.push_back(MakeOverload<First, Method, Fn>());
    target.Push(L_);                                 // [-1] target, [-2] box
    if (e.overloads.size() == 1) {
      lua_pushvalue(L_, -2);
      lua_pushstring(L_, display);
      lua_pushcclosure(L_, &detail::Bound<Fn, First, Method>::Entry, 2);
    } else {
      lua_createtable(L_, static_cast<int>(e.boxes.size()), 0);
      for (std::size_t i = 0; i < e.boxes.size(); ++i) {
        e.boxes[i].Push(L_);
        lua_rawseti(L_, -2, static_cast<lua_Integer>(i + 1));
      }
      PushOverloadSet(L_, e.overloads, display);
    }                                                // [-1] function, [-2] target
    lua_setfield(L_, -2, key);
  }

  template <class Fn, bool Method, detail::DocShape Shape = detail::DocShape::Function>
  void RecordFunction(const char* slot, std::string_view member, Doc doc) {
    detail::Record(L_, fullName_, slot, member, doc, &detail::RenderRecord<&detail::FunctionInfoOf<Fn, Method>, Shape>);
  }

  // The class table's metatable (static properties, __call), created on first need.
  void EnsureClassMetatable();
  const char* InternName(const char* name);

  lua_State* L_;
  std::string fullName_;
  std::string shortName_;
  Table table_;
  Table classMeta_;
  Table staticProps_;
  std::map<std::string, Entry> statics_;
  std::map<std::string, Entry> calls_;
};

template <class T, class Base = void>
class Class : public StaticClass {
 public:
  Class(lua_State* L, std::string fullName) : StaticClass(L, std::move(fullName)) {
    ClassInfo& info = ClassOf<T>();
    info.name = shortName_;
    info.fullName = fullName_;
    if constexpr (!std::is_void_v<Base>) {
      static_assert(std::is_base_of_v<Base, T>, "Class<T, Base>: Base must be a base of T");
      info.base = &ClassOf<Base>();
      info.toBase = [](void* p) -> void* { return static_cast<Base*>(static_cast<T*>(p)); };
    }
    Setup(info, std::is_void_v<Base> ? nullptr : BaseInfo());
  }

  template <class F>
  Class& Static(const char* name, F fn, Doc doc = {}) {
    StaticClass::Static(name, std::move(fn), doc);
    return *this;
  }
  template <class G, class S = std::nullptr_t>
    requires(!detail::DocText<S>)
  Class& StaticProperty(const char* name, G getter, S setter = nullptr, Doc doc = {}) {
    StaticClass::StaticProperty(name, std::move(getter), std::move(setter), doc);
    return *this;
  }
  template <class G>
  Class& StaticProperty(const char* name, G getter, Doc doc) {
    StaticClass::StaticProperty(name, std::move(getter), nullptr, doc);
    return *this;
  }
  template <class V>
  Class& Constant(const char* name, const V& value, Doc doc = {}) {
    StaticClass::Constant(name, value, doc);
    return *this;
  }

  // Instance method: a member function, or a callable whose first parameter is the object.
  template <class F>
  Class& Method(const char* name, F fn, Doc doc = {}) {
    AddFunction<1, true>(methods_, methodEntries_, name, name, std::move(fn));
    RecordFunction<std::decay_t<F>, true>("method", name, doc);
    return *this;
  }

  // getter: a member function, a callable taking the object, or a data member pointer
  // (which alone gives a read/write field). setter: a member function or a callable
  // taking (object, value); omitted: read-only.
  template <class G, class S = std::nullptr_t>
    requires(!detail::DocText<S>)
  Class& Property(const char* name, G getter, S setter = nullptr, Doc doc = {}) {
    using V = typename detail::InstanceProp<T, G, S>::Value;
    detail::Record(L_, fullName_, "property", name, doc,
                   &detail::RenderRecord<&detail::ValueInfoOf<V>, detail::DocShape::Value>);
    StackGuard guard(L_);
    props_.Push(L_);
    detail::PushProp<detail::InstanceProp<T, G, S>>(L_, InternName(name), std::move(getter), std::move(setter));
    lua_setfield(L_, -2, name);
    UseIndexFunction();
    return *this;
  }
  template <class G>
  Class& Property(const char* name, G getter, Doc doc) {
    return Property(name, std::move(getter), nullptr, doc);
  }

  // `ClassName(args...)` makes a new object owned jointly by the scripts and C++.
  template <class... A>
  Class& Constructor(Doc doc = {}) {
    return Factory([](A... a) { return std::make_shared<T>(std::forward<A>(a)...); }, doc);
  }
  // Same, through a callable returning the new object (shared_ptr<T>, T or T*).
  template <class F>
  Class& Factory(F fn, Doc doc = {}) {
    EnsureClassMetatable();
    AddFunction<2, false>(classMeta_, calls_, "__call", shortName_.c_str(), std::move(fn));
    RecordFunction<std::decay_t<F>, false, detail::DocShape::Constructor>("call", shortName_, doc);
    return *this;
  }

 private:
  static const ClassInfo* BaseInfo() {
    if constexpr (std::is_void_v<Base>)
      return nullptr;
    else
      return &ClassOf<Base>();
  }

  void Setup(const ClassInfo& info, const ClassInfo* base);
  void UseIndexFunction();

  Table metatable_;
  Table methods_;
  Table props_;
  std::map<std::string, Entry> methodEntries_;
};

namespace detail {
// Creates (or finds) the metatable of a class in this state, with its methods and
// property tables, copying a base class's members. Pushes metatable, methods, props.
void SetupClass(lua_State* L, const ClassInfo& info, const ClassInfo* base);
// Switches __index to the function that also serves properties.
void UseIndexFunction(lua_State* L, const Ref& metatable, const Ref& methods, const Ref& props);
}  // namespace detail

template <class T, class Base>
void Class<T, Base>::Setup(const ClassInfo& info, const ClassInfo* base) {
  StackGuard guard(L_);
  detail::SetupClass(L_, info, base);  // [-1] props, [-2] methods, [-3] metatable
  props_ = Table(Ref::Pop(L_));
  methods_ = Table(Ref::Pop(L_));
  metatable_ = Table(Ref::Pop(L_));
}

template <class T, class Base>
void Class<T, Base>::UseIndexFunction() {
  detail::UseIndexFunction(L_, metatable_, methods_, props_);
}

// One value of an enum with its one-line meaning: {"Release", EnumBuildType::Release, "..."}.
// The text is copied when the enum is registered, so it may be built on the fly.
template <class E>
struct EnumValue {
  const char* name;
  E value;
  Doc doc;
  constexpr EnumValue(const char* n, E v, Doc d) : name(n), value(v), doc(d) {}
};

namespace detail {
template <class E, class Range>
void RegisterEnum(lua_State* L, std::string_view fullName, const Range& values) {
  EnumFullName<E>() = std::string(fullName);
  for (const auto& v : values)
    Record(L, fullName, "enum", v.name, v.doc, &RenderRecord<&ValueInfoOf<E>, DocShape::Value>);
  StackGuard guard(L);
  PushNamespace(L, fullName);
  auto& names = EnumNames<E>();
  names.clear();
  for (const auto& v : values) {
    lua_pushinteger(L, static_cast<lua_Integer>(v.value));
    lua_setfield(L, -2, v.name);
    names.emplace_back(v.name, static_cast<lua_Integer>(v.value));
  }
}
}  // namespace detail

// A table of named values under a dotted name: EnumBuildType.Release == 2. Text arguments
// naming one of the values are accepted where the enum is expected.
template <class E>
void Enum(lua_State* L, std::string_view fullName, std::initializer_list<std::pair<const char*, E>> values) {
  std::vector<EnumValue<E>> documented;
  documented.reserve(values.size());
  for (const auto& [name, value] : values) documented.emplace_back(name, value, Doc{});
  detail::RegisterEnum<E>(L, fullName, documented);
}
// The same with a meaning for each value.
template <class E>
void Enum(lua_State* L, std::string_view fullName, std::initializer_list<EnumValue<E>> values) {
  detail::RegisterEnum<E>(L, fullName, values);
}
template <class E>
void Enum(lua_State* L, std::string_view fullName, const std::vector<EnumValue<E>>& values) {
  detail::RegisterEnum<E>(L, fullName, values);
}

// Bindings that every full environment gets: each *_lua.cpp file declares one
//   static Engine::Lua::AutoBind bind("ALProtocolBuf", [](lua_State* L) { ... });
// and Env runs them all (in the order the program's files were initialised) when it is
// created with bindings.
// A binder whose classes derive from classes of another binder names that one in `after`;
// Env then runs it later, whatever order the files were initialised in.
using Binder = void (*)(lua_State* L);
struct AutoBind {
  AutoBind(const char* what, Binder binder, const char* after = nullptr,
           const char* file = __builtin_FILE());
};
struct BinderEntry {
  const char* what;
  Binder binder;
  const char* after = nullptr;
  std::string file;  // where it was declared: the section of its members on the reference page
};
std::vector<BinderEntry>& Binders();

}  // namespace Engine::Lua
