#pragma once
// The index of completed streamed files: their names in one file, their sizes in another,
// in the same order.
//
// Both files carry the same stamp, written anew with every save, and each file is
// replaced atomically. A save interrupted between the two replacements leaves files with
// different stamps; the loader then trusts neither (the files are fetched again), instead
// of pairing names with the sizes of another save. Anything malformed - a short file, a
// length that runs past the end, a foreign file - ends the list at the last whole entry.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace T7Framework::Audio {

using CacheIndex = std::map<std::string, std::int32_t>;

// The index the two files' bytes describe (missing file: pass nullptr).
CacheIndex ParseCacheIndex(const std::string* names, const std::string* sizes);
// Writes both files (sizes first, then names, each atomically). Throws
// std::filesystem::filesystem_error when a file cannot be written.
void SaveCacheIndex(const CacheIndex& index, const std::filesystem::path& namesFile,
                    const std::filesystem::path& sizesFile);
// Reads both files; a missing or unreadable one gives an empty index.
CacheIndex LoadCacheIndex(const std::filesystem::path& namesFile, const std::filesystem::path& sizesFile);

// The two files' contents for `index` with `stamp` (exposed for tests and fuzzing).
std::string EncodeCacheNames(const CacheIndex& index, std::uint64_t stamp);
std::string EncodeCacheSizes(const CacheIndex& index, std::uint64_t stamp);

}  // namespace T7Framework::Audio
