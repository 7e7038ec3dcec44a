// Launch step tracing, layers and editor value tables as the scripts see them.
#include "Engine/Lua/Class.h"
#include "T7Framework/launch/LayerStatic.h"
#include "T7Framework/launch/MonoConfig.h"
#include "T7Framework/launch/SDKTool.h"

namespace T7Framework {
namespace {

void BindLaunchTools(lua_State* L) {
  Engine::Lua::StaticClass(L, "T7Framework.SDKTool")
      .Static("TraceGameStep",
              [](std::string uid, std::int64_t pid, int step, std::optional<std::string> extend) {
                // The scripts may leave extend out; it then goes on as an empty string, which
                // StepTraceRecord treats as no extra data.
                SDKTool::TraceGameStep(uid, pid, step, extend.value_or(""));
              })
      .StaticProperty("AF_Id", &SDKTool::AF_Id)
      .StaticProperty("DEVICE_ID", &SDKTool::DEVICE_ID);

  Engine::Lua::StaticClass(L, "T7Framework.LayerStatic")
      .StaticProperty("Default", &LayerStatic::Default)
      .StaticProperty("UI", &LayerStatic::UI)
      .StaticProperty("Ground", &LayerStatic::Ground)
      .StaticProperty("HIDDEN_LAYER", &LayerStatic::HIDDEN_LAYER)
      .StaticProperty("MASK_DEFAULT", &LayerStatic::MASK_DEFAULT)
      .StaticProperty("MASK_UI", &LayerStatic::MASK_UI)
      .StaticProperty("MASK_Ground", &LayerStatic::MASK_Ground)
      .StaticProperty("MASK_HIDDEN_LAYER", &LayerStatic::MASK_HIDDEN_LAYER);

  // The scalar getters are bound directly. The vector getters go through lambdas that split the
  // result into plain numbers, so a stored (3, 4) is handed over as 3 and 4 and the scripts need
  // no vector type for it.
  Engine::Lua::Class<MonoConfig>(L, "T7Framework.MonoConfig")
      .Method("GetInt", &MonoConfig::GetInt)
      .Method("GetFloat", &MonoConfig::GetFloat)
      .Method("GetString", &MonoConfig::GetString)
      .Method("GetVec2", [](MonoConfig& c, const std::string& k) {
        auto v = c.GetVec2(k);
        return std::make_tuple(v.x, v.y);
      })
      .Method("GetVec3", [](MonoConfig& c, const std::string& k) {
        auto v = c.GetVec3(k);
        return std::make_tuple(v.x, v.y, v.z);
      });
}

// Constructed during static initialization, which hands BindLaunchTools over without a call by
// name. Nothing else refers to this object, so a linker that takes files from a static library on
// demand could leave the bindings out.
const Engine::Lua::AutoBind g_bind("SDKTool", &BindLaunchTools);

}  // namespace
}  // namespace T7Framework
