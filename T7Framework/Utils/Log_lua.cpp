// The log facade as T7Framework.Utils.Log: Log.I(format, ...) with the placeholders of
// format filled from the remaining arguments.
#include "Engine/Lua/Class.h"
#include "T7Framework/Utils/Log.h"

namespace T7Framework::Utils {
namespace {

Engine::FormatArgs Rest(lua_State* L, int from) {
  Engine::FormatArgs args;
  for (int i = from; i <= lua_gettop(L); ++i) args.push_back(Engine::Lua::Stack<Engine::FormatArg>::Get(L, i));
  return args;
}

void BindLog(lua_State* L) {
  Engine::Lua::StaticClass(L, "T7Framework.Utils.Log")
      .Static("I", [](const std::string& format, lua_State* s) { Log::I(format, Rest(s, 2)); })
      .Static("W", [](const std::string& format, lua_State* s) { Log::W(format, Rest(s, 2)); })
      .Static("E", [](const std::string& format, lua_State* s) { Log::E(format, Rest(s, 2)); })
      .StaticProperty("enable", &Log::enable);
}

const Engine::Lua::AutoBind g_bind("Log", &BindLog);

}  // namespace
}  // namespace T7Framework::Utils
