#include "Engine/Net/ScriptAddress.h"

#include "Engine/Core/ScriptPaths.h"
#include "Engine/Net/Uri.h"

namespace Engine::Net {

void CheckScriptAddress(std::string_view what, const std::string& address, BareAddress bare) {
  if (!HasScheme(address)) {
    if (bare == BareAddress::File) CheckScriptPath(what, address, ScriptAccess::Read);
    return;
  }
  if (auto path = FileUriToPath(address)) {
    if (!IsScriptPathAllowed(path->string(), ScriptAccess::Read))
      throw ScriptPathError(std::string(what) + ": the address '" + address +
                            "' is refused: it reads a file outside the persistent, packaged and application data folders");
    return;
  }
  if (address.rfind("jar:", 0) == 0) CheckScriptPath(what, address, ScriptAccess::Read);
}

}  // namespace Engine::Net
