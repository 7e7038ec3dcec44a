#include "Engine/Lua/Core.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "Engine/Core/Log.h"
#include "Engine/Lua/Stack.h"

namespace Engine::Lua {

int MessageHandler(lua_State* L) {
  const char* msg = nullptr;
  std::size_t len = 0;
  int type = lua_type(L, 1);
  if (type == LUA_TSTRING || type == LUA_TNUMBER) {
    msg = lua_tolstring(L, 1, &len);
  } else if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) {
    msg = lua_tolstring(L, -1, &len);
  } else {
    msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    len = std::strlen(msg);
  }
  // "msg\nstack traceback:\n\t..."; level 1 skips this handler itself.
  luaL_traceback(L, L, msg, 1);
  EnvCore* core = CoreOf(L);
  core->handlerResult = lua_tostring(L, -1);
  core->handlerMessageLength = len;
  return 1;
}

ScriptError PopError(lua_State* L, int status) {
  EnvCore* core = CoreOf(L);
  std::string message;
  std::string traceback;
  std::size_t len = 0;
  const char* text = lua_type(L, -1) == LUA_TSTRING ? lua_tolstring(L, -1, &len) : nullptr;
  if (!text) {
    message = std::string("(error object is a ") + luaL_typename(L, -1) + " value)";
  } else if (status == LUA_ERRRUN && text == core->handlerResult && core->handlerMessageLength <= len) {
    message.assign(text, core->handlerMessageLength);
    std::size_t rest = core->handlerMessageLength;
    if (rest < len && text[rest] == '\n') ++rest;
    traceback.assign(text + rest, len - rest);
  } else {
    message.assign(text, len);
  }
  core->handlerResult = nullptr;
  lua_pop(L, 1);
  ErrorKind kind = ErrorKind::Runtime;
  switch (status) {
    case LUA_ERRMEM: kind = ErrorKind::Memory; break;
    case LUA_ERRERR: kind = ErrorKind::Handler; break;
    case LUA_ERRSYNTAX: kind = ErrorKind::Syntax; break;
    default: break;
  }
  return ScriptError(kind, std::move(message), std::move(traceback));
}

void PCall(lua_State* L, int nargs, int nresults) {
  int base = lua_gettop(L) - nargs;  // the function's slot
  lua_pushcfunction(L, MessageHandler);
  lua_insert(L, base);  // [base] handler, [base+1] function, then the arguments
  int status;
  {
    BusyScope busy(L);
    status = lua_pcall(L, nargs, nresults, base);
  }
  lua_remove(L, base);
  if (status != LUA_OK) throw PopError(L, status);
}

namespace {
int GetTableFn(lua_State* L) {
  lua_gettable(L, 1);
  return 1;
}
}  // namespace

void GetField(lua_State* L, int tidx) {
  tidx = lua_absindex(L, tidx);
  if (lua_istable(L, tidx)) {
    lua_pushvalue(L, -1);                              // [-1] key, [-2] key
    if (lua_rawget(L, tidx) != LUA_TNIL || !lua_getmetatable(L, tidx)) {
      lua_remove(L, -2);                               // [-1] value
      return;
    }
    lua_pop(L, 2);                                     // [-1] key
  }
  // A raw read of anything but a table is undefined in the C API; Lua's own indexing
  // (metamethods, or "attempt to index a number value") runs protected instead.
  lua_pushcfunction(L, GetTableFn);
  lua_pushvalue(L, tidx);
  lua_pushvalue(L, -3);                                // [-1] key, [-2] table, [-3] fn, [-4] key
  PCall(L, 2, 1);                                      // [-1] value, [-2] key
  lua_remove(L, -2);
}

bool StackChecksByDefault() {
#ifndef NDEBUG
  return true;
#else
  const char* flag = std::getenv("T7_LUA_STACK_CHECKS");
  return flag && *flag;
#endif
}

void ReportStackImbalance(const char* what, int delta) noexcept {
  try {
    int n = delta < 0 ? -delta : delta;
    Engine::Debug::LogError(std::string("Lua stack: '") + what + "' " + (delta > 0 ? "left " : "took ") +
                            std::to_string(n) + (n == 1 ? " value" : " values") + (delta > 0 ? " on" : " off") +
                            " the stack");
  } catch (...) {
    // A report that cannot be written must not turn into a second fault.
  }
}

namespace detail {

int StoreError(lua_State* L, const char* message) noexcept {
  EnvCore* core = CoreOf(L);
  try {
    core->pendingError.assign(message ? message : "");
  } catch (...) {
    core->pendingError.clear();  // keeps its capacity; the fixed text below fits in SSO anyway
  }
  return -1;
}

int RaiseStored(lua_State* L) {
  EnvCore* core = CoreOf(L);
  luaL_where(L, 1);
  lua_pushlstring(L, core->pendingError.data(), core->pendingError.size());
  lua_concat(L, 2);
  core->pendingError.clear();
  return lua_error(L);
}

}  // namespace detail
}  // namespace Engine::Lua
