/*
 * Makes uniquely named directories for tests, writes files into them and deletes them on
 * destruction; the source and build folders come from environment variables, with compiled-in
 * fallbacks.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace t7test {

TempDir::TempDir() {
  // mkdtemp replaces the X characters in place, so the string must be writable and holds the real
  // path afterwards.
  std::string tmpl = (std::filesystem::temp_directory_path() / "t7test-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  // With an error_code, a failed removal does not throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::Write(const std::string& relative, std::string_view content) const {
  auto full = path_ / relative;
  std::filesystem::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) throw std::runtime_error("cannot write " + full.string());
  return full;
}

static std::filesystem::path FromEnv(const char* name, const char* fallback) {
  // A variable that is set but empty still wins over the fallback.
  const char* v = std::getenv(name);
  return v ? std::filesystem::path(v) : std::filesystem::path(fallback);
}

std::filesystem::path SourceDir() { return FromEnv("T7_SOURCE_DIR", T7_SOURCE_DIR_DEFAULT); }
std::filesystem::path BinDir() { return FromEnv("T7_BIN_DIR", T7_BIN_DIR_DEFAULT); }

}  // namespace t7test
