#pragma once
// The script table held in a component's binding, for the extensions' Lua wrappers.
#include <any>

#include "Engine/Lua/Value.h"

namespace T7Framework::ForScreen::Extend {

// The bound table, or an empty handle (nil to the scripts).
Engine::Lua::Table TableOf(const std::any& binding);

}  // namespace T7Framework::ForScreen::Extend
