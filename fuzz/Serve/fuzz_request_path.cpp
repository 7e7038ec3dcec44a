// Request paths against a served folder that holds links of every kind: whatever the path,
// what the server opens (and what the path resolves to) lies under the folder. The input
// is the path as it arrives in a request line, escapes and all.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/serve/HttpFiles.h"

namespace {

namespace fs = std::filesystem;

struct Tree {
  fs::path base, root;
  Tree() {
    base = fs::temp_directory_path() / ("t7-fuzz-request-path-" + std::to_string(::getpid()));
    fs::remove_all(base);
    root = base / "www";
    fs::create_directories(root / "a/b");
    fs::create_directories(base / "outside");
    std::ofstream(root / "a/b/file.txt") << "in";
    std::ofstream(base / "outside/secret.txt") << "out";
    fs::create_symlink("../a/b/file.txt", root / "a/inside.txt");
    fs::create_directory_symlink("a", root / "alias");
    fs::create_symlink(base / "outside/secret.txt", root / "absolute.txt");
    fs::create_directory_symlink("../../outside", root / "a/up");
    fs::create_directory_symlink(root / "a", root / "absolute-dir");
    fs::create_symlink("loop", root / "loop");
    root = fs::canonical(root);
  }
  ~Tree() {
    std::error_code ec;
    fs::remove_all(base, ec);
  }
  bool Under(const fs::path& p) const {
    const std::string r = root.string(), s = p.string();
    return s == r || (s.size() > r.size() && s.compare(0, r.size(), r) == 0 && s[r.size()] == '/');
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Tree tree;
  const std::string path(reinterpret_cast<const char*>(data), size);
  if (auto opened = Tools::Serve::OpenRequestFile(tree.root, path)) {
    if (opened->fd >= 0) {
      std::error_code ec;
      const fs::path real = fs::read_symlink("/proc/self/fd/" + std::to_string(opened->fd), ec);
      ::close(opened->fd);
      if (ec || !tree.Under(real)) __builtin_trap();
    }
  }
  if (auto resolved = Tools::Serve::ResolveRequestPath(tree.root, path))
    if (!tree.Under(resolved->real)) __builtin_trap();
  return 0;
}
