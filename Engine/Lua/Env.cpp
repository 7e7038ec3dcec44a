#include "Engine/Lua/Env.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>
#include <cstdlib>
#include <initializer_list>
#include <string_view>

#include "Engine/Core/FrameLoop.h"
#include "Engine/Core/Log.h"
#include "Engine/Lua/Class.h"

namespace Engine::Lua {

namespace {

void* Allocate(void* ud, void* ptr, std::size_t osize, std::size_t nsize) {
  auto* core = static_cast<EnvCore*>(ud);
  std::size_t old = ptr ? osize : 0;
  if (nsize == 0) {
    std::free(ptr);
    core->memUsed -= old;
    return nullptr;
  }
  if (core->memLimit && nsize > old && core->memUsed + (nsize - old) > core->memLimit) return nullptr;
  void* p = std::realloc(ptr, nsize);
  if (!p) return nullptr;
  core->memUsed = core->memUsed - old + nsize;
  return p;
}

int Panic(lua_State* L) {
  // Only reached by an unprotected Lua error, which this layer never makes.
  const char* msg = lua_tostring(L, -1);
  std::fprintf(stderr, "unprotected error in Lua: %s\n", msg ? msg : "(not a string)");
  std::abort();
}

// package.searchers entry: asks the environment's loader.
int Searcher(lua_State* L) {
  return Protect(L, [L] {
    EnvCore* core = CoreOf(L);
    if (!core->loader) return 0;
    std::string name = Stack<std::string>::Get(L, 1);
    LoadResult r = core->loader(name);
    if (!r.found) {
      std::string msg;
      for (auto& place : r.tried) msg += (msg.empty() ? "" : "\n\t") + place;
      if (msg.empty()) msg = "no script '" + name + "'";
      lua_pushlstring(L, msg.data(), msg.size());
      return 1;
    }
    std::string chunk = "@" + (r.chunkName.empty() ? name : r.chunkName);
    if (luaL_loadbufferx(L, r.bytes.data(), r.bytes.size(), chunk.c_str(), "t") != LUA_OK) {
      std::string err = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
      lua_pop(L, 1);
      throw std::runtime_error("error loading module '" + name + "' from '" + chunk.substr(1) + "':\n\t" + err);
    }
    lua_pushlstring(L, chunk.data() + 1, chunk.size() - 1);  // second loader argument
    return 2;
  });
}

// Precompiled chunks are refused everywhere: the undump step trusts its input, and a
// damaged chunk corrupts memory instead of failing. These replace the library's loaders
// so that no mode argument can ask for binary chunks again.

// load(chunk [, chunkname [, mode [, env]]]): the library's load, always in mode "t".
int LoadText(lua_State* L) {
  const int n = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushvalue(L, 1);
  if (n >= 2) lua_pushvalue(L, 2); else lua_pushnil(L);
  lua_pushliteral(L, "t");
  int args = 3;
  if (n >= 4) {  // an explicit nil environment differs from none
    lua_pushvalue(L, 4);
    args = 4;
  }
  lua_call(L, args, LUA_MULTRET);
  return lua_gettop(L) - n;
}

// loadfile([filename [, mode [, env]]]), trusted environments only.
int LoadFileText(lua_State* L) {
  const int n = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushvalue(L, 1);
  lua_pushliteral(L, "t");
  int args = 2;
  if (n >= 3) {
    lua_pushvalue(L, 3);
    args = 3;
  }
  lua_call(L, args, LUA_MULTRET);
  return lua_gettop(L) - n;
}

int DoFileDone(lua_State* L, int, lua_KContext) { return lua_gettop(L) - 1; }

// dofile([filename]), trusted environments only.
int DoFileText(lua_State* L) {
  const char* file = luaL_optstring(L, 1, nullptr);
  lua_settop(L, 1);
  if (luaL_loadfilex(L, file, "t") != LUA_OK) return lua_error(L);
  lua_callk(L, 0, LUA_MULTRET, 0, DoFileDone);
  return DoFileDone(L, 0, 0);
}

// The library's package.path searcher, loading text only (trusted environments).
int SearchLuaFile(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  lua_getfield(L, lua_upvalueindex(1), "searchpath");
  lua_pushstring(L, name);
  lua_getfield(L, lua_upvalueindex(1), "path");
  if (!lua_isstring(L, -1)) return luaL_error(L, "'package.path' must be a string");
  lua_call(L, 2, 2);  // file name, or nil and the places tried
  if (lua_isnil(L, -2)) return 1;
  const char* file = lua_tostring(L, -2);
  if (luaL_loadfilex(L, file, "t") != LUA_OK)
    return luaL_error(L, "error loading module '%s' from file '%s':\n\t%s", name, file, lua_tostring(L, -1));
  lua_pushstring(L, file);
  return 2;
}

void ReplaceWithClosure(lua_State* L, int table, const char* name, lua_CFunction fn) {
  table = lua_absindex(L, table);
  lua_getfield(L, table, name);
  lua_pushcclosure(L, fn, 1);
  lua_setfield(L, table, name);
}

// Sets to nil every field of the table at `idx` whose name is not in `keep`.
void KeepOnly(lua_State* L, int idx, std::initializer_list<std::string_view> keep) {
  idx = lua_absindex(L, idx);
  lua_pushnil(L);
  while (lua_next(L, idx)) {
    lua_pop(L, 1);
    bool kept = false;
    if (lua_type(L, -1) == LUA_TSTRING) {
      std::string_view key = lua_tostring(L, -1);
      for (auto k : keep) kept = kept || k == key;
    }
    if (!kept) {  // clearing a field during the traversal is allowed
      lua_pushvalue(L, -1);
      lua_pushnil(L);
      lua_rawset(L, idx);
    }
  }
}

void ClearFields(lua_State* L, int idx, std::initializer_list<const char*> names) {
  idx = lua_absindex(L, idx);
  for (auto* name : names) {
    lua_pushnil(L);
    lua_setfield(L, idx, name);
  }
}

// What downloaded scripts get. The libraries are opened whole and then cut down, so the
// registry's table of loaded modules holds the same, reduced tables as the globals.
void OpenSandbox(lua_State* L) {
  static const luaL_Reg kLibraries[] = {
      {LUA_GNAME, luaopen_base},        {LUA_LOADLIBNAME, luaopen_package}, {LUA_COLIBNAME, luaopen_coroutine},
      {LUA_TABLIBNAME, luaopen_table},  {LUA_OSLIBNAME, luaopen_os},        {LUA_STRLIBNAME, luaopen_string},
      {LUA_MATHLIBNAME, luaopen_math},  {LUA_UTF8LIBNAME, luaopen_utf8},    {LUA_DBLIBNAME, luaopen_debug},
  };
  for (const auto& lib : kLibraries) {
    luaL_requiref(L, lib.name, lib.func, 1);
    lua_pop(L, 1);
  }
  lua_pushglobaltable(L);
  ClearFields(L, -1, {"dofile", "loadfile"});
  ReplaceWithClosure(L, -1, "load", LoadText);
  lua_pop(L, 1);

  // Time and clock only: no processes, no files, no environment variables, and no locale
  // switch (it would change how the whole process formats numbers).
  lua_getglobal(L, LUA_OSLIBNAME);
  KeepOnly(L, -1, {"clock", "date", "difftime", "time"});
  lua_pop(L, 1);
  // A traceback is all an error handler needs; the rest reaches into other functions'
  // locals, upvalues and the registry, where the binding layer's invariants live.
  lua_getglobal(L, LUA_DBLIBNAME);
  KeepOnly(L, -1, {"traceback"});
  lua_pop(L, 1);
  // Nothing can load what it would produce.
  lua_getglobal(L, LUA_STRLIBNAME);
  ClearFields(L, -1, {"dump"});
  lua_pop(L, 1);

  // require finds modules in package.preload and through the environment's loader only:
  // no search of the file system, no native modules.
  lua_getglobal(L, LUA_LOADLIBNAME);
  ClearFields(L, -1, {"loadlib", "searchpath", "path", "cpath"});
  lua_createtable(L, 2, 0);
  lua_getfield(L, -2, "searchers");
  lua_rawgeti(L, -1, 1);  // the preload searcher
  lua_rawseti(L, -3, 1);
  lua_pop(L, 1);
  lua_pushcfunction(L, Searcher);
  lua_rawseti(L, -2, 2);
  lua_setfield(L, -2, "searchers");
  lua_pop(L, 1);
}

void InstallSearcher(lua_State* L) {
  StackGuard guard(L);
  if (lua_getglobal(L, "package") != LUA_TTABLE) return;
  if (lua_getfield(L, -1, "searchers") != LUA_TTABLE) return;  // [-1] searchers
  lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, -1));
  for (lua_Integer i = n; i >= 2; --i) {  // make room at 2, after package.preload
    lua_rawgeti(L, -1, i);
    lua_rawseti(L, -2, i + 1);
  }
  lua_pushcfunction(L, Searcher);
  lua_rawseti(L, -2, 2);
}

void OpenTrusted(lua_State* L) {
  luaL_openlibs(L);
  InstallSearcher(L);
  StackGuard guard(L);
  lua_pushglobaltable(L);
  ReplaceWithClosure(L, -1, "load", LoadText);
  ReplaceWithClosure(L, -1, "loadfile", LoadFileText);
  lua_pushcfunction(L, DoFileText);
  lua_setfield(L, -2, "dofile");
  lua_getglobal(L, LUA_LOADLIBNAME);
  if (lua_getfield(L, -1, "searchers") == LUA_TTABLE) {  // [1] preload, [2] ours, [3] package.path
    lua_pushvalue(L, -2);
    lua_pushcclosure(L, SearchLuaFile, 1);
    lua_rawseti(L, -2, 3);
  }
}

}  // namespace

Env::Env() : Env(Options{}) {}

Env::Env(Options options) : core_(std::make_shared<EnvCore>()) {
  core_->owner = this;
  core_->memLimit = options.memoryLimit;
  lua_State* L = lua_newstate(Allocate, core_.get());
  if (!L) throw std::runtime_error("cannot create a Lua state: not enough memory");
  core_->L = L;
  *static_cast<EnvCore**>(lua_getextraspace(L)) = core_.get();
  lua_atpanic(L, Panic);
  try {
    StackGuard guard(L);
    InitObjects(L);
    if (options.standardLibraries) {
      if (options.trusted)
        OpenTrusted(L);
      else
        OpenSandbox(L);
    }
    if (options.bindings) {
      {
        StackGuard balanced(L, "Engine bindings");
        BindEngine(L);
        BindTasks(L);
        SetDocSection(L, "");
      }
      // Each binder after the one it names (when that one is linked in at all).
      std::vector<const BinderEntry*> pending;
      for (auto& b : Binders()) pending.push_back(&b);
      std::vector<std::string> done;
      auto isDone = [&](const char* what) { return std::find(done.begin(), done.end(), what) != done.end(); };
      auto isLinked = [&](const char* what) {
        return std::any_of(Binders().begin(), Binders().end(), [&](auto& e) { return std::string(e.what) == what; });
      };
      while (!pending.empty()) {
        std::size_t before = pending.size();
        for (auto it = pending.begin(); it != pending.end();) {
          const BinderEntry& b = **it;
          if (b.after && isLinked(b.after) && !isDone(b.after)) {
            ++it;
            continue;
          }
          StackGuard balanced(L, b.what);
          SetDocSection(L, b.file);
          b.binder(L);
          done.emplace_back(b.what);
          it = pending.erase(it);
        }
        SetDocSection(L, "");
        if (pending.size() == before) throw std::logic_error(std::string("Lua binders wait on each other: ") + pending.front()->what);
      }
      PublishCalledTables(L);
    }
  } catch (...) {
    Close();
    throw;
  }
}

Env::~Env() {
  if (frameHook_) FrameLoop::Main().Remove(frameHook_);
  if (core_->L && core_->busy == 0) Close();
  // A state still running a call cannot be closed under it; it is left to the process end.
  core_->owner = nullptr;
}

lua_State* Env::L() const {
  if (!core_->L) throw DisposedError();
  return core_->L;
}

void Env::SetLoader(ModuleLoader loader) { core_->loader = std::move(loader); }

void Env::Load(std::string_view text, std::string_view chunkName) {
  lua_State* s = L();
  std::string name = "@" + std::string(chunkName);
  int status = luaL_loadbufferx(s, text.data(), text.size(), name.c_str(), "t");
  if (status != LUA_OK) throw PopError(s, status);
}

void Env::Run(std::string_view text, std::string_view chunkName) {
  lua_State* s = L();
  StackGuard guard(s);
  Load(text, chunkName);
  PCall(s, 0, 0);
}

Table Env::Global() const {
  lua_State* s = L();
  lua_pushglobaltable(s);
  return Table(Ref::Pop(s));
}

Table Env::NewTable() const {
  lua_State* s = L();
  lua_newtable(s);
  return Table(Ref::Pop(s));
}

void Env::Tick() {
  if (!core_->L) return;
  // Destructors may drop further objects; each round takes what is there now.
  for (int round = 0; round < 8 && !core_->pendingRelease.empty(); ++round) {
    auto batch = std::move(core_->pendingRelease);
    core_->pendingRelease.clear();
    batch.clear();
  }
  if (core_->disposeRequested && core_->busy == 0) Dispose();
}

void Env::FullGc() {
  lua_State* s = L();
  lua_gc(s, LUA_GCCOLLECT, 0);
}

long Env::Dispose() {
  if (!core_->L) return 0;
  if (core_->busy > 0) {
    if (!core_->disposeRequested) {
      core_->disposeRequested = true;
      frameHook_ = FrameLoop::Main().Add(FramePhase::EndOfFrame, [this] {
        if (core_->busy == 0) Dispose();
      });
    }
    return core_->liveRefs;
  }
  long held = core_->liveRefs;
  Close();
  return held;
}

void Env::Close() {
  core_->closing = true;
  lua_close(core_->L);
  core_->L = nullptr;
  core_->closing = false;
  core_->liveRefs = 0;
  core_->disposeRequested = false;
  auto pending = std::move(core_->pendingRelease);
  core_->pendingRelease.clear();
  pending.clear();
  if (frameHook_) {
    FrameLoop::Main().Remove(frameHook_);
    frameHook_ = 0;
  }
}

void Env::ReportUnhandled(lua_State* L, const ScriptError& error) {
  EnvCore* core = CoreOf(L);
  if (core->unhandled) {
    core->unhandled(error);
    return;
  }
  Debug::LogException(error.what(), error.traceback());
}

}  // namespace Engine::Lua
