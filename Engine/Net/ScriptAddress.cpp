#include "Engine/Net/ScriptAddress.h"

#include "Engine/Core/Ascii.h"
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
  // A file address in another spelling ("file:/x") is one the probes' transfer library
  // would still read.
  if (Ascii::ToLower(address.substr(0, address.find(':'))) == "file")
    throw ScriptPathError(std::string(what) + ": the address '" + address +
                          "' is refused: a file address is written file:///path");
  if (address.rfind("jar:", 0) == 0) CheckScriptPath(what, address, ScriptAccess::Read);
}

}  // namespace Engine::Net
