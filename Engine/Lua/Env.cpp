#include "Engine/Lua/Env.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>
#include <cstdlib>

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
      luaL_openlibs(L);
      InstallSearcher(L);
    }
    if (options.bindings) {
      {
        StackGuard balanced(L, "Engine bindings");
        BindEngine(L);
        BindTasks(L);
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
          b.binder(L);
          done.emplace_back(b.what);
          it = pending.erase(it);
        }
        if (pending.size() == before) throw std::logic_error(std::string("Lua binders wait on each other: ") + pending.front()->what);
      }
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
