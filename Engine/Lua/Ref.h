#pragma once
// Handles on Lua values that live in C++: tables and functions that a service keeps
// between calls. Each handle holds one registry slot, counted by its environment, so
// tests can check that every slot is given back (Env::LiveRefs() reaches zero).
//
// A handle keeps the environment's bookkeeping alive but not the Lua state: once the
// environment is disposed, the handle is inert (Valid() false, Push throws DisposedError)
// and its destructor touches nothing.
#include <lua.hpp>

#include <memory>
#include <string>

#include "Engine/Lua/Core.h"

namespace Engine::Lua {

class Ref {
 public:
  Ref() = default;
  // Takes the value at idx (the stack is unchanged).
  static Ref At(lua_State* L, int idx);
  // Takes and pops the value on top of the stack.
  static Ref Pop(lua_State* L);

  Ref(const Ref& other);
  Ref& operator=(const Ref& other);
  Ref(Ref&& other) noexcept;
  Ref& operator=(Ref&& other) noexcept;
  ~Ref();

  // Holds a non-nil value of an environment that is still alive.
  bool Valid() const;
  explicit operator bool() const { return Valid(); }
  bool IsNil() const { return !Valid(); }
  void Reset();

  // Pushes the value (nil for an empty handle) on L, a thread of the same environment.
  void Push(lua_State* L) const;
  // The environment's main thread, or null when empty or disposed.
  lua_State* state() const;
  int type() const;  // LUA_TNIL for an empty handle

  // Same value (raw equality); two empty handles are equal.
  bool operator==(const Ref& other) const;

 protected:
  std::shared_ptr<EnvCore> core_;
  int ref_ = LUA_NOREF;
};

}  // namespace Engine::Lua
