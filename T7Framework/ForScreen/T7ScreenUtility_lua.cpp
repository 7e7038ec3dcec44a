// The screen helpers as the scripts see them, under T7Framework.ForScreen: T7ScreenUtility,
// TextfieldHelper, GameColor and DissolveFilter. UI objects are the Engine.UI classes;
// packages are named by their name (AddPackage and Load give it back, or nil).
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "Engine/Lua/Class.h"
#include "Engine/Render/Camera.h"
#include "Engine/UI/UI.h"
#include "T7Framework/ForScreen/DissolveFilter.h"
#include "T7Framework/ForScreen/GameColor.h"
#include "T7Framework/ForScreen/T7ScreenUtility.h"
#include "T7Framework/ForScreen/TextfieldHelper.h"

namespace T7Framework::ForScreen {

namespace {

using Engine::Lua::Table;
using Engine::UI::UIComponent;
using Engine::UI::UIObject;

// The pointer form of any_cast gives null for an empty value instead of throwing.
// T7ScreenUtility::Bind returns an empty value when no table was found, and the script then
// receives an empty Table, which is nil.
Table TableOf(const std::any& a) {
  auto* t = std::any_cast<Table>(&a);
  return t ? *t : Table();
}

// Scripts get a package's name rather than the object, so they hold nothing that RemovePackage
// could leave dangling. A failed load becomes nil.
std::optional<std::string> NameOf(Engine::UI::Package* p) {
  if (!p) return std::nullopt;
  return p->name();
}

// Registers four static classes, none of which scripts can construct. Most entries are lambdas
// that adapt arguments: optional ones get a default, and raw pointers on the way out are turned
// into shared ones, so that a script's reference takes part in ownership.
void BindScreenUtility(lua_State* L) {
  using T = T7ScreenUtility;
  Engine::Lua::StaticClass(L, "T7Framework.ForScreen.T7ScreenUtility")
      .Static("Init", &T::Init, "binds \"screenbinder\" and \"extensionBinder\"")
      .Static("UnInit", &T::UnInit, "forgets both script contracts")
      .Static("Bind",
              [](const std::string& packageName, const std::string& itemName, std::shared_ptr<UIComponent> c) -> Table {
                // Scripts name the package, so it is looked up here. An unknown name or a nil
                // component returns before the package pointer is dereferenced below.
                auto* p = Engine::UI::Package::GetByName(packageName);
                if (!p || !c) return Table();
                return TableOf(T::Bind(*p, itemName, c.get()));
              }, "(packageName, itemName, component) -- the bound table, or nil")
      .Static("OnConstruct", [](UIObject* o) { T::OnConstruct(o); },
          "(obj) -- passed to \"screenbinder\" when it is bound")
      .Static("OnDispose", [](UIObject* o) { T::OnDispose(o); }, "(obj) -- passed to \"screenbinder\" when it is bound")
      .Static("OnInit", [](UIObject* o) { T::OnInit(o); }, "(obj) -- passed to \"screenbinder\" when it is bound")
      .Static("OnGet", [](UIObject* o) { T::OnGet(o); }, "(obj) -- passed to \"screenbinder\" when it is bound")
      .Static("OnRest", [](UIObject* o) { T::OnRest(o); }, "(obj) -- passed to \"screenbinder\" when it is bound")
      .Static("OnScreenObjectSetupAfterAdd", [](UIObject* o) { T::OnScreenObjectSetupAfterAdd(o); },
          "(obj) -- passed to \"screenbinder\" when it is bound")
      .Static("TrySetTitleLanguage",
              [](UIObject* o, std::optional<std::string> key) { return T::TrySetTitleLanguage(o, key.value_or("")); },
          "(obj, key?) -- without a key, the key from the object's data \"lang\"")
      .Static("AddPackage", [](const std::string& name) { return NameOf(T::AddPackage(name)); },
          "(name) -- the package name, or nil; from bundles in bundle mode, with its dependencies")
      .Static("Load", [](const std::string& name) { return NameOf(T::Load(name)); },
          "(name) -- from \"ui/<name>/desc\" and, when installed, \"ui/<name>/res\"")
      .Static("RemovePackage", &T::RemovePackage, "(name) -- unloads the UI package")
      .Static("ConvertToWorldPos", [](UIObject* o, Engine::Camera* camera, std::optional<Engine::Vector2> local) {
        // Without localPos the object's own origin (0,0) is converted. A nil camera is passed on
        // as null, and ConvertToWorldPos then falls back to uiCamera.
        return T::ConvertToWorldPos(o, camera, local.value_or(Engine::Vector2{}));
      }, "(obj, camera?, localPos?) -- an `Engine.Vector3`, z 0; the UI camera without one")
      .Static("GetGlobalPosByChildObj", [](UIObject* o, std::optional<Engine::Vector2> local) {
        // The same default applies here: with no localPos the result is where the object's origin
        // lies.
        return T::GetGlobalPosByChildObj(o, local.value_or(Engine::Vector2{}));
      }, "(obj, localPos?) -- an `Engine.Vector3` in root coordinates")
      .Static("ConvertToRootPos", [](UIObject* o) { return T::ConvertToRootPos(o); }, "(obj) -- an `Engine.Vector2`")
      .Static("GetPointerOverUIObject", []() -> std::shared_ptr<UIObject> {
        auto* o = T::GetPointerOverUIObject();
        // The toolkit returns a raw pointer. shared_from_this joins the ownership the object
        // already has, whereas a new shared_ptr made from the raw pointer would delete it a second
        // time.
        return o ? o->shared_from_this() : nullptr;
      }, "nil when the touch is not on UI")
      .Static("EnableAlphaMask",
              [](Engine::UI::Loader* l, std::optional<bool> clone) { T::EnableAlphaMask(l, clone.value_or(false)); },
          "(loader, clone?) -- draws the loader's content through the alpha-mask material (\"shaders/AlphaMask.mat\"); clone: a copy of the material of its own")
      .Static("DisableAlphaMask", [](Engine::UI::Loader* l) { T::DisableAlphaMask(l); },
          "(loader) -- back to the loader's own material")
      // The line mesh of the object's graphics, or nil; it lives as long as the object.
      .Static("GetLineMesh", [](UIObject* o) -> std::shared_ptr<Engine::UI::LineMesh> {
        if (!o) return nullptr;
        // The graphics object is a member reached by reference, so its address is not null; a null
        // result here means that no line mesh was given.
        auto* mesh = T::GetLineMesh(&o->displayObject().graphics());
        if (!mesh) return nullptr;
        // The aliasing constructor points at the mesh but counts references on the UI object. If
        // the object had one owner, it has two while the script holds the mesh, so the mesh cannot
        // be freed under the script. The mesh itself is never deleted through this pointer.
        return std::shared_ptr<Engine::UI::LineMesh>(o->shared_from_this(), mesh);
      }, "(obj) -- an `Engine.UI.LineMesh`, or nil");

  Engine::Lua::StaticClass(L, "T7Framework.ForScreen.TextfieldHelper")
      .Static("ReplaceContentBetweenUBBColor", [](const std::string& src, const std::string& key) {
        // The C++ helper reports success by its return value and the text through an out
        // parameter; the tuple turns both into two Lua results. The text is returned even when
        // found is false, so scripts should test the first result.
        std::string result;
        bool found = TextfieldHelper::ReplaceContentBetweenUBBColor(src, key, result);
        return std::make_tuple(found, result);
      }, "(src, key) -- two results: found, the text");

  Engine::Lua::StaticClass(L, "T7Framework.ForScreen.GameColor")
      .Static("Init", &GameColor::Init, "reads \"scriptable/GameColorConfig.asset\"")
      .Static("GetColor", &GameColor::GetColor, "(name) -- an `Engine.Color`; opaque white for unknown names")
      .Static("GetGradientColor", &GameColor::GetGradientColor,
          "(name) -- an `Engine.Gradient`; the default one for unknown names");

  Engine::Lua::StaticClass(L, "T7Framework.ForScreen.DissolveFilter")
      .Static("Enable", [](UIObject* o, float duration, std::function<void()> onStart, std::function<void()> onComplete) {
        // The callbacks arrive by value and belong to this call, so they are moved on rather than
        // copied.
        DissolveFilter::Enable(o, duration, std::move(onStart), std::move(onComplete));
      }, "(obj, duration, onStart?, onComplete?) -- a second Enable on the same object replays its first filter")
      .Static("Disable", [](UIObject* o) { DissolveFilter::Disable(o); },
          "(obj) -- stops the object's dissolve effect and removes it");
}

// BindScreenUtility is private to this file, so this object is what hands it to the script layer.
// One registration covers all four classes.
const Engine::Lua::AutoBind g_bind("T7ScreenUtility", &BindScreenUtility, "EngineUI");

}  // namespace

}  // namespace T7Framework::ForScreen
