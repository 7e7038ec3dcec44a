#pragma once
// The shell's two whole-file primitives: one read, one replace. Every manifest, language
// table copy, script save and packed output goes through these, so that a reader and a
// writer agree on what "missing", "unreadable" and "half written" mean.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace T7Framework::Utils {

// The file's bytes as they are (no decoding).
//   - nothing at the path, a missing folder on the way, or a directory there: nullopt;
//   - a file that is there but cannot be read (no permission, an I/O error):
//     std::filesystem::filesystem_error naming the path and the cause;
//   - an empty file: an empty string.
// Non-regular files (a pipe, a device) are read to their end. `spareCapacity` reserves
// room past the end for parsers that read ahead of the last byte (simdjson's padding).
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::size_t spareCapacity = 0);

// Replaces the file's content with `bytes`, creating the parent folders, so that at any
// moment - a crash or a power cut included - the path holds the old content or the new,
// never a mix.
//
// Flush policy: the bytes go to a scratch file beside the target (same folder, so the
// rename cannot cross file systems), are flushed to the disk with fdatasync, and only then
// is the scratch file renamed over the target; afterwards the folder itself is fsynced so
// that the new name survives a power cut too. That last sync is best effort: the
// replacement is already visible, and some file systems cannot sync a folder.
//
// On failure (a full disk, the file size limit, an unwritable folder, a directory in the
// target's place) the target keeps its old content, the scratch file is removed, and
// std::filesystem::filesystem_error names the target and the cause. New files get mode
// 0666 less the umask. Concurrent writers of one path each use their own scratch file;
// the last rename wins.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace T7Framework::Utils
