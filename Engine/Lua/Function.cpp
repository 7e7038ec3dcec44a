/*
 * Builds the error texts for values that do not convert, and runs calls to names that have several
 * C++ overloads. PushOverloadSet packs the candidates into a closure; when a script calls it,
 * OverloadEntry_ tests them in order and runs the first match inside Protect, which turns
 * exceptions into Lua errors. The message helpers also serve the call templates in Function.h.
 * They read the function's name from upvalue 2, so each closure that reaches them must keep it
 * there.
 */
#include "Engine/Lua/Function.h"

#include <cstdio>
#include <cstring>

namespace Engine::Lua {

namespace detail {

// Integer 3 gives "3"; float 3.0 is first formatted as "3" and then gains ".0". The n in the
// search set leaves inf and nan without that suffix.
std::string NumberText(lua_State* L, int idx) {
  if (lua_isinteger(L, idx)) return std::to_string(lua_tointeger(L, idx));
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, LUA_NUMBER_FMT, static_cast<double>(lua_tonumber(L, idx)));
  std::string s(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
  // Lua writes floats that look like integers with ".0".
  if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
  return s;
}

std::string KeyTextAt(lua_State* L, int idx) {
  // Tests the exact type because lua_isstring also accepts numbers, and lua_tolstring would turn a
  // numeric key into a string in place, which breaks a lua_next traversal.
  if (lua_type(L, idx) == LUA_TSTRING) {
    std::size_t len = 0;
    const char* s = lua_tolstring(L, idx, &len);
    return "field '" + std::string(s, len) + "'";
  }
  if (lua_type(L, idx) == LUA_TNUMBER) return "item " + NumberText(L, idx);
  return "field of type " + TypeNameAt(L, idx);
}

std::string PartError(const std::string& part, lua_State* L, int idx, const ConversionError& e) {
  return part + ": " + (e.plain ? e.text : e.text + " expected, got " + TypeNameAt(L, idx));
}

std::string OutOfRange(lua_Integer v, lua_Integer min, lua_Integer max) {
  return "number " + std::to_string(v) + " out of range " + std::to_string(min) + ".." + std::to_string(max);
}

namespace {
std::string CurrentName(lua_State* L) {
  const char* n = lua_tostring(L, lua_upvalueindex(2));
  return n ? n : "?";
}
}  // namespace

std::string ArgumentError(lua_State* L, int slot, int first, bool method, const ConversionError& e) {
  std::string name = CurrentName(L);
  std::string reason = e.plain ? e.text : e.text + " expected, got " + TypeNameAt(L, slot);
  if (method && slot == first) return "calling '" + name + "' on bad self (" + reason + ")";
  // Self is not counted, as in obj:method(a, b): with first 1, slot 3 gives 3 - 1 + 1 - 1 =
  // argument #2.
  int number = slot - first + 1 - (method ? 1 : 0);
  return "bad argument #" + std::to_string(number) + " to '" + name + "' (" + reason + ")";
}

void CheckResults(lua_State* L, int base, int results) {
  // base is the stack top before the call. With base 2, top 5 and one result, delta is 2 surplus
  // values; a negative delta means too few were pushed.
  int delta = lua_gettop(L) - base - results;
  if (delta != 0) ReportStackImbalance(CurrentName(L).c_str(), delta);
}

}  // namespace detail

namespace {

struct OverloadEntry {
  Overload overload;
  // Borrowed from a userdata that Lua owns; valid only while the boxes table is reachable.
  void* box;
};
struct OverloadSet {
  std::vector<OverloadEntry> entries;
};

int OverloadSetGc(lua_State* L) {
  // Lua frees the block but knows nothing of the vector inside, so the destructor is run by hand.
  static_cast<OverloadSet*>(lua_touserdata(L, 1))->~OverloadSet();
  return 0;
}

int OverloadEntry_(lua_State* L) {
  auto* set = static_cast<OverloadSet*>(lua_touserdata(L, lua_upvalueindex(1)));
  return Protect(L, [L, set] {
    for (auto& e : set->entries)
      if (e.overload.matches(L)) {
        // The choice is final: if run throws, later overloads are not tried.
        int base = lua_gettop(L);
        int n = e.overload.run(L, e.box);
        if (g_stackChecks) detail::CheckResults(L, base, n);
        return n;
      }
    std::string given;
    for (int i = 1; i <= lua_gettop(L); ++i) given += (i > 1 ? ", " : "") + TypeNameAt(L, i);
    const char* name = lua_tostring(L, lua_upvalueindex(2));
    throw std::runtime_error("no overload of '" + std::string(name ? name : "?") + "' takes (" + given + ")");
    return 0;
  });
}

}  // namespace

void PushOverloadSet(lua_State* L, const std::vector<Overload>& overloads, const char* name) {
  // An absolute index, still right after further pushes. The closure finally replaces the table in
  // this slot, so the stack height ends unchanged.
  int boxes = lua_gettop(L);
  void* mem = lua_newuserdatauv(L, sizeof(OverloadSet), 0);  // [-1] set, [-2] boxes
  auto* set = new (mem) OverloadSet;
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, OverloadSetGc);
  lua_setfield(L, -2, "__gc");
  lua_setmetatable(L, -2);
  for (std::size_t i = 0; i < overloads.size(); ++i) {
    lua_rawgeti(L, boxes, static_cast<lua_Integer>(i + 1));
    set->entries.push_back(OverloadEntry{overloads[i], lua_touserdata(L, -1)});
    lua_pop(L, 1);
  }
  lua_pushstring(L, name);   // [-1] name, [-2] set, [-3] boxes
  lua_pushvalue(L, boxes);   // the boxes stay alive as the third upvalue
  lua_pushcclosure(L, OverloadEntry_, 3);
  lua_replace(L, boxes);
}

}  // namespace Engine::Lua
