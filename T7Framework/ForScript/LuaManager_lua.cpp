// The Lua host as the scripts see it: T7Framework.ForScript.LuaManager.Instance and the
// environment it owns (Engine.Lua.LuaEnv).
#include "Engine/Lua/Class.h"
#include "T7Framework/ForScript/LuaManager.h"

namespace T7Framework::ForScript {
namespace {

void BindLuaManager(lua_State* L) {
  using Engine::Lua::Class;
  Class<Engine::Lua::Env>(L, "Engine.Lua.LuaEnv")
      .Property("Global", [](Engine::Lua::Env& e) { return e.Global(); })
      .Property("Disposed", [](Engine::Lua::Env& e) { return e.Disposed(); })
      .Method("NewTable", [](Engine::Lua::Env& e) { return e.NewTable(); })
      .Method("Tick", &Engine::Lua::Env::Tick)
      .Method("FullGc", &Engine::Lua::Env::FullGc);
  Class<LuaManager>(L, "T7Framework.ForScript.LuaManager")
      .StaticProperty("Instance", [] { return &LuaManager::Instance(); })
      .Constant("EXTENTION", LuaManager::EXTENTION)
      .Property("Env", [](LuaManager& m) { return m.Env.get(); })
      .Method("Init", &LuaManager::Init)
      .Method("Require", &LuaManager::Require)
      .Method("LoadFile", &LuaManager::LoadFile)
      .Method("CheckGarbageCollect", &LuaManager::CheckGarbageCollect)
      .Method("GetLoadedPackage", [](LuaManager& m) { return m.GetLoadedPackage(); })
      .Method("NewTable", &LuaManager::NewTable)
      .Method("Watch", &LuaManager::Watch)
      .Method("Dispose", &LuaManager::Dispose);
}

const Engine::Lua::AutoBind g_bind("LuaManager", &BindLuaManager);

}  // namespace
}  // namespace T7Framework::ForScript
