#pragma once
// The parsers report damaged documents through the engine log; thousands of inputs a
// second must not all reach the terminal.
#include "Engine/Core/Log.h"

namespace fuzzsupport {
inline const bool kQuiet = [] {
  Engine::Debug::SetConsoleEnabled(false);
  return true;
}();
}  // namespace fuzzsupport
