// T7Framework.Utils.FileUtility and T7Framework.Utils.MD5Helper as the scripts see them.
// Byte arrays are Lua strings both ways (tables of byte values are accepted too). Filters
// and handlers are Lua functions given the entry's full path; a filter returning true
// leaves the entry out. ReadTextFromStreamingAssets gives the script a task to await.
//
// Every path a script gives is checked before the service sees it (Engine/Core/
// ScriptPaths.h): reads in the data folders, changes in the persistent one. A tree walk
// checks each entry it meets as well, so a link inside a folder cannot lead it out.
#include <filesystem>
#include <string_view>

#include "Engine/Core/ScriptPaths.h"
#include "Engine/Lua/Class.h"
#include "Engine/Lua/Tasks.h"
#include "T7Framework/Utils/FileUtility.h"
#include "Engine/Net/ScriptAddress.h"
#include "T7Framework/Utils/MD5Helper.h"

namespace T7Framework::Utils {

using Engine::Lua::Bytes;

namespace {

namespace fs = std::filesystem;
using Engine::ScriptAccess;
using PathFilter = std::function<bool(std::string)>;

const std::string& Checked(std::string_view what, const std::string& path, ScriptAccess access) {
  Engine::CheckScriptPath(what, path, access);
  return path;
}

// The empty path names nothing to these calls (they do nothing with it), so it is no escape.
const std::string& CheckedUnlessEmpty(std::string_view what, const std::string& path, ScriptAccess access) {
  return path.empty() ? path : Checked(what, path, access);
}

// The file filter of a tree move or copy, which the service asks about every file before
// touching it: the file and its target are checked there, the script's filter after.
FileUtility::FileFilter ToFileFilter(std::string_view what, const std::string& src, const std::string& dest,
                                     ScriptAccess srcAccess, PathFilter f) {
  return [what, src = fs::path(src), dest = fs::path(dest), srcAccess, f = std::move(f)](const fs::directory_entry& e) {
    Engine::CheckScriptPath(what, e.path().string(), srcAccess);
    Engine::CheckScriptPath(what, (dest / e.path().lexically_relative(src)).string(), ScriptAccess::Write);
    return f ? f(e.path().string()) : false;
  };
}

FileUtility::DirectoryFilter ToDirectoryFilter(PathFilter f) {
  if (!f) return {};
  return [f = std::move(f)](const std::string& name) { return f(name); };
}

std::span<const std::uint8_t> View(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

}  // namespace

void BindFileUtility(lua_State* L) {
  using F = FileUtility;
  constexpr auto Read = ScriptAccess::Read;
  constexpr auto Write = ScriptAccess::Write;
  Engine::Lua::StaticClass(L, "T7Framework.Utils.FileUtility")
      .Static("GetFileRelativePath", &F::GetFileRelativePath,
          "(root, fileFullName) -- \"/\" separators, every occurrence of root removed, one leading \"/\" dropped: "
          "(\"/a/b\", \"/a/b/c/d.txt\") gives \"c/d.txt\"")
      .Static("CreateDirectory",
              [](const std::string& file) { F::CreateDirectory(CheckedUnlessEmpty("FileUtility.CreateDirectory", file, Write)); },
          "(filePath) -- creates the directory that would contain the file; nothing for \"\"")
      .Static("MakeSureDir", [](const std::string& file) { F::MakeSureDir(Checked("FileUtility.MakeSureDir", file, Write)); },
          "(filePath) -- the same; \"\" is an error")
      .Static("CleanDirectory",
              [](const std::string& dir) { F::CleanDirectory(Checked("FileUtility.CleanDirectory", dir, Write)); },
          "(directory) -- deletes every file and subdirectory in it (links as links); nothing when missing")
      .Static("DeleteDirectory",
              [](const std::string& dir) { F::DeleteDirectory(Checked("FileUtility.DeleteDirectory", dir, Write)); },
          "(directory) -- CleanDirectory, then the directory itself")
      .Static("MoveFolderTo",
              [](const std::string& src, const std::string& dest, PathFilter fileFilter, PathFilter directoryFilter) {
                constexpr std::string_view what = "FileUtility.MoveFolderTo";
                F::MoveFolderTo(Checked(what, src, Write), Checked(what, dest, Write),
                                ToFileFilter(what, src, dest, Write, std::move(fileFilter)),
                                ToDirectoryFilter(std::move(directoryFilter)));
              },
          "(src, dest, fileFilter, dirFilter) -- moves every file, replacing targets, recursing; a filter "
          "returning true leaves the entry out; the emptied folders stay")
      .Static("CopyFolderTo",
              [](const std::string& src, const std::string& dest, PathFilter fileFilter, PathFilter directoryFilter) {
                constexpr std::string_view what = "FileUtility.CopyFolderTo";
                F::CopyFolderTo(Checked(what, src, Read), Checked(what, dest, Write),
                                ToFileFilter(what, src, dest, Read, std::move(fileFilter)),
                                ToDirectoryFilter(std::move(directoryFilter)));
              }, "(src, dest, fileFilter, dirFilter) -- the same, copying")
      .Static("DirectoryForeach",
              [](const std::string& path, std::function<void(std::string)> handle) {
                if (!handle) throw std::invalid_argument("DirectoryForeach: no handler given");
                constexpr std::string_view what = "FileUtility.DirectoryForeach";
                F::DirectoryForeach(CheckedUnlessEmpty(what, path, Read), [&](const fs::directory_entry& e) {
                  handle(Checked(what, e.path().string(), Read));
                });
              },
          "(path, fn) -- fn(fullPath) for every file, depth first, a directory's files before its subdirectories")
      .Static("GetTxt", [](const std::string& file) { return F::GetTxt(Checked("FileUtility.GetTxt", file, Read)); },
          "(file) -- the whole file as UTF-8 (converted from UTF-16/32 after a byte-order mark); \"\" when missing")
      .Static("GetByte",
              [](const std::string& file) { return Bytes(F::GetByte(Checked("FileUtility.GetByte", file, Read))); },
          "(file) -- the same as bytes; a missing file is an error")
      .Static("SaveByte",
              [](const std::string& file, std::string_view bytes) {
                F::SaveByte(Checked("FileUtility.SaveByte", file, Write), bytes);
              },
          "(file, bytes) -- creates the folder and replaces the file atomically (the old content stays when the "
          "write fails)")
      .Static("SaveByte",
              [](const std::string& file, const Bytes& bytes) {
                F::SaveByte(Checked("FileUtility.SaveByte", file, Write), std::span(bytes));
              },
          "(file, bytes) -- creates the folder and replaces the file atomically (the old content stays when the "
          "write fails)")
      .Static("CalculateCRC32", [](std::string_view bytes) { return F::CalculateCRC32(bytes); },
          "(bytes) -- reflected CRC-32 with the constant 0x76DC4190 (not the common 0xEDB88320)")
      .Static("CalculateCRC32", [](const Bytes& bytes) { return F::CalculateCRC32(std::span(bytes)); },
          "(bytes) -- reflected CRC-32 with the constant 0x76DC4190 (not the common 0xEDB88320)")
      .Static("IsFileExist",
              [](const std::string& path) { return F::IsFileExist(Checked("FileUtility.IsFileExist", path, Read)); },
          "(path) -- whether a file is there")
      .Static("IsDirectoryExist",
              [](const std::string& path) { return F::IsDirectoryExist(Checked("FileUtility.IsDirectoryExist", path, Read)); },
          "(path) -- whether a directory is there")
      .Static("IsExistInStreamingAssets",
              [](const std::string& address) {
                Engine::Net::CheckScriptAddress("FileUtility.IsExistInStreamingAssets", address,
                                                Engine::Net::BareAddress::File);
                return F::IsExistInStreamingAssets(address);
              }, "(address) -- whether the packaged file exists; blocks until the answer")
      .Static("ReadTextFromStreamingAssets", [](const std::string& address) {
        Engine::Net::CheckScriptAddress("FileUtility.ReadTextFromStreamingAssets", address, Engine::Net::BareAddress::File);
        return F::ReadTextFromStreamingAssets(address);
      }, "(address) -- the packaged file's text; \"\" (and a logged error) when it cannot be read");

  Engine::Lua::StaticClass(L, "T7Framework.Utils.MD5Helper")
      .Static("ToMD5", [](std::string_view text) { return MD5Helper::ToMD5(text); },
          "(text) -- the MD5 digest as 32 lower-case hex digits")
      .Static("FileMD5",
              [](const std::string& path) { return MD5Helper::FileMD5(Checked("MD5Helper.FileMD5", path, Read)); },
          "(path) -- the same of a file's bytes")
      .Static("ToHex", [](std::string_view bytes, std::string_view format) { return MD5Helper::ToHex(View(bytes), format); },
          "(bytes, format) -- each byte in the format (\"x2\": lower-case hex)")
      .Static("ToHex", [](const Bytes& bytes, std::string_view format) { return MD5Helper::ToHex(bytes, format); },
          "(bytes, format) -- each byte in the format (\"x2\": lower-case hex)");
}

namespace {
const Engine::Lua::AutoBind g_bind("FileUtility", &BindFileUtility);
}  // namespace

}  // namespace T7Framework::Utils
