#pragma once
// The scripts as the services below the Lua host reach them. Those services (the language
// service, the UI helpers) call into script tables through the contracts of this folder,
// but must not depend on the Lua host that owns the environment. The host installs itself
// here when its environment starts; the services ask it for a bound contract when they need
// one.
#include <memory>

#include "T7Framework/ScriptContracts/ILuaLanguage.h"
#include "T7Framework/ScriptContracts/ScriptInterfaces.h"

namespace T7Framework::ScriptContracts {

class IScriptHost {
 public:
  virtual ~IScriptHost() = default;
  // The script table "LuaLanguage" bound to its contract. Throws std::logic_error when the
  // environment has not been started or was disposed.
  virtual std::shared_ptr<ForScreen::ILuaLanguage> BindLuaLanguage() = 0;
  // The script tables "screenbinder" and "extensionBinder" bound to their contracts, or
  // null when the global is not defined. A host without them answers null.
  virtual std::shared_ptr<ForScript::IScreenComponentBindLua> BindScreenBinder() { return nullptr; }
  virtual std::shared_ptr<ForScript::IScreenComponentExtensionBindLua> BindExtensionBinder() { return nullptr; }
};

// The installed host, or null when none has started. Frame thread only.
IScriptHost* CurrentScriptHost();
// Installs `host` (null uninstalls). The host outlives its installation.
void InstallScriptHost(IScriptHost* host);

}  // namespace T7Framework::ScriptContracts
