#pragma once
// RAII guards for the Lua stack: every C++ sequence that pushes must leave the stack as it
// found it, also when it leaves by an exception.
#include <lua.hpp>

namespace Engine::Lua {

// Restores the stack height it saw at construction.
class StackGuard {
 public:
  explicit StackGuard(lua_State* L) : L_(L), top_(lua_gettop(L)) {}
  ~StackGuard() { lua_settop(L_, top_); }
  StackGuard(const StackGuard&) = delete;
  StackGuard& operator=(const StackGuard&) = delete;
  int top() const { return top_; }

 private:
  lua_State* L_;
  int top_;
};

}  // namespace Engine::Lua
