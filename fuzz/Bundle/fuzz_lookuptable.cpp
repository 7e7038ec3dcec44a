// The packed UI lookup tables as they arrive in the configuration bundle: a buffer that
// passes the loader's verification is read in full (every row, every field, the key lookup).
#include <cstdlib>

#include "T7Framework/Asset/PreloadAtlasPackageConfig.h"
#include "T7Framework/Asset/SpriteIdToURLConfig.h"
#include "fuzz/support/Quiet.h"

using namespace T7Framework::Asset;

template <class Traits, class Field>
void ReadAll(const Engine::Bundle::SharedBytes& bytes, Field field) {
  auto verified = VerifiedTable(Traits::kFileName, bytes, &Traits::Verify);
  if (!verified) return;
  LookupTable<Traits> table(verified);
  for (int i = 0; i < table.DatasLength(); ++i) {
    auto row = table.Datas(i);
    if (auto text = field(row)) (void)text->size();
    table.DatasByKey(row.Id());  // unsorted rows may hide a key: wrong, never a crash
  }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Copied so the buffer is aligned as a loaded asset's bytes are.
  auto bytes = std::make_shared<const Engine::Bundle::Bytes>(data, data + size);
  ReadAll<PreloadAtlasPackageTraits>(bytes, [](const PreloadAtlasPackage& r) { return r.PackageName(); });
  ReadAll<SpriteIdToURLTraits>(bytes, [](const SpriteIdToURL& r) { return r.Url(); });
  return 0;
}
