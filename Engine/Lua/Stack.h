#pragma once
// RAII guards for the Lua stack: every C++ sequence that pushes must leave the stack as it
// found it, also when it leaves by an exception.
#include <lua.hpp>

#include <exception>

namespace Engine::Lua {

// Whether balanced guards report what they restore: on in builds with assertions, and
// wherever T7_LUA_STACK_CHECKS is set to a non-empty value (CTest sets it for every test).
bool StackChecksByDefault();
inline bool g_stackChecks = StackChecksByDefault();
inline void SetStackChecks(bool on) { g_stackChecks = on; }
inline bool StackChecks() { return g_stackChecks; }

// Writes an engine log error "Lua stack: <what> left <n> values on the stack" (or took).
void ReportStackImbalance(const char* what, int delta) noexcept;

// Restores the stack height it saw at construction.
//
// A guard given a name stands for a sequence that must leave the stack as it found it by
// itself (a binder, a bound call's body); restoring alone would hide a slot it leaks, so
// with stack checks on, a difference is reported under that name first. An exception on
// its way out is not a leak: that path relies on the restore.
class StackGuard {
 public:
  explicit StackGuard(lua_State* L) : L_(L), top_(lua_gettop(L)) {}
  StackGuard(lua_State* L, const char* balancedWhat)
      : L_(L), top_(lua_gettop(L)), what_(balancedWhat), exceptions_(std::uncaught_exceptions()) {}
  ~StackGuard() {
    if (what_ && g_stackChecks && std::uncaught_exceptions() == exceptions_) {
      int delta = lua_gettop(L_) - top_;
      if (delta != 0) ReportStackImbalance(what_, delta);
    }
    lua_settop(L_, top_);
  }
  StackGuard(const StackGuard&) = delete;
  StackGuard& operator=(const StackGuard&) = delete;
  int top() const { return top_; }

 private:
  lua_State* L_;
  int top_;
  const char* what_ = nullptr;
  int exceptions_ = 0;
};

}  // namespace Engine::Lua
