/*
 * Runs a Lua chunk that defines check functions, and shuts a Lua environment down in a fixed
 * order: full collection, one tick, then disposal, whose count goes back to the caller.
 */
#include "tests/support/LuaTestEnv.h"

namespace t7test {

namespace {

// fails searches for needle as plain text, so characters such as . or ( match themselves.
const char* kChecks = R"lua(
  function eq(got, want, what)
    if got ~= want then error(what .. ": got " .. tostring(got) .. ", want " .. tostring(want), 2) end
  end
  function fails(fn, needle, what)
    local ok, err = pcall(fn)
    if ok then error(what .. ": no error", 2) end
    if not tostring(err):find(needle, 1, true) then error(what .. ": unexpected error " .. tostring(err), 2) end
  end
)lua";

}  // namespace

void InstallLuaChecks(Engine::Lua::Env& env) { env.Run(kChecks, "checks"); }

long CollectAndDispose(Engine::Lua::Env& env) {
  env.FullGc();
  env.Tick();
  return env.Dispose();
}

}  // namespace t7test
