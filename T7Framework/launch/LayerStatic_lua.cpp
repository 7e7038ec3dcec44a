// Layers and editor value tables as the scripts see them.
#include "Engine/Lua/Class.h"
#include "T7Framework/launch/LayerStatic.h"
#include "T7Framework/launch/MonoConfig.h"

namespace T7Framework {
namespace {

// Gives scripts two read-only sources of values: the render layers as static properties, and the
// MonoConfig tables as methods on an object. Layer properties go through LayerStatic's getters,
// which share one lookup made on first use, so later reads return the same numbers. Table reads
// take a key and report an absent one through a default.
void BindLayersAndValueTables(lua_State* L) {
  Engine::Lua::StaticClass(L, "T7Framework.LayerStatic")
      .StaticProperty("Default", &LayerStatic::Default, "the layer number of \"Default\", looked up on first use")
      .StaticProperty("UI", &LayerStatic::UI, "the layer number of \"UI\"")
      .StaticProperty("Ground", &LayerStatic::Ground, "the layer number of \"Ground\"")
      .StaticProperty("HIDDEN_LAYER", &LayerStatic::HIDDEN_LAYER, "the layer number of \"HIDDEN_LAYER\"")
      .StaticProperty("MASK_DEFAULT", &LayerStatic::MASK_DEFAULT, "Default as a mask (1 << layer)")
      .StaticProperty("MASK_UI", &LayerStatic::MASK_UI, "UI as a mask")
      .StaticProperty("MASK_Ground", &LayerStatic::MASK_Ground, "Ground as a mask")
      .StaticProperty("MASK_HIDDEN_LAYER", &LayerStatic::MASK_HIDDEN_LAYER, "the hidden layer as a mask");

  Engine::Lua::Class<MonoConfig>(L, "T7Framework.MonoConfig")
      .Method("GetInt", &MonoConfig::GetInt, "(key) -- the editor-set integer, 0 when absent")
      .Method("GetFloat", &MonoConfig::GetFloat, "(key) -- the editor-set number, 0 when absent")
      .Method("GetString", &MonoConfig::GetString, "(key) -- the editor-set text, nil when absent")
      .Method("GetVec2", [](MonoConfig& c, const std::string& k) {
        // Returned as a tuple so that Lua receives separate values: a stored (3, 4) arrives as x =
        // 3 and y = 4.
        auto v = c.GetVec2(k);
        return std::make_tuple(v.x, v.y);
      }, "(key) -- x, y of the editor-set vector (0, 0 when absent)")
      .Method("GetVec3", [](MonoConfig& c, const std::string& k) {
        auto v = c.GetVec3(k);
        return std::make_tuple(v.x, v.y, v.z);
      }, "(key) -- x, y, z of the editor-set vector (zeros when absent)");
}

// The name given here only labels this registration; scripts use the two T7Framework names above.
const Engine::Lua::AutoBind g_bind("LayerStatic", &BindLayersAndValueTables);

}  // namespace
}  // namespace T7Framework
