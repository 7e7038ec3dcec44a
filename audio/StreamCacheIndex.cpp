/*
 * Turns the index into two byte strings and back. Each starts with a 20-byte header; then the
 * names file holds length-prefixed names and the sizes file one 32-bit size per name. Numbers are
 * stored lowest byte first on every machine. Both encoders walk the same sorted map, which is why
 * entry i of one file belongs to entry i of the other.
 */
#include "audio/StreamCacheIndex.h"

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "T7Framework/Utils/FileIO.h"

namespace T7Framework::Audio {
namespace {

constexpr char kNamesMagic[4] = {'T', '7', 'S', 'N'};
constexpr char kSizesMagic[4] = {'T', '7', 'S', 'S'};
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kHeader = 4 + 4 + 8 + 4;  // magic, version, stamp, count

void PutU32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}
void PutU64(std::string& s, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}
std::uint32_t U32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  // The step through uint8_t matters where char is signed: 0xFF would otherwise widen to
  // 0xFFFFFFFF and overwrite the higher bytes.
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + i])) << (8 * i);
  return v;
}
std::uint64_t U64(const std::string& s, std::size_t at) {
  return U32(s, at) | (static_cast<std::uint64_t>(U32(s, at + 4)) << 32);
}

std::string Header(const char* magic, std::uint64_t stamp, std::size_t count) {
  std::string s(magic, 4);
  PutU32(s, kVersion);
  PutU64(s, stamp);
  PutU32(s, static_cast<std::uint32_t>(count));
  return s;
}

// The stamp and announced count of a file with this magic, or false.
bool ReadHeader(const std::string& s, const char* magic, std::uint64_t& stamp, std::uint32_t& count) {
  // The length test must come first, because U32 and U64 index without checking.
  if (s.size() < kHeader || std::memcmp(s.data(), magic, 4) != 0 || U32(s, 4) != kVersion) return false;
  stamp = U64(s, 8);
  count = U32(s, 16);
  return true;
}

}  // namespace

std::string EncodeCacheNames(const CacheIndex& index, std::uint64_t stamp) {
  std::string s = Header(kNamesMagic, stamp, index.size());
  for (auto& [name, size] : index) {
    PutU32(s, static_cast<std::uint32_t>(name.size()));
    s += name;
  }
  return s;
}

std::string EncodeCacheSizes(const CacheIndex& index, std::uint64_t stamp) {
  std::string s = Header(kSizesMagic, stamp, index.size());
  for (auto& [name, size] : index) PutU32(s, static_cast<std::uint32_t>(size));
  return s;
}

CacheIndex ParseCacheIndex(const std::string* names, const std::string* sizes) {
  CacheIndex out;
  if (!names || !sizes) return out;
  std::uint64_t stampN = 0, stampS = 0;
  std::uint32_t countN = 0, countS = 0;
  if (!ReadHeader(*names, kNamesMagic, stampN, countN) || !ReadHeader(*sizes, kSizesMagic, stampS, countS) ||
      stampN != stampS)
    return out;
  std::size_t at = kHeader;
  std::size_t sizeAt = kHeader;
  for (std::uint32_t i = 0; i < countN && i < countS; ++i) {
    if (at + 4 > names->size() || sizeAt + 4 > sizes->size()) break;
    const std::uint32_t len = U32(*names, at);
    // The test above guarantees at + 4 <= size, so this subtraction cannot wrap. In a 30-byte file
    // with at = 20, 6 bytes follow the length field, and a length of 7 ends the list.
    if (len > names->size() - at - 4) break;
    std::string name = names->substr(at + 4, len);
    at += 4 + len;
    const auto size = static_cast<std::int32_t>(U32(*sizes, sizeAt));
    sizeAt += 4;
    // For a repeated name, emplace keeps the first size.
    out.emplace(std::move(name), size);
  }
  return out;
}

void SaveCacheIndex(const CacheIndex& index, const std::filesystem::path& namesFile,
                    const std::filesystem::path& sizesFile) {
  // A stamp that differs between saves, even two in the same clock tick.
  static std::mt19937_64 rng{static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
  const std::uint64_t stamp = rng();
  // Either write may throw. If the names write fails, new sizes lie beside old names, their stamps
  // differ, and the next load gives an empty index.
  Utils::WriteFileAtomically(sizesFile, EncodeCacheSizes(index, stamp));
  Utils::WriteFileAtomically(namesFile, EncodeCacheNames(index, stamp));
}

CacheIndex LoadCacheIndex(const std::filesystem::path& namesFile, const std::filesystem::path& sizesFile) {
  try {
    auto names = Utils::ReadWholeFile(namesFile);
    auto sizes = Utils::ReadWholeFile(sizesFile);
    return ParseCacheIndex(names ? &*names : nullptr, sizes ? &*sizes : nullptr);
  } catch (const std::exception&) {
    // A read that throws counts as no index, so callers need no handler of their own.
    return {};
  }
}

}  // namespace T7Framework::Audio
