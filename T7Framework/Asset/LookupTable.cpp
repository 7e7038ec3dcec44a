/*
 * Lets a table's bytes through only after the caller's FlatBuffers check, because LookupTable
 * later follows the offsets inside them in place. A null result covers both a missing asset and a
 * failed check.
 */
#include "T7Framework/Asset/LookupTable.h"

#include "Engine/Core/Log.h"
#include "T7Framework/Asset/Assets.h"

namespace T7Framework::Asset {

Engine::Bundle::SharedBytes LoadTableFile(const std::string& fullName, bool (*verify)(flatbuffers::Verifier&)) {
  auto asset = Assets::Instance().Get<Engine::Bundle::TextAsset>(fullName);
  if (!asset) return nullptr;
  return VerifiedTable(fullName, asset->sharedBytes(), verify);
}

Engine::Bundle::SharedBytes VerifiedTable(const std::string& fullName, Engine::Bundle::SharedBytes bytes,
                                          bool (*verify)(flatbuffers::Verifier&)) {
  // The file arrives with downloaded content: a damaged one must not be read blindly.
  flatbuffers::Verifier verifier(bytes->data(), bytes->size());
  if (!verify(verifier)) {
    Engine::Debug::LogError(fullName + " is not a valid lookup table; the table stays empty");
    return nullptr;
  }
  // The shared buffer that was checked goes back itself, so rows point into exactly those bytes.
  return bytes;
}

}  // namespace T7Framework::Asset
