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
      }, "(obj) -- the UI object as this class, or nil")
      .Property("ReadyToRefresh", &Header::ReadyToRefresh, "true while its state controller is at page 1 (ready)")
      .Method("SetRefreshStatus", &Header::SetRefreshStatus,
          "(page) -- 0 idle, 1 ready, 2 and 3 kept whatever the size");
}

const Engine::Lua::AutoBind g_bind("ExtendHeader", &BindHeader, "EngineUI");

}  // namespace

}  // namespace T7Framework::ForScreen::Extend
