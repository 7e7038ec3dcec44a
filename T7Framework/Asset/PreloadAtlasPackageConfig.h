#pragma once
// The atlas preload table "configs/bytes/PreloadAtlasPackage.bytes": id -> name of a UI
// package whose atlases the UI loads ahead of use. The scripts call Init, TryGetByIndex and
// Count, and read the rows' fields.
#include "Engine/Core/ProcessState.h"
#include "T7Framework/Asset/LookupTable.h"
#include "T7Framework/Asset/PreloadAtlasPackage_generated.h"

namespace T7Framework::Asset {

class PreloadAtlasPackage : public TableRow<Schema::PreloadAtlasPackage, &Schema::PreloadAtlasPackage::PackageName> {
 public:
  using TableRow::TableRow;
  // Null when the row has no package name.
  std::optional<std::string_view> PackageName() const { return Text(); }
  std::span<const std::uint8_t> GetPackageNameBytes() const { return Bytes(); }
  std::optional<std::vector<std::uint8_t>> GetPackageNameArray() const { return Array(); }
};

struct PreloadAtlasPackageTraits {
  using Root = Schema::PreloadAtlasPackageConfig;
  using Row = PreloadAtlasPackage;
  static constexpr const char* kFileName = "configs/bytes/PreloadAtlasPackage.bytes";
  static const Root* GetRoot(const void* buffer) { return Schema::GetPreloadAtlasPackageConfig(buffer); }
  static bool Verify(flatbuffers::Verifier& v) { return Schema::VerifyPreloadAtlasPackageConfigBuffer(v); }
};

using PreloadAtlasPackageConfig = LookupTable<PreloadAtlasPackageTraits>;
inline const Engine::ProcessStateReset kPreloadAtlasPackageConfigReset{
    "PreloadAtlasPackageConfig", Engine::ResetStage::Services, &PreloadAtlasPackageConfig::Forget};

}  // namespace T7Framework::Asset
