#pragma once
// The sprite address table "configs/bytes/SpriteIdToURL.bytes": sprite id -> address of the
// sprite inside a UI package. The scripts call Init and TryGetByKey, and read the rows'
// fields.
#include "Engine/Core/ProcessState.h"
#include "T7Framework/Asset/LookupTable.h"
#include "T7Framework/Asset/SpriteIdToURL_generated.h"

namespace T7Framework::Asset {

class SpriteIdToURL : public TableRow<Schema::SpriteIdToURL, &Schema::SpriteIdToURL::Url> {
 public:
  using TableRow::TableRow;
  // Null when the row has no address.
  std::optional<std::string_view> Url() const { return Text(); }
  std::span<const std::uint8_t> GetUrlBytes() const { return Bytes(); }
  std::optional<std::vector<std::uint8_t>> GetUrlArray() const { return Array(); }
};

struct SpriteIdToURLTraits {
  using Root = Schema::SpriteIdToURLConfig;
  using Row = SpriteIdToURL;
  static constexpr const char* kFileName = "configs/bytes/SpriteIdToURL.bytes";
  static const Root* GetRoot(const void* buffer) { return Schema::GetSpriteIdToURLConfig(buffer); }
  static bool Verify(flatbuffers::Verifier& v) { return Schema::VerifySpriteIdToURLConfigBuffer(v); }
};

using SpriteIdToURLConfig = LookupTable<SpriteIdToURLTraits>;
inline const Engine::ProcessStateReset kSpriteIdToURLConfigReset{
    "SpriteIdToURLConfig", Engine::ResetStage::Services, &SpriteIdToURLConfig::Forget};

}  // namespace T7Framework::Asset
