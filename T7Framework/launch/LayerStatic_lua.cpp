// Layers and editor value tables as the scripts see them.
#include "Engine/Lua/Class.h"
#include "T7Framework/launch/LayerStatic.h"
#include "T7Framework/launch/MonoConfig.h"

namespace T7Framework {
namespace {

void BindLayersAndValueTables(lua_State* L) {
  Engine::Lua::StaticClass(L, "T7Framework.LayerStatic")
      .StaticProperty("Default", &LayerStatic::Default)
      .StaticProperty("UI", &LayerStatic::UI)
      .StaticProperty("Ground", &LayerStatic::Ground)
      .StaticProperty("HIDDEN_LAYER", &LayerStatic::HIDDEN_LAYER)
      .StaticProperty("MASK_DEFAULT", &LayerStatic::MASK_DEFAULT)
      .StaticProperty("MASK_UI", &LayerStatic::MASK_UI)
      .StaticProperty("MASK_Ground", &LayerStatic::MASK_Ground)
      .StaticProperty("MASK_HIDDEN_LAYER", &LayerStatic::MASK_HIDDEN_LAYER);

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

const Engine::Lua::AutoBind g_bind("LayerStatic", &BindLayersAndValueTables);

}  // namespace
}  // namespace T7Framework
