#pragma once
// A Lua function run as a frame-stepped routine (for CoroutineEx.Start and
// CoroutineManager.Run). The function runs as a Lua coroutine; the first value it passes
// to coroutine.yield says what to wait for before it is resumed:
//
//   nothing or nil                  the next frame
//   a number                        that many seconds of scaled frame time
//   a wait from WaitForConst.Get    that wait
//   a JobRequest                    until the job is done
//
// An error inside the function, or a yielded value of any other kind, ends the routine
// and is reported to the environment's error handler (Env::SetErrorHandler). A routine
// whose environment was disposed ends quietly.
#include "Engine/Async/Routine.h"
#include "Engine/Lua/Value.h"

namespace T7Framework::ForScript {

Engine::Routine ScriptRoutine(const Engine::Lua::Function& fn);

}  // namespace T7Framework::ForScript
