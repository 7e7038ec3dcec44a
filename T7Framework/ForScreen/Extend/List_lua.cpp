// T7Framework.ForScreen.Extend.List: an Engine.UI.List whose rendered items reach the
// scripts as their bound tables, with the list's Tag.
#include <any>
#include <functional>
#include <memory>

#include "Engine/Lua/Class.h"
#include "T7Framework/ForScreen/Extend/List.h"
#include "T7Framework/ForScreen/Extend/List_lua.h"

namespace T7Framework::ForScreen::Extend {

// The pointer form of any_cast gives null for an empty or differently typed value instead of
// throwing, so a component without a table becomes an empty handle.
Engine::Lua::Table TableOf(const std::any& a) {
  auto* t = std::any_cast<Engine::Lua::Table>(&a);
  return t ? *t : Engine::Lua::Table();
}

namespace {

// The child lookups and callbacks pass through TableOf, since List itself stores bindings as
// std::any and knows nothing of Lua tables.
void BindList(lua_State* L) {
  using Engine::Lua::Table;
  Engine::Lua::Class<List, Engine::UI::List>(L, "T7Framework.ForScreen.Extend.List")
      // The object as this class, or nil (UI objects reach the scripts as the class asked for).
      .Static("Cast", [](Engine::UI::UIObject* o) -> std::shared_ptr<List> {
        // Goes through shared_from_this so that the script's handle shares ownership with the
        // existing object; null or another class gives nil.
        return o ? std::dynamic_pointer_cast<List>(o->shared_from_this()) : nullptr;
      }, "(obj) -- the UI object as this class, or nil")
      .Property("Tag", [](List& l) { return l.Tag; }, [](List& l, std::string t) { l.Tag = std::move(t); },
          "passed with each item to the scripts' item callback")
      // Write a function(itemTable, index, tag); nil removes it.
      .Property(
          "ScrollCellIndex", [](List& l) { return static_cast<bool>(l.ScrollCellIndex); },
          [](List& l, std::function<void(Table, int, std::string)> fn) {
            // Nil arrives as an empty function. Wrapping it would leave ScrollCellIndex set, and
            // the next rendered item would call the empty function inside.
            if (!fn) {
              l.ScrollCellIndex = nullptr;
              return;
            }
            // The copy of fn lives in the list until it is replaced, cleared or dropped by
            // List::Dispose.
            l.ScrollCellIndex = [fn](const std::any& t, int i, const std::string& tag) { fn(TableOf(t), i, tag); };
          }, "`fn(itemTable, index, tag)` for every item rendered; reads as whether one is set")
      .Method("GetChildByAt", [](List& l, int index) { return TableOf(l.GetChildByAt(index)); },
          "(index) -- the bound table, or nil")
      .Method("GetChildByName", [](List& l, const std::string& n) { return TableOf(l.GetChildByName(n)); },
          "(name) -- the bound table, or nil")
      .Method("UpdateListBounds", &List::UpdateListBounds, "lays the items out again")
      .Method("ReturnToListPool", [](List& l, Engine::UI::UIObject& o) { l.ReturnToListPool(&o); },
          "(obj) -- puts the object back into the list's pool")
      .Method("ListItemUpdate", [](List& l, int index, Engine::UI::UIObject& o) { l.ListItemUpdate(index, &o); },
          "(index, obj) -- tells the scripts' item callback of the item (its script table, index, Tag)");
}

// Static initialisation passes the binder on here; nothing else in these lines calls BindList.
const Engine::Lua::AutoBind g_bind("ExtendList", &BindList, "EngineUI");

}  // namespace

}  // namespace T7Framework::ForScreen::Extend
