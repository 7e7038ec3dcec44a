/*
 * Makes the bundle bytes and manifests that hot update tests publish, and checks what an update
 * left on disk. Manifest entries are computed from the bytes with the framework's own helpers;
 * CheckInstalledState later reads the files back and measures them against the sizes and MD5s
 * recorded there.
 */
#include "tests/support/HotUpdateFixture.h"

#include <fstream>
#include <sstream>

#include "T7Framework/Utils/FileUtility.h"
#include "T7Framework/Utils/MD5Helper.h"

namespace hotupdate {

namespace fs = std::filesystem;
using T7Framework::Utils::FileUtility;
using T7Framework::Utils::MD5Helper;

BundleVersion EntryOf(const Bundle& b) {
  BundleVersion bv;
  bv.relativePath = b.path;
  bv.size = static_cast<std::int64_t>(b.bytes.size());
  bv.crc = FileUtility::CalculateCRC32(std::string_view(b.bytes));
  bv.md5 = MD5Helper::ToMD5(b.bytes);
  return bv;
}

std::string ManifestOf(const std::vector<Bundle>& bundles) {
  T7Framework::Asset::BundleVersionFile file;
  for (auto& b : bundles) file.bundleVersions.push_back(EntryOf(b));
  return T7Framework::Asset::SerializeBundleVersionFile(file);
}

std::string Bytes(std::size_t size, int seed) {
  std::string out(size, '\0');
  // The factor is odd, so different seeds give different 32-bit start states: seed 0 starts at
  // 2463534242 and seed 1 at 2463542161.
  std::uint32_t x = 2463534242u + static_cast<std::uint32_t>(seed) * 7919u;
  for (auto& c : out) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x & 0xFF);
  }
  return out;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  // An ofstream does not create missing directories, so nested bundle paths need this first.
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string CheckInstalledState(const fs::path& persistent, const fs::path& packaged) {
  const fs::path manifest = persistent / "internal.json";
  if (!fs::exists(manifest)) return "no installed manifest";
  T7Framework::Asset::BundleVersionFile file;
  try {
    file = T7Framework::Asset::ParseBundleVersionFile(ReadFile(manifest), manifest.string());
  } catch (const std::exception& e) {
    return std::string("the installed manifest does not parse: ") + e.what();
  }
  std::string problems;
  for (const auto& bv : file.bundleVersions) {
    fs::path p = persistent / bv.relativePath;
    // The packaged copy counts only when no downloaded file exists, so a damaged download is
    // reported even if the packaged file is good.
    if (!fs::exists(p)) p = packaged / bv.relativePath;
    if (!fs::exists(p)) {
      problems += bv.relativePath + ": no file; ";
      continue;
    }
    const std::string bytes = ReadFile(p);
    if (static_cast<std::int64_t>(bytes.size()) != bv.size || MD5Helper::ToMD5(bytes) != bv.md5)
      problems += bv.relativePath + ": " + p.string() + " has " + std::to_string(bytes.size()) + " bytes and MD5 " +
                  MD5Helper::ToMD5(bytes) + ", the manifest says " + std::to_string(bv.size) + " and " + bv.md5 + "; ";
  }
  return problems;
}

}  // namespace hotupdate
