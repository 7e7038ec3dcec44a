#pragma once
// Runs one Lua file in the shell's environment, as `t7 script` does: every exposed class
// is there, the file runs as a frame-stepped coroutine (so it may await), and frames are
// pumped until a script calls Engine.Application.Quit(code). An uncaught script error
// prints its message and traceback and ends the run with exit code 1.
#include <cstdint>
#include <ostream>
#include <string>

#include "Engine/Core/Application.h"

namespace T7Framework::ForScript {

struct ScriptRunOptions {
  std::string file;
  std::string gameDir = ".";     // packaged data and the development script folders
  std::string persistentDir;     // empty: <gameDir>/persistent
  Engine::RuntimePlatform platform = Engine::RuntimePlatform::pc;
  double fps = 60;               // 0: as fast as possible
  std::uint64_t maxFrames = 0;   // 0: until the scripts quit
  // The whole standard library instead of the scripts' sandbox (a local file the user trusts).
  bool trusted = false;
};

// Returns the exit code. Errors go to `err`.
int RunScriptFile(const ScriptRunOptions& options, std::ostream& err);

}  // namespace T7Framework::ForScript
