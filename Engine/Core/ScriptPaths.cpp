#include "Engine/Core/ScriptPaths.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "Engine/Core/Application.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;

// Absolute, through the links that exist, normal, without a trailing separator; empty
// when the file system cannot say (a component that is no directory, a loop of links).
fs::path Resolve(const std::string& path) {
  std::error_code ec;
  fs::path abs = fs::absolute(fs::path(path), ec);
  if (ec) return {};
  fs::path real = fs::weakly_canonical(abs, ec);
  if (ec) return {};
  real = real.lexically_normal();
  if (real.has_relative_path() && real.filename().empty()) real = real.parent_path();
  return real;
}

bool Within(const fs::path& path, const fs::path& root) {
  if (root.empty() || path.empty()) return false;
  auto [r, p] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  return r == root.end();
}

bool IsPackageAddress(const std::string& root) { return root.rfind("jar:", 0) == 0; }

// An address inside the application package cannot be resolved on the file system; it is
// compared as text, and a ".." segment anywhere refuses it.
bool WithinPackage(std::string_view address, std::string_view root) {
  while (!root.empty() && root.back() == '/') root.remove_suffix(1);
  if (address.size() <= root.size() || address.substr(0, root.size()) != root || address[root.size()] != '/')
    return false;
  std::size_t segment = root.size() + 1;
  for (std::size_t i = segment; i <= address.size(); ++i) {
    if (i < address.size() && address[i] != '/') continue;
    if (address.substr(segment, i - segment) == "..") return false;
    segment = i + 1;
  }
  return true;
}

std::vector<std::string> Roots(ScriptAccess access) {
  if (access == ScriptAccess::Write) return {Application::persistentDataPath()};
  return {Application::persistentDataPath(), Application::streamingAssetsPath(), Application::dataPath()};
}

}  // namespace

bool IsScriptPathAllowed(const std::string& path, ScriptAccess access) {
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  const std::vector<std::string> roots = Roots(access);
  if (IsPackageAddress(path)) {
    return access == ScriptAccess::Read && std::any_of(roots.begin(), roots.end(), [&](const std::string& root) {
             return IsPackageAddress(root) && WithinPackage(path, root);
           });
  }
  const fs::path real = Resolve(path);
  return std::any_of(roots.begin(), roots.end(), [&](const std::string& root) {
    return !root.empty() && !IsPackageAddress(root) && Within(real, Resolve(root));
  });
}

void CheckScriptPath(std::string_view what, const std::string& path, ScriptAccess access) {
  if (IsScriptPathAllowed(path, access)) return;
  const char* where = access == ScriptAccess::Write
                          ? "the persistent data folder, the one folder scripts write in"
                          : "the persistent, packaged and application data folders";
  throw ScriptPathError(std::string(what) + ": the path '" + path + "' is refused: it lies outside " + where);
}

}  // namespace Engine
