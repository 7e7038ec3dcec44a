// What scripts reach of the drawing side: Engine.Vector2, Engine.Touch (read with
// EngineUtils.GetTouch), Engine.Texture2D, Engine.Font and Engine.Camera. A font a script
// loads by path must lie in the data folders (Engine/Core/ScriptPaths.h).
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Engine/Core/ScriptPaths.h"
#include "Engine/DebugGui/Input.h"
#include "Engine/Lua/Class.h"
#include "Engine/Lua/Components.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Font.h"
#include "Engine/Render/Gradient.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/Texture2D.h"

namespace Engine {
namespace {

// The help text of the Texture2D factory spells this limit out as 16384, so change both together.
constexpr int kMaxTextureSide = 16384;

// Binds one class after another under its Lua name. Vector2, Color and Gradient factories return
// plain values, while Texture2D and Material return shared pointers, so a script and the engine
// can hold the same object. A class without a factory here, such as Touch, cannot be constructed
// by calling its name.
void BindRender(lua_State* L) {
  using Lua::Class;
  // Each part falls back on its own: a call with only x = 5 gives (5, 0).
  Class<Vector2>(L, "Engine.Vector2")
      .Factory([](std::optional<float> x, std::optional<float> y) { return Vector2{x.value_or(0), y.value_or(0)}; },
          "(x?, y?) -- missing parts are 0; a copy per push")
      .Property("x", &Vector2::x, "first component")
      .Property("y", &Vector2::y, "second component");

  // The getters return copies, so changing x on a returned position leaves the touch as it was.
  // The phase crosses as a bare int, and its help text depends on the numbering of the C++ enum:
  // reordering the enum would change what scripts read.
  Class<Touch>(L, "Engine.Touch")
      .Property("fingerId", [](Touch& t) { return t.fingerId; }, "the same for the whole of one touch")
      .Property("position", [](Touch& t) { return t.position; }, "an `Engine.Vector2` in screen pixels")
      .Property("deltaPosition", [](Touch& t) { return t.deltaPosition; },
          "an `Engine.Vector2`, since the previous frame")
      .Property("phase", [](Touch& t) { return static_cast<int>(t.phase); },
          "0 began, 1 moved, 2 stationary, 3 ended, 4 canceled");

  Class<Texture2D>(L, "Engine.Texture2D")
      // Checked before anything is allocated: the pixels take width * height * 4 bytes, and
      // no renderer takes a side longer than kMaxTextureSide.
      .Factory([](int width, int height) {
        // Sides of 1 and 16384 pass, 0 and 16385 throw. The largest accepted texture takes 16384 *
        // 16384 * 4 = 1073741824 bytes, which is 1 GiB.
        if (width <= 0 || height <= 0 || width > kMaxTextureSide || height > kMaxTextureSide)
          throw std::invalid_argument("Texture2D(" + std::to_string(width) + ", " + std::to_string(height) +
                                      "): each side must be 1.." + std::to_string(kMaxTextureSide));
        return std::make_shared<Texture2D>(width, height);
      }, "(width, height) -- transparent black pixels; each side 1..16384")
      .Property("width", &Texture2D::width, "in pixels")
      .Property("height", &Texture2D::height, "in pixels");

  Class<Font>(L, "Engine.Font")
      .Static("Load",
              [](const std::string& path) {
                // This has to stay ahead of the load, because Font::Load gets the path exactly as
                // the script wrote it.
                CheckScriptPath("Font.Load", path, ScriptAccess::Read);
                return Font::Load(path);
              },
          "(path) -- the packaged font description at `path` (JSON: `name`, `ranges` of code points); nil with a "
          "warning when there is none")
      .Property("name", [](Font& f) { return f.name(); }, "the font's name")
      .Method("HasCharacter", [](Font& f, std::int64_t codePoint) {
        // The range test works on the 64-bit value, before the cast narrows it to 32 bits. Without
        // it 0x100000041 would become 0x41 and be answered as the letter A. 0x10FFFF is the last
        // Unicode code point.
        return codePoint >= 0 && codePoint <= 0x10FFFF && f.HasCharacter(static_cast<char32_t>(codePoint));
      }, "(codePoint) -- whether the font has a glyph for the code point");

  // Missing parts are 1 here, not 0 as in Vector2, so no arguments give opaque white and (1, 0, 0)
  // gives opaque red. Values outside 0..1 are not clamped by the factory.
  Class<ColorRGBA>(L, "Engine.Color")
      .Factory([](std::optional<float> r, std::optional<float> g, std::optional<float> b, std::optional<float> a) {
        return ColorRGBA{r.value_or(1), g.value_or(1), b.value_or(1), a.value_or(1)};
      }, "(r?, g?, b?, a?) -- each 0..1, missing parts 1")
      .Property("r", &ColorRGBA::r, "red, 0..1")
      .Property("g", &ColorRGBA::g, "green, 0..1")
      .Property("b", &ColorRGBA::b, "blue, 0..1")
      .Property("a", &ColorRGBA::a, "alpha (opacity), 0..1");

  // Evaluate is the one method bound, so scripts can sample a gradient but get no way here to edit
  // its keys.
  Class<Gradient>(L, "Engine.Gradient")
      .Factory([] { return Gradient(); }, "white and opaque from 0 to 1")
      .Method("Evaluate", &Gradient::Evaluate,
          "(t) -- an `Engine.Color`; before the first key its value, between keys blended");

  // Writing the shader property goes through SetShader rather than a plain field, since a material
  // switched to another shader takes on the properties that shader declares. The name is a plain
  // field, so it needs a getter and a setter lambda.
  Class<Material>(L, "Engine.Material")
      .Factory([](std::optional<std::string> shader) { return std::make_shared<Material>(shader.value_or("UI/Default")); },
          "(shader?) -- shader by name, default \"UI/Default\"")
      .Property("name", [](Material& m) { return m.name; }, [](Material& m, std::string n) { m.name = std::move(n); },
          "its name")
      .Property("shader", &Material::shader, &Material::SetShader, "the shader's name")
      .Property("destroyed", &Material::destroyed, "whether it was destroyed")
      .Method("SetFloat", [](Material& m, const std::string& p, float v) { m.SetFloat(p, v); },
          "(name, value) -- sets a number property of the shader")
      .Method("GetFloat", [](Material& m, const std::string& p) { return m.GetFloat(p); }, "(name) -- nil when not set")
      .Method("HasProperty", [](Material& m, const std::string& p) { return m.HasProperty(p); },
          "(name) -- whether the shader has the named property")
      .Method("Clone", &Material::Clone, "an independent copy")
      .Method("Destroy", &Material::Destroy, "holders then see `destroyed`");

  // A camera is a component and has no factory: a script gets one by adding it to a GameObject.
  Class<Camera>(L, "Engine.Camera")
      .Static("AddTo", [](GameObject& go) { return Lua::AddComponentFor<Camera>(go, "Camera.AddTo"); },
          "(go) -- adds a camera to the `Engine.GameObject`; it looks along +z from the object's position (the "
          "stand-in's transforms carry no rotation)")
      .Property("fieldOfView", &Camera::fieldOfView, "vertical, in degrees")
      .Property("aspect", &Camera::aspect, "width over height")
      .Property("orthographic", &Camera::orthographic, "orthographic rather than perspective projection")
      .Property("orthographicSize", &Camera::orthographicSize, "half the view's height in world units")
      .Method("ViewportToWorldPoint", &Camera::ViewportToWorldPoint,
          "(v) -- `v` an `Engine.Vector3`: x and y from 0 (bottom left) to 1 (top right), z the distance in front");
}

// Constructed during static initialization, this hands BindRender over under the name "Render".
// Nothing else in this file refers to the function, so the bindings depend on this object.
const Lua::AutoBind g_bind("Render", &BindRender);

}  // namespace
}  // namespace Engine
