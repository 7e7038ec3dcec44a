#pragma once
// File-system primitives for the hot update, the manifests and the scripts: directory
// maintenance, tree moves and copies with filters, whole-file reads and writes, the
// shell's own CRC-32 variant, and access to the packaged data directory.
//
// Paths are full file-system paths. File-system errors (missing file, no permission, full
// disk) reach the caller as std::filesystem::filesystem_error naming the path; the one
// read that answers a missing file quietly is GetTxt.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Async/Task.h"

namespace T7Framework::Utils {

class FileUtility {
 public:
  // A filter returning true leaves the entry out.
  using FileFilter = std::function<bool(const std::filesystem::directory_entry& file)>;
  using DirectoryFilter = std::function<bool(const std::string& name)>;
  using FileHandler = std::function<void(const std::filesystem::directory_entry& file)>;

  // Both texts with "/" separators, every occurrence of root removed from the file name,
  // then one leading "/" dropped: ("/a/b", "/a/b/c/d.txt") -> "c/d.txt".
  static std::string GetFileRelativePath(const std::string& root, const std::string& fileFullName);

  // Creates the directory that would contain the file; nothing for an empty path.
  static void CreateDirectory(const std::string& filePath);
  // The same, without the empty-path test: an empty path is an error.
  static void MakeSureDir(const std::string& filePath);
  // Deletes every file in the directory, then every subdirectory; nothing when missing.
  // Symbolic links are removed as links, never followed.
  static void CleanDirectory(const std::string& directory);
  // CleanDirectory, then the directory itself.
  static void DeleteDirectory(const std::string& directory);

  // Moves (copies) every file of src to dest, replacing existing targets, and recurses
  // into the subdirectories; filters leave entries out. Moving leaves the emptied source
  // directories in place.
  static void MoveFolderTo(const std::string& src, const std::string& dest, const FileFilter& fileFilter = {},
                           const DirectoryFilter& directoryFilter = {});
  static void CopyFolderTo(const std::string& src, const std::string& dest, const FileFilter& fileFilter = {},
                           const DirectoryFilter& directoryFilter = {});
  // Depth first, the files of a directory before its subdirectories; nothing for an
  // empty path or a missing directory.
  static void DirectoryForeach(const std::string& path, const FileHandler& handle);

  // The whole file as UTF-8 text, converted from UTF-16 or UTF-32 when a byte-order mark
  // says so; empty when the file does not exist.
  static std::string GetTxt(const std::string& file);
  // The file read as GetTxt reads it, as UTF-8 bytes; a missing file is an error.
  static std::vector<std::uint8_t> GetByte(const std::string& file);
  // Creates the containing directory and replaces the file as WriteFileAtomically
  // (FileIO.h) does: flushed to the disk before it takes the old one's place, the old
  // content kept when the write fails.
  static void SaveByte(const std::string& file, std::span<const std::uint8_t> bytes);
  static void SaveByte(const std::string& file, std::string_view bytes);

  // Reflected CRC-32 with the constant 0x76DC4190 (not the common 0xEDB88320), initial
  // value 0xFFFFFFFF and final complement; table-driven, 16 bytes per step.
  static std::uint32_t CalculateCRC32(std::span<const std::uint8_t> bytes);
  static std::uint32_t CalculateCRC32(std::string_view bytes);
  // The same checksum one bit at a time: the definition the fast one is checked against.
  static std::uint32_t CalculateCRC32Bitwise(std::span<const std::uint8_t> bytes);

  static bool IsFileExist(const std::string& path);
  static bool IsDirectoryExist(const std::string& path);

  // Whether the packaged file at this address exists; blocks the calling thread until the
  // request delivers its first byte or finishes.
  static bool IsExistInStreamingAssets(const std::string& path);
  // The packaged file's text; empty text (and a logged error) when it cannot be read.
  static Engine::Async::Task<std::string> ReadTextFromStreamingAssets(const std::string& path);
};

}  // namespace T7Framework::Utils
