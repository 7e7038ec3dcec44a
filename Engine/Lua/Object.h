#pragma once
// C++ objects as Lua userdata.
//
// Every bound object reaches the scripts as one small userdata box holding the object's
// address, its class and, when the scripts share ownership, a shared_ptr. One object has
// one Lua identity for as long as the scripts hold it (a weak-valued table maps addresses
// to boxes), so `a == b` and table keys behave as scripts expect.
//
// Ownership: an object pushed as shared_ptr (or by value) stays alive while either side
// holds it; when the scripts drop their last reference the box's share is handed to the
// environment and let go at the next Tick, never inside the collector. An object pushed
// as a raw pointer is only lent: its owner calls ReleaseObject before destroying it, and
// any later use from a script raises "attempt to use a released X".
#include <lua.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>

namespace Engine::Lua {

struct ClassInfo {
  std::string name;      // short name, used in messages ("ALProtocolBuf expected")
  std::string fullName;  // dotted name of its global table
  const ClassInfo* base = nullptr;
  void* (*toBase)(void*) = nullptr;
  const char* typeName = "";  // typeid name, for classes used before they were registered
  const std::string& Display() const { return name.empty() ? fallback : name; }
  std::string fallback;
};

template <class T>
ClassInfo& ClassOf() {
  static ClassInfo info = [] {
    ClassInfo i;
    i.typeName = typeid(T).name();
    i.fallback = i.typeName;
    return i;
  }();
  return info;
}

inline constexpr std::uint64_t kBoxMagic = 0x7f3a5c19e2d4b681ULL;

struct ObjectBox {
  std::uint64_t magic = kBoxMagic;
  void* ptr = nullptr;
  const ClassInfo* cls = nullptr;
  std::shared_ptr<void> owner;
};

// Our box at idx, or null for anything else (including other libraries' userdata).
ObjectBox* BoxAt(lua_State* L, int idx);

// The box's object as `target` (following registered base classes), or null when the
// box's class is not `target` or derived from it. A released box gives null too.
void* CastBox(const ObjectBox* box, const ClassInfo& target);

// Pushes the object's one Lua identity, creating the box on first push. A null ptr pushes
// nil. Throws when the class was not registered in this environment.
void PushObject(lua_State* L, void* ptr, const ClassInfo& cls, std::shared_ptr<void> owner);

// The object at idx as `cls`; throws the messages that bound calls report.
//   not a box of that class -> ConversionError (the caller adds "bad argument ...")
//   released box            -> std::runtime_error("attempt to use a released X")
void* CheckObject(lua_State* L, int idx, const ClassInfo& cls);
// Same, for shared ownership; an object only lent to the scripts cannot be shared.
std::shared_ptr<void> CheckShared(lua_State* L, int idx, const ClassInfo& cls, void** ptr);

// Cuts the script side off an object that C++ is about to destroy (or take back): the
// box stays, but every later use raises an error. Harmless for objects never pushed.
void ReleaseObject(lua_State* L, const void* ptr);

// Metatable slot of a class in this state (registry key), and the shared metamethods
// that every class metatable gets.
void PushClassMetatable(lua_State* L, const ClassInfo& cls);  // nil if not registered
int BoxGc(lua_State* L);
int BoxToString(lua_State* L);

// Creates the identity table of a fresh state.
void InitObjects(lua_State* L);

// Thrown by conversions when a value has the wrong type; carries what was expected.
struct ConversionError : std::exception {
  // "X expected, got Y" (the caller knows Y)
  explicit ConversionError(std::string expected) : text(std::move(expected)) {}
  // a complete reason, written as it stands
  static ConversionError Plain(std::string reason) {
    ConversionError e(std::move(reason));
    e.plain = true;
    return e;
  }
  const char* what() const noexcept override { return text.c_str(); }
  std::string text;
  bool plain = false;
};

}  // namespace Engine::Lua
