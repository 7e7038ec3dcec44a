// T7Framework.ForScreen.Extend.EffectList: the carousel, its selection and its callbacks.
#include <functional>
#include <memory>

#include "Engine/Lua/Class.h"
#include "T7Framework/ForScreen/Extend/EffectList.h"
#include "T7Framework/ForScreen/Extend/List_lua.h"

namespace T7Framework::ForScreen::Extend {

namespace {

void BindEffectList(lua_State* L) {
  using Engine::Lua::Table;
  using E = EffectList;
  // Names UIComponent as the base class, so only what the carousel adds is listed here.
  Engine::Lua::Class<E, Engine::UI::UIComponent>(L, "T7Framework.ForScreen.Extend.EffectList")
      // The object as this class, or nil (UI objects reach the scripts as the class asked for).
      .Static("Cast", [](Engine::UI::UIObject* o) -> std::shared_ptr<E> {
        // The result shares ownership with the object itself, so no second owner is created. A
        // null argument and an object of another class both give nil.
        return o ? std::dynamic_pointer_cast<E>(o->shared_from_this()) : nullptr;
      }, "(obj) -- the UI object as this class, or nil")
      .Property("numItems", &E::numItems, &E::SetNumItems, "real items; setting it lays the list out again with its fillers")
      .Property("curSelect", &E::curSelect, &E::SetCurSelect,
          "the selected cell's index; setting a new one scrolls it into the slot")
      .Property("defaultItem", &E::defaultItem, &E::SetDefaultItem, "the list's resource for real items")
      .Property("selectIndex", [](E& e) { return e.selectIndex; }, "the selection slot's place among the shown cells")
      .Property("SOLID_RES_URL", [](E& e) { return e.SOLID_RES_URL; },
                [](E& e, std::string url) { e.SOLID_RES_URL = std::move(url); }, "the resource of the filler cells")
      .Property("Tag", [](E& e) { return e.Tag; }, [](E& e, std::string t) { e.Tag = std::move(t); },
          "passed to ScrollCellIndex")
      .Property("list", [](E& e) -> std::shared_ptr<List> {
        // The member is already a List pointer, so a static cast is enough to get from the base
        // type that shared_from_this returns. The null check matters because list is unset before
        // construction and after Dispose.
        return e.list ? std::static_pointer_cast<List>(e.list->shared_from_this()) : nullptr;
      }, "the `Extend.List` child \"list\"")
      // function(itemTable, index); nil removes it.
      .Property(
          "SelectChange", [](E& e) { return static_cast<bool>(e.SelectChange); },
          [](E& e, std::function<void(Table, int)> fn) {
            // An empty function has to clear the member instead of being wrapped. A wrapper around
            // it would count as set, so the property would read true and ListScrollEnd would call
            // an empty function.
            if (!fn) {
              e.SelectChange = nullptr;
              return;
            }
            // Captures the function by value, so the component holds it until it is replaced,
            // cleared or dropped by Dispose. TableOf turns the type-erased binding into the table
            // that scripts expect.
            e.SelectChange = [fn](const std::any& t, int i) { fn(TableOf(t), i); };
          }, "`fn(itemTable, index)` when scrolling stops; reads as whether one is set")
      // function(itemTable, index, tag); nil removes it.
      .Property(
          "ScrollCellIndex", [](E& e) { return static_cast<bool>(e.ScrollCellIndex); },
          [](E& e, std::function<void(Table, int, std::string)> fn) {
            // Cleared for the same reason as SelectChange: ListItemUpdate tests only whether the
            // member is set.
            if (!fn) {
              e.ScrollCellIndex = nullptr;
              return;
            }
            // The index arrives already counted from the first real item: cell 5 with slot 2
            // reaches the script as 3.
            e.ScrollCellIndex = [fn](const std::any& t, int i, const std::string& tag) { fn(TableOf(t), i, tag); };
          }, "`fn(itemTable, index, tag)` for every real item rendered")
      .Method("Init", [](E& e, const std::string& url, int displayCount, int selectIndex) {
        // The special meaning of 0 belongs to the row layout; in a column Init ignores
        // displayCount and keeps selectIndex as given.
        e.Init(url, displayCount, selectIndex);
      }, "(defaultItemUrl, displayCount, selectIndex) -- displayCount 0: as many as fit; selectIndex 0: the middle")
      .Method("CurSelectItem", [](E& e) { return TableOf(e.CurSelectItem()); },
          "the table of the cell in the selection slot, or nil")
      .Method("IsSolid", &E::IsSolid, "(index) -- a filler cell")
      .Method("ItemProvider", &E::ItemProvider, "(index) -- the resource for that cell: SOLID_RES_URL for a filler, else defaultItem")
      .Method("Release", &E::Release, "drops the item callbacks, the margin and the selection");
}

const Engine::Lua::AutoBind g_bind("ExtendEffectList", &BindEffectList, "EngineUI");

}  // namespace

}  // namespace T7Framework::ForScreen::Extend
