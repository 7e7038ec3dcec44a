#pragma once
// Addresses that a script hands to a request. The HTTP layer reads file:// addresses
// itself, so a script's address could otherwise read any file the process may: a file
// address must name a file where a script may read (Engine/Core/ScriptPaths.h), and so must
// an address inside the application package. Addresses of other schemes go to the
// network and are not looked at here.
#include <string>
#include <string_view>

namespace Engine::Net {

enum class BareAddress {
  Network,  // the call sends it as it is (the HTTP layer takes it for an http address)
  File,     // the call turns it into a file address (ToAbsoluteUri)
};

// Throws Engine::ScriptPathError naming `what` and the address when it reads a file outside
// the data folders, std::invalid_argument for a malformed file address.
void CheckScriptAddress(std::string_view what, const std::string& address, BareAddress bare);

}  // namespace Engine::Net
