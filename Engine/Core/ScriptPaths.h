#pragma once
// Where a path that a script names may lead. Scripts arrive from the CDN, so every binding
// that hands a script's path to a service checks it here first; the services themselves
// take any path, since the shell's own callers build theirs from the data folders.
//
// A path is resolved as the file system would resolve it: made absolute against the
// working directory, then through every symbolic link that exists, with "." and ".."
// applied. It is accepted when the result lies in one of the folders:
//   Read:  the persistent, packaged (streaming) and application data folders;
//   Write: the persistent folder only (the packaged data and the application's folder
//          are what a damaged install falls back to, and are read-only on a phone).
// A folder that is not set is no folder (an empty root would be the working directory).
// A packaged folder that is an address inside the application package ("jar:...!/assets")
// accepts, for reading, addresses under it that hold no ".." segment.
#include <stdexcept>
#include <string>
#include <string_view>

namespace Engine {

enum class ScriptAccess { Read, Write };

// The path lies outside the folders its use allows; the message names the call and the path.
class ScriptPathError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

bool IsScriptPathAllowed(const std::string& path, ScriptAccess access);
// Throws ScriptPathError ("`what`: the path '...' is refused: ...") unless allowed.
void CheckScriptPath(std::string_view what, const std::string& path, ScriptAccess access);

}  // namespace Engine
