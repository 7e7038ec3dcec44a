/*
 * Builds the Lua tables through which scripts reach C++ classes: nested global tables for dotted
 * names, a metatable for each instance class, and a metatable for class tables that have static
 * properties. SetupClass stores instance metatables in the registry and copies the base's members
 * into a derived class, so bases come first. Properties are PropBox userdata, which the index
 * handlers look up by key and call with the original arguments still on the stack. AutoBind only
 * collects binders in a shared list.
 */
#include "Engine/Lua/Class.h"

#include <set>
#include <stdexcept>

namespace Engine::Lua {

// "Game.Net.Client" gives "Client", and a name without a dot comes back whole. The result views
// the caller's text and must not outlive it.
std::string_view ShortName(std::string_view dottedName) {
  auto dot = dottedName.rfind('.');
  return dot == std::string_view::npos ? dottedName : dottedName.substr(dot + 1);
}

// Leaves one value on the stack, the table of the last part, and none when it throws. Lookups and
// stores are raw, so a metatable on the globals that rejects unknown names is not triggered.
void PushNamespace(lua_State* L, std::string_view dottedName) {
  if (dottedName.empty()) throw std::invalid_argument("empty Lua global name");
  lua_pushglobaltable(L);
  std::size_t start = 0;
  // The bound is inclusive so that a trailing dot is caught: for "a." the second round starts at
  // 2, equal to the size, finds an empty part and throws.
  while (start <= dottedName.size()) {
    std::size_t dot = dottedName.find('.', start);
    std::string_view part = dottedName.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (part.empty()) {
      lua_pop(L, 1);
      throw std::invalid_argument("malformed Lua global name '" + std::string(dottedName) + "'");
    }
    lua_pushlstring(L, part.data(), part.size());  // [-1] part, [-2] parent
    // The lookup replaces this copy with the value; the first copy stays below as the key for
    // storing a new table.
    lua_pushvalue(L, -1);
    int t = lua_rawget(L, -3);                     // [-1] value, [-2] part, [-3] parent
    if (t == LUA_TNIL) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushvalue(L, -1);                        // [-1] new, [-2] new, [-3] part, [-4] parent
      lua_insert(L, -3);                           // [-1] new, [-2] part, [-3] new, [-4] parent
      lua_rawset(L, -4);                           // [-1] new, [-2] parent
    } else if (t != LUA_TTABLE) {
      std::string what = luaL_typename(L, -1);
      lua_pop(L, 3);
      throw std::runtime_error("cannot register '" + std::string(dottedName) + "': '" +
                               std::string(dottedName.substr(0, start + part.size())) + "' is a " + what);
    } else {
      lua_remove(L, -2);                           // [-1] value, [-2] parent
    }
    lua_remove(L, -2);                             // [-1] table of this part
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
}

namespace detail {

// Index 3 is the assigned value, as Lua calls __newindex with object, key and value. A plain
// error's text is used as it is; otherwise it names the expected type, as in "number expected, got
// ...".
std::string PropertyValueError(lua_State* L, const char* name, const ConversionError& e) {
  std::string reason = e.plain ? e.text : e.text + " expected, got " + TypeNameAt(L, 3);
  return "bad value for property '" + std::string(name) + "' (" + reason + ")";
}

namespace {
const char* ClassNameAt(lua_State* L, int idx) {
  ObjectBox* box = BoxAt(L, idx);
  return box ? box->cls->Display().c_str() : "object";
}
// lua_tostring would convert a number key in place, so only real strings are passed to it.
const char* KeyText(lua_State* L, int idx) {
  return lua_type(L, idx) == LUA_TSTRING ? lua_tostring(L, idx) : "?";
}
}  // namespace

// Upvalue 1 holds the methods and upvalue 2 the properties, so a method wins over a property of
// the same name. An unknown key reads as nil rather than raising.
int InstanceIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) return 1;  // a method
  lua_pop(L, 1);
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(2)) == LUA_TUSERDATA) {
    auto* prop = static_cast<PropBox*>(lua_touserdata(L, -1));
    // Popping restores the stack to the call's arguments for the getter. The box stays alive
    // because the property table still refers to it.
    lua_pop(L, 1);
    return prop->get(L, prop);
  }
  lua_pushnil(L);
  return 1;
}

// Upvalue 1 is the property table here. Unlike a read, writing an unknown name is an error, so
// scripts cannot add fields to an instance. luaL_error does not return.
int InstanceNewIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TUSERDATA) {
    auto* prop = static_cast<PropBox*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (!prop->set) return luaL_error(L, "property '%s' of %s is read-only", prop->name, ClassNameAt(L, 1));
    return prop->set(L, prop);
  }
  return luaL_error(L, "%s has no property '%s'", ClassNameAt(L, 1), KeyText(L, 2));
}

// Lua calls this only for keys the class table itself lacks, so functions stored there are found
// without it.
int StaticIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TUSERDATA) {
    auto* prop = static_cast<PropBox*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return prop->get(L, prop);
  }
  lua_pushnil(L);
  return 1;
}

int StaticNewIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TUSERDATA) {
    auto* prop = static_cast<PropBox*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (!prop->set) return luaL_error(L, "property '%s' is read-only", prop->name);
    return prop->set(L, prop);
  }
  // Drops the failed lookup so that key and value are on top. The raw store keeps this handler
  // from calling itself again.
  lua_settop(L, 3);
  lua_rawset(L, 1);  // other fields of a class table are the scripts' own
  return 0;
}

namespace {
void CopyFields(lua_State* L, int from, int to) {
  lua_pushnil(L);
  while (lua_next(L, from)) {  // [-1] value, [-2] key
    // lua_rawset consumes a key and lua_next needs one to continue, hence the copy. Both indexes
    // must be absolute, since the stack grows during the loop.
    lua_pushvalue(L, -2);
    lua_insert(L, -2);         // [-1] value, [-2] key, [-3] key
    lua_rawset(L, to);         // [-1] key
  }
}
bool Empty(lua_State* L, int idx) {
  lua_pushnil(L);
  if (lua_next(L, idx)) {
    lua_pop(L, 2);
    return false;
  }
  return true;
}
}  // namespace

// Returns with metatable, methods and properties on the stack, in that order, whether the class is
// new or known. If the base is not registered, the stack is restored before the throw.
void SetupClass(lua_State* L, const ClassInfo& info, const ClassInfo* base) {
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &info) == LUA_TTABLE) {  // registered before: add to it
    lua_getfield(L, -1, "__methods");
    lua_getfield(L, -2, "__props");
    return;
  }
  lua_pop(L, 1);
  lua_createtable(L, 0, 8);  // [-1] metatable
  int mt = lua_gettop(L);
  lua_newtable(L);           // methods
  int methods = lua_gettop(L);
  lua_newtable(L);           // props
  int props = lua_gettop(L);
  if (base) {
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, base) != LUA_TTABLE) {
      lua_settop(L, mt - 1);
      throw std::logic_error("base class " + base->Display() + " must be registered before " + info.Display());
    }
    lua_getfield(L, -1, "__methods");
    // This is a snapshot: members added to the base later do not reach the derived class, so a
    // base must be complete first. Copying before the class adds its own members lets those
    // replace inherited ones.
    CopyFields(L, lua_gettop(L), methods);
    lua_pop(L, 1);
    lua_getfield(L, -1, "__props");
    CopyFields(L, lua_gettop(L), props);
    lua_pop(L, 2);
  }
  lua_pushvalue(L, methods);
  lua_setfield(L, mt, "__methods");
  lua_pushvalue(L, props);
  lua_setfield(L, mt, "__props");
  // Without properties, methods are found by a plain table lookup (the fast path).
  if (Empty(L, props)) {
    // A class that gains its first property later needs the function lookup instead;
    // UseIndexFunction makes that switch.
    lua_pushvalue(L, methods);
  } else {
    lua_pushvalue(L, methods);
    lua_pushvalue(L, props);
    lua_pushcclosure(L, InstanceIndex, 2);
  }
  lua_setfield(L, mt, "__index");
  // The closure holds the table itself, so properties added later are seen without replacing the
  // handler.
  lua_pushvalue(L, props);
  lua_pushcclosure(L, InstanceNewIndex, 1);
  lua_setfield(L, mt, "__newindex");
  lua_pushcfunction(L, BoxGc);
  lua_setfield(L, mt, "__gc");
  lua_pushcfunction(L, BoxToString);
  lua_setfield(L, mt, "__tostring");
  lua_pushstring(L, info.Display().c_str());
  lua_setfield(L, mt, "__name");
  // For listings of the script surface: where the class lives, and what it inherits.
  lua_pushstring(L, info.fullName.c_str());
  lua_setfield(L, mt, "__fullname");
  if (base) {
    lua_rawgetp(L, LUA_REGISTRYINDEX, base);  // checked above
    lua_setfield(L, mt, "__base");
  }
  // The address of `info` is the key, so the same object must be passed each time and must stay in
  // place.
  lua_pushvalue(L, mt);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &info);
}

void UseIndexFunction(lua_State* L, const Ref& metatable, const Ref& methods, const Ref& props) {
  StackGuard guard(L);
  metatable.Push(L);
  methods.Push(L);
  props.Push(L);
  lua_pushcclosure(L, InstanceIndex, 2);
  lua_setfield(L, -2, "__index");
}

}  // namespace detail

StaticClass::StaticClass(lua_State* L, std::string fullName) : L_(L), fullName_(std::move(fullName)) {
  shortName_ = std::string(ShortName(fullName_));
  PushNamespace(L_, fullName_);
  table_ = Table(Ref::Pop(L_));
}

// Set nodes do not move, so the returned pointer stays valid as more names are added, and equal
// names share one pointer.
const char* StaticClass::InternName(const char* name) {
  static std::set<std::string> names;
  return names.emplace(name).first->c_str();
}

StaticClass& StaticClass::Raw(const char* name, lua_CFunction fn, Doc doc) {
  DocumentRaw(L_, fullName_, "static", name, doc);
  StackGuard guard(L_);
  table_.Push(L_);
  lua_pushcfunction(L_, fn);
  lua_setfield(L_, -2, name);
  return *this;
}

// Several StaticClass objects may name the same table: the first creates the metatable and later
// ones adopt it, recognised by its __sprops field. Any other metatable is refused rather than
// overwritten.
void StaticClass::EnsureClassMetatable() {
  if (classMeta_.Valid()) return;
  StackGuard guard(L_);
  table_.Push(L_);                        // [-1] class table
  if (lua_getmetatable(L_, -1)) {         // [-1] metatable
    lua_getfield(L_, -1, "__sprops");
    if (lua_istable(L_, -1)) {
      // Ref::Pop takes the top value, so the properties must be taken before the metatable beneath
      // them.
      staticProps_ = Table(Ref::Pop(L_));
      classMeta_ = Table(Ref::Pop(L_));
      return;
    }
    throw std::logic_error("the table '" + fullName_ + "' already has a foreign metatable");
  }
  lua_createtable(L_, 0, 4);              // [-1] metatable, [-2] class table
  lua_newtable(L_);                       // [-1] static props
  lua_pushvalue(L_, -1);
  lua_setfield(L_, -3, "__sprops");
  lua_pushvalue(L_, -1);
  lua_pushcclosure(L_, detail::StaticIndex, 1);
  lua_setfield(L_, -3, "__index");
  lua_pushvalue(L_, -1);
  lua_pushcclosure(L_, detail::StaticNewIndex, 1);
  lua_setfield(L_, -3, "__newindex");
  staticProps_ = Table(Ref::Pop(L_));     // [-1] metatable, [-2] class table
  lua_pushvalue(L_, -1);
  lua_setmetatable(L_, -3);
  classMeta_ = Table(Ref::Pop(L_));
}

// A function-local static, because AutoBind objects in other source files may be constructed
// before this file's own statics.
std::vector<BinderEntry>& Binders() {
  static std::vector<BinderEntry> binders;
  return binders;
}

// The binder is recorded, not run. Entries follow construction order, which the language does not
// fix between source files.
AutoBind::AutoBind(const char* what, Binder binder, const char* after, const char* file) {
  Binders().push_back(BinderEntry{what, binder, after, SourcePath(file)});
}

}  // namespace Engine::Lua
