/*
 * Holds the registration list and the exit code that the subcommand files and main share.
 */
#include "apps/t7/Commands.h"

namespace t7app {

std::vector<Registration>& Registrations() {
  // A function-local static is built on first use, so a registrar in another file can append
  // during static initialisation in whatever order the files run.
  static std::vector<Registration> list;
  return list;
}

std::string VersionText() { return "t7 " T7_VERSION; }

namespace {
int g_exitCode = 0;
}
void SetExitCode(int code) { g_exitCode = code; }
int ExitCode() { return g_exitCode; }

}  // namespace t7app
