// The bundle manifest and the audio manifest as they arrive from the update host: every
// input is refused with ManifestError or parsed into entries whose paths are safe to join
// to a data directory, and a parsed bundle manifest reads back the same after writing.
#include <cstdlib>
#include <string>

#include "T7Framework/Asset/BundleVersion.h"

using namespace T7Framework::Asset;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    BundleVersionFile file = ParseBundleVersionFile(text, "fuzz");
    for (const auto& bv : file.bundleVersions)
      if (!IsSafeRelativePath(bv.relativePath) || bv.size < 0 || bv.md5.size() != 32) std::abort();
    if (ParseBundleVersionFile(SerializeBundleVersionFile(file), "again").bundleVersions != file.bundleVersions)
      std::abort();
  } catch (const ManifestError&) {
  }
  try {
    for (const auto& r : ParseRemoteResVersionList(text, "fuzz").list)
      if (!IsSafeRelativePath(r.relativePath)) std::abort();
  } catch (const ManifestError&) {
  }
  return 0;
}
