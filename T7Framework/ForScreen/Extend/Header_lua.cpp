// T7Framework.ForScreen.Extend.Header: the pull-to-refresh states.
#include <memory>

#include "Engine/Lua/Class.h"
#include "T7Framework/ForScreen/Extend/Header.h"

namespace T7Framework::ForScreen::Extend {

namespace {

void BindHeader(lua_State* L) {
  Engine::Lua::Class<Header, Engine::UI::UIComponent>(L, "T7Framework.ForScreen.Extend.Header")
      // The object as this class, or nil (UI objects reach the scripts as the class asked for).
      .Static("Cast", [](Engine::UI::UIObject* o) -> std::shared_ptr<Header> {
        return o ? std::dynamic_pointer_cast<Header>(o->shared_from_this()) : nullptr;
      })
      .Property("ReadyToRefresh", &Header::ReadyToRefresh)
      .Method("SetRefreshStatus", &Header::SetRefreshStatus);
}

const Engine::Lua::AutoBind g_bind("ExtendHeader", &BindHeader, "EngineUI");

}  // namespace

}  // namespace T7Framework::ForScreen::Extend
