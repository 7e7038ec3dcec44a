/*
 * Keeps one process-wide pointer to the script host, null until InstallScriptHost sets it.
 */
#include "T7Framework/ScriptContracts/ScriptHost.h"

namespace T7Framework::ScriptContracts {
namespace {
IScriptHost* g_host = nullptr;
}  // namespace

IScriptHost* CurrentScriptHost() { return g_host; }
// The host is not owned: install null before destroying it, or callers get a dangling pointer.
void InstallScriptHost(IScriptHost* host) { g_host = host; }

}  // namespace T7Framework::ScriptContracts
