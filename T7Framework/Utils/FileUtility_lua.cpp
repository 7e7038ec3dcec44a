// T7Framework.Utils.FileUtility and T7Framework.Utils.MD5Helper as the scripts see them.
// Byte arrays are Lua strings both ways (tables of byte values are accepted too). Filters
// and handlers are Lua functions given the entry's full path; a filter returning true
// leaves the entry out. ReadTextFromStreamingAssets gives the script a task to await.
#include <string_view>

#include "Engine/Lua/Class.h"
#include "Engine/Lua/Tasks.h"
#include "T7Framework/Utils/FileUtility.h"
#include "T7Framework/Utils/MD5Helper.h"

namespace T7Framework::Utils {

using Engine::Lua::Bytes;

namespace {

using PathFilter = std::function<bool(std::string)>;

FileUtility::FileFilter ToFileFilter(PathFilter f) {
  if (!f) return {};
  return [f = std::move(f)](const std::filesystem::directory_entry& e) { return f(e.path().string()); };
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
  Engine::Lua::StaticClass(L, "T7Framework.Utils.FileUtility")
      .Static("GetFileRelativePath", &F::GetFileRelativePath)
      .Static("CreateDirectory", &F::CreateDirectory)
      .Static("MakeSureDir", &F::MakeSureDir)
      .Static("CleanDirectory", &F::CleanDirectory)
      .Static("DeleteDirectory", &F::DeleteDirectory)
      .Static("MoveFolderTo",
              [](const std::string& src, const std::string& dest, PathFilter fileFilter, PathFilter directoryFilter) {
                F::MoveFolderTo(src, dest, ToFileFilter(std::move(fileFilter)),
                                ToDirectoryFilter(std::move(directoryFilter)));
              })
      .Static("CopyFolderTo",
              [](const std::string& src, const std::string& dest, PathFilter fileFilter, PathFilter directoryFilter) {
                F::CopyFolderTo(src, dest, ToFileFilter(std::move(fileFilter)),
                                ToDirectoryFilter(std::move(directoryFilter)));
              })
      .Static("DirectoryForeach",
              [](const std::string& path, std::function<void(std::string)> handle) {
                if (!handle) throw std::invalid_argument("DirectoryForeach: no handler given");
                F::DirectoryForeach(path, [&](const std::filesystem::directory_entry& e) { handle(e.path().string()); });
              })
      .Static("GetTxt", &F::GetTxt)
      .Static("GetByte", [](const std::string& file) { return Bytes(F::GetByte(file)); })
      .Static("SaveByte", [](const std::string& file, std::string_view bytes) { F::SaveByte(file, bytes); })
      .Static("SaveByte", [](const std::string& file, const Bytes& bytes) { F::SaveByte(file, std::span(bytes)); })
      .Static("CalculateCRC32", [](std::string_view bytes) { return F::CalculateCRC32(bytes); })
      .Static("CalculateCRC32", [](const Bytes& bytes) { return F::CalculateCRC32(std::span(bytes)); })
      .Static("IsFileExist", &F::IsFileExist)
      .Static("IsDirectoryExist", &F::IsDirectoryExist)
      .Static("IsExistInStreamingAssets", &F::IsExistInStreamingAssets)
      .Static("ReadTextFromStreamingAssets", &F::ReadTextFromStreamingAssets);

  Engine::Lua::StaticClass(L, "T7Framework.Utils.MD5Helper")
      .Static("ToMD5", [](std::string_view text) { return MD5Helper::ToMD5(text); })
      .Static("FileMD5", [](const std::string& path) { return MD5Helper::FileMD5(path); })
      .Static("ToHex", [](std::string_view bytes, std::string_view format) { return MD5Helper::ToHex(View(bytes), format); })
      .Static("ToHex", [](const Bytes& bytes, std::string_view format) { return MD5Helper::ToHex(bytes, format); });
}

namespace {
const Engine::Lua::AutoBind g_bind("FileUtility", &BindFileUtility);
}  // namespace

}  // namespace T7Framework::Utils
