#pragma once
// What the script-side tests share: checks a script calls, and the shutdown
// that shows whether C++ still holds anything the scripts handed it.
#include "Engine/Lua/Env.h"

namespace t7test {

// Defines the globals eq(got, want, what) and fails(fn, needle, what); both
// raise at the caller's line, so a failure names the script line that checked.
void InstallLuaChecks(Engine::Lua::Env& env);

// Collects what the scripts dropped, lets the state give those handles back,
// and disposes it. Returns the handles still held: anything but 0 is a leak.
long CollectAndDispose(Engine::Lua::Env& env);

}  // namespace t7test
