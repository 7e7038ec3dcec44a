// The Lua host as the scripts see it: T7Framework.ForScript.LuaManager.Instance and the
// environment it owns (Engine.Lua.LuaEnv).
#include "Engine/Lua/Class.h"
#include "T7Framework/ForScript/LuaManager.h"

namespace T7Framework::ForScript {
namespace {

void BindLuaManager(lua_State* L) {
  using Engine::Lua::Class;
  // Dispose is left off this class: scripts reach it through LuaManager.Dispose, which also clears
  // the list of loaded modules.
  Class<Engine::Lua::Env>(L, "Engine.Lua.LuaEnv")
      .Property("Global", [](Engine::Lua::Env& e) { return e.Global(); }, "the environment's global table")
      .Property("Disposed", [](Engine::Lua::Env& e) { return e.Disposed(); }, "whether `Dispose` has closed it")
      .Method("NewTable", [](Engine::Lua::Env& e) { return e.NewTable(); }, "a new empty table of the environment")
      .Method("Tick", &Engine::Lua::Env::Tick, "lets go of objects the scripts dropped")
      .Method("FullGc", &Engine::Lua::Env::FullGc, "a full garbage collection");
  // Env is lent as a raw pointer, which stays usable after another Init because the manager keeps
  // replaced environments in retired_. After Dispose it still gives the disposed environment, not
  // nil, so scripts must look at Disposed. InitTrusted is not bound: an Init from a script always
  // creates the sandboxed environment. The GetLoadedPackage lambda returns by value, so edits to
  // the table never reach the manager's list.
  Class<LuaManager>(L, "T7Framework.ForScript.LuaManager")
      .StaticProperty("Instance", [] { return &LuaManager::Instance(); }, "the one manager")
      .Constant("EXTENTION", LuaManager::EXTENTION, "\".lua.txt\"")
      .Property("Env", [](LuaManager& m) { return m.Env.get(); }, "the current `Engine.Lua.LuaEnv` (nil before `Init`)")
      .Method("Init", &LuaManager::Init, "new module list and a new environment (the running one is not disposed)")
      .Method("Require", &LuaManager::Require,
          "(name) -- runs the module's text as a chunk named `name`, again on every call; returns nothing (the "
          "chunk's results are dropped: use `require` for a module's value)")
      .Method("LoadFile", &LuaManager::LoadFile,
          "(name) -- the module's script text; error naming every place searched when absent")
      .Method("CheckGarbageCollect", &LuaManager::CheckGarbageCollect, "tick, then full collection")
      .Method("GetLoadedPackage", [](LuaManager& m) { return m.GetLoadedPackage(); },
          "a table copy of the names asked for so far")
      .Method("NewTable", &LuaManager::NewTable, "a new empty table of the environment")
      .Method("Watch", &LuaManager::Watch,
          "(sid, message) -- records a protocol message while the traffic view is on (last 1000 kept)")
      .Method("Dispose", &LuaManager::Dispose,
          "disposes the environment (finished once the calling script has returned)");
}

// The unnamed namespace gives each binding file its own g_bind, so the repeated name does not
// clash at link time.
const Engine::Lua::AutoBind g_bind("LuaManager", &BindLuaManager);

}  // namespace
}  // namespace T7Framework::ForScript
