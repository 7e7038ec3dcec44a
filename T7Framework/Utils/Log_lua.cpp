// The log facade as T7Framework.Utils.Log: Log.I(format, ...) with the placeholders of
// format filled from the remaining arguments.
#include "Engine/Lua/Class.h"
#include "T7Framework/Utils/Log.h"

namespace T7Framework::Utils {
namespace {

using Engine::Lua::FormatArgsFrom;

void BindLog(lua_State* L) {
  Engine::Lua::StaticClass(L, "T7Framework.Utils.Log")
      .Static("I", [](const std::string& format, lua_State* s) { Log::I(format, FormatArgsFrom(s, 2)); },
          "(format, ...) -- an info line \"[yyyy-MM-dd HH:mm:ss.fff] \" + format, its placeholders filled from the "
          "arguments")
      .Static("W", [](const std::string& format, lua_State* s) { Log::W(format, FormatArgsFrom(s, 2)); },
          "(format, ...) -- the same as a warning")
      .Static("E", [](const std::string& format, lua_State* s) { Log::E(format, FormatArgsFrom(s, 2)); },
          "(format, ...) -- the same as an error")
      .StaticProperty("enable", &Log::enable, "on from the start; off writes nothing");
}

const Engine::Lua::AutoBind g_bind("Log", &BindLog);

}  // namespace
}  // namespace T7Framework::Utils
