#pragma once
// A fresh directory under the system temp folder, removed with everything in it at scope end.
#include <filesystem>
#include <string>

namespace t7test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  // Writes a file (creating its folders) and returns its full path.
  std::filesystem::path Write(const std::string& relative, std::string_view content) const;

 private:
  std::filesystem::path path_;
};

// The folder of the project's sources and of the build, as CTest passes them.
std::filesystem::path SourceDir();
std::filesystem::path BinDir();

}  // namespace t7test
