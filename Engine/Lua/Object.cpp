/*
 * Turns C++ objects into Lua userdata and back. PushObject looks up an object's address in the
 * registry table that InitObjects creates, so that table must exist first, and builds a box only
 * when no fitting one is found there. CheckObject and CheckShared go the other way: BoxAt
 * recognises the box and CastBox walks its class chain to the wanted type. ReleaseObject empties a
 * box that scripts may still hold, while BoxGc handles one the collector has given up.
 */
#include "Engine/Lua/Object.h"

#include <new>
#include <stdexcept>

#include "Engine/Lua/Core.h"

namespace Engine::Lua {

namespace {
char kIdentityKey;
}

void InitObjects(lua_State* L) {
  lua_newtable(L);                 // [-1] identity
  lua_createtable(L, 0, 1);        // [-1] its metatable
  lua_pushliteral(L, "v");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &kIdentityKey);
}

ObjectBox* BoxAt(lua_State* L, int idx) {
  // The size test comes before the magic is read, because another library's userdata may be
  // shorter than a box and the read would run past its end.
  if (lua_type(L, idx) != LUA_TUSERDATA || lua_rawlen(L, idx) != sizeof(ObjectBox)) return nullptr;
  auto* box = static_cast<ObjectBox*>(lua_touserdata(L, idx));
  return box->magic == kBoxMagic ? box : nullptr;
}

void* CastBox(const ObjectBox* box, const ClassInfo& target) {
  void* p = box->ptr;
  if (!p) return nullptr;
  // p moves in step with c: each toBase adjusts the address for the next class up, and a null
  // toBase leaves it as it is.
  for (const ClassInfo* c = box->cls; c; c = c->base) {
    if (c == &target) return p;
    if (c->toBase) p = c->toBase(p);
  }
  return nullptr;
}

void PushClassMetatable(lua_State* L, const ClassInfo& cls) { lua_rawgetp(L, LUA_REGISTRYINDEX, &cls); }

void PushObject(lua_State* L, void* ptr, const ClassInfo& cls, std::shared_ptr<void> owner) {
  if (!ptr) {
    lua_pushnil(L);
    return;
  }
  lua_rawgetp(L, LUA_REGISTRYINDEX, &kIdentityKey);  // [-1] identity
  if (lua_rawgetp(L, -1, ptr) == LUA_TUSERDATA) {    // [-1] earlier box, [-2] identity
    ObjectBox* box = BoxAt(L, -1);
    // An address alone does not name an object, since a struct and its first member share one. The
    // old box serves only if it casts to cls at this very address.
    if (box && CastBox(box, cls) == ptr) {
      // An object first lent and later pushed with an owner becomes shared in the same box; an
      // existing owner is never replaced.
      if (!box->owner && owner) box->owner = std::move(owner);
      lua_remove(L, -2);
      return;
    }
  }
  lua_pop(L, 1);
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &cls) != LUA_TTABLE) {  // [-1] metatable, [-2] identity
    lua_pop(L, 2);
    throw std::runtime_error("class " + cls.Display() + " is not registered in this Lua environment");
  }
  void* mem = lua_newuserdatauv(L, sizeof(ObjectBox), 0);  // [-1] box, [-2] metatable, [-3] identity
  auto* box = new (mem) ObjectBox;
  box->ptr = ptr;
  box->cls = &cls;
  box->owner = std::move(owner);
  lua_insert(L, -2);          // [-1] metatable, [-2] box
  lua_setmetatable(L, -2);    // [-1] box, [-2] identity
  lua_pushvalue(L, -1);
  lua_rawsetp(L, -3, ptr);
  lua_remove(L, -2);          // [-1] box
}

void* CheckObject(lua_State* L, int idx, const ClassInfo& cls) {
  ObjectBox* box = BoxAt(L, idx);
  if (!box) throw ConversionError(cls.Display());
  if (!box->ptr) throw std::runtime_error("attempt to use a released " + box->cls->Display());
  void* p = CastBox(box, cls);
  if (!p) throw ConversionError(cls.Display());
  return p;
}

std::shared_ptr<void> CheckShared(lua_State* L, int idx, const ClassInfo& cls, void** ptr) {
  *ptr = CheckObject(L, idx, cls);
  ObjectBox* box = BoxAt(L, idx);
  if (!box->owner)
    throw std::runtime_error("this " + box->cls->Display() + " is only lent to the scripts and cannot be kept");
  return box->owner;
}

void ReleaseObject(lua_State* L, const void* ptr) {
  if (!ptr) return;
  lua_rawgetp(L, LUA_REGISTRYINDEX, &kIdentityKey);  // [-1] identity
  if (lua_rawgetp(L, -1, ptr) == LUA_TUSERDATA) {    // [-1] box
    if (ObjectBox* box = BoxAt(L, -1)) {
      box->ptr = nullptr;
      // Moved to a local so that the object's destructor runs only after the table entry is gone
      // and the stack is level again.
      auto owner = std::move(box->owner);
      lua_pop(L, 1);
      lua_pushnil(L);
      lua_rawsetp(L, -2, ptr);
      lua_pop(L, 1);
      return;  // `owner` lets go here, outside the collector
    }
  }
  lua_pop(L, 2);
}

// Leaves the identity table alone: Lua clears weak values before it runs finalizers, so the
// address may already map to a newer box.
int BoxGc(lua_State* L) {
  ObjectBox* box = BoxAt(L, 1);
  if (!box) return 0;
  if (box->owner) {
    try {
      CoreOf(L)->pendingRelease.push_back(std::move(box->owner));
    } catch (...) {
      // No room to defer it: the share is dropped right here instead.
    }
  }
  box->~ObjectBox();
  box->magic = 0;
  return 0;
}

int BoxToString(lua_State* L) {
  ObjectBox* box = BoxAt(L, 1);
  if (!box) return luaL_error(L, "not a bound object");
  if (box->ptr)
    lua_pushfstring(L, "%s: %p", box->cls->Display().c_str(), box->ptr);
  else
    lua_pushfstring(L, "%s (released)", box->cls->Display().c_str());
  return 1;
}

std::string TypeNameAt(lua_State* L, int idx) {
  if (ObjectBox* box = BoxAt(L, idx)) return box->ptr ? box->cls->Display() : "released " + box->cls->Display();
  if (lua_type(L, idx) == LUA_TNONE) return "no value";
  return luaL_typename(L, idx);
}

}  // namespace Engine::Lua
