// Launch step tracing as the scripts see it.
#include "Engine/Lua/Class.h"
#include "T7Framework/Config/SDKTool.h"

namespace T7Framework {
namespace {

void BindSDKTool(lua_State* L) {
  // The two ids are passed as pointers to the static strings, not as values read at binding time.
  Engine::Lua::StaticClass(L, "T7Framework.SDKTool")
      .Static("TraceGameStep",
              [](std::string uid, std::int64_t pid, int step, std::optional<std::string> extend) {
                // Scripts may leave out extend; it then goes on as an empty string, like the C++
                // default argument.
                SDKTool::TraceGameStep(uid, pid, step, extend.value_or(""));
              },
          "(uid, pid, stepId, extend?) -- reports a launch step (sent to the SDK only in release builds on phones)")
      .StaticProperty("AF_Id", &SDKTool::AF_Id, "the SDK id sent with step traces")
      .StaticProperty("DEVICE_ID", &SDKTool::DEVICE_ID, "the device id sent with step traces");
}

// Constructed during static initialisation, which hands over the binder without a call from here.
const Engine::Lua::AutoBind g_bind("SDKTool", &BindSDKTool);

}  // namespace
}  // namespace T7Framework
