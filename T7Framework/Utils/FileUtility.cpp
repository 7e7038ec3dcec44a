#include "T7Framework/Utils/FileUtility.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>

#include "T7Framework/Utils/FileIO.h"
#include "T7Framework/Utils/StringUtility.h"

namespace fs = std::filesystem;

namespace T7Framework::Utils {
namespace {

constexpr std::uint32_t kCrcConstant = 0x76DC4190;

using CrcTables = std::array<std::array<std::uint32_t, 256>, 16>;

// tables[0][b] is the bitwise rule run over one byte; tables[k] advances a byte k more
// places, so sixteen lookups retire sixteen bytes at once.
constexpr CrcTables MakeCrcTables() {
  CrcTables t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ kCrcConstant : c >> 1;
    t[0][i] = c;
  }
  for (std::size_t k = 1; k < t.size(); ++k)
    for (std::uint32_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  return t;
}

constexpr CrcTables kCrc = MakeCrcTables();

inline std::uint32_t Load32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
  return v;
}

[[noreturn]] void Fail(const char* what, const fs::path& path, int err) {
  throw fs::filesystem_error(what, path, std::error_code(err, std::generic_category()));
}

bool IsRealDirectory(const fs::directory_entry& e) {
  std::error_code ec;
  return e.is_directory(ec) && !e.is_symlink(ec);
}

struct Listing {
  std::vector<fs::directory_entry> files;
  std::vector<fs::directory_entry> directories;
};

// Taken in full before anything is changed, so that writing into (or below) the walked
// directory does not feed the walk.
Listing List(const fs::path& dir) {
  Listing l;
  for (const auto& e : fs::directory_iterator(dir)) (IsRealDirectory(e) ? l.directories : l.files).push_back(e);
  auto byName = [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); };
  std::sort(l.files.begin(), l.files.end(), byName);
  std::sort(l.directories.begin(), l.directories.end(), byName);
  return l;
}

void MoveFile(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (!ec) return;
  if (ec.value() != EXDEV) throw fs::filesystem_error("FileUtility: cannot move", from, to, ec);
  // Another file system: copy, then drop the original.
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  fs::remove(from);
}

// `top` is the target of the whole operation: when it lies inside the source tree, the
// walk must not descend into what it is itself writing.
void Transfer(const fs::path& src, const fs::path& dest, const FileUtility::FileFilter& fileFilter,
              const FileUtility::DirectoryFilter& directoryFilter, bool move, const fs::path& top) {
  Listing l = List(src);
  fs::create_directories(dest);
  for (const auto& f : l.files) {
    if (fileFilter && fileFilter(f)) continue;
    fs::path target = dest / f.path().filename();
    std::error_code ec;
    if (fs::exists(fs::symlink_status(target, ec))) fs::remove(target);
    if (move)
      MoveFile(f.path(), target);
    else
      fs::copy_file(f.path(), target);
  }
  for (const auto& d : l.directories) {
    std::string name = d.path().filename().string();
    if (directoryFilter && directoryFilter(name)) continue;
    std::error_code ec;
    if (fs::equivalent(d.path(), top, ec)) continue;
    Transfer(d.path(), dest / name, fileFilter, directoryFilter, move, top);
  }
}

void PrepareTransfer(const std::string& src, const std::string& dest) {
  std::error_code ec;
  if (!fs::is_directory(src, ec)) Fail("FileUtility: no such directory", src, ENOENT);
  fs::create_directories(dest);
  if (fs::equivalent(src, dest, ec))
    throw fs::filesystem_error("FileUtility: source and target are the same directory", src, dest,
                               std::make_error_code(std::errc::invalid_argument));
}

std::string FromUtf16(std::string_view bytes, bool bigEndian) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    units.push_back(static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a));
  }
  std::string out = StringUtility::Utf16ToUtf8(units);
  if (bytes.size() % 2) StringUtility::AppendUtf8(out, 0xFFFD);  // a cut-off last unit
  return out;
}

std::string FromUtf32(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      auto byte = static_cast<unsigned char>(bytes[i + (bigEndian ? k : 3 - k)]);
      v = (v << 8) | byte;
    }
    StringUtility::AppendUtf8(out, static_cast<char32_t>(v));  // out of range -> U+FFFD
  }
  if (bytes.size() % 4) StringUtility::AppendUtf8(out, 0xFFFD);
  return out;
}

std::string DecodeText(std::string_view b) {
  auto starts = [&](std::string_view bom) { return b.substr(0, bom.size()) == bom; };
  using namespace std::string_view_literals;
  if (starts("\xEF\xBB\xBF"sv)) return StringUtility::SanitizeUtf8(b.substr(3));
  if (starts("\xFF\xFE\x00\x00"sv)) return FromUtf32(b.substr(4), false);
  if (starts("\x00\x00\xFE\xFF"sv)) return FromUtf32(b.substr(4), true);
  if (starts("\xFF\xFE"sv)) return FromUtf16(b.substr(2), false);
  if (starts("\xFE\xFF"sv)) return FromUtf16(b.substr(2), true);
  return StringUtility::SanitizeUtf8(b);
}

}  // namespace

std::string FileUtility::GetFileRelativePath(const std::string& root, const std::string& fileFullName) {
  std::string r = root, f = fileFullName;
  if constexpr (fs::path::preferred_separator != '/') {
    std::replace(r.begin(), r.end(), static_cast<char>(fs::path::preferred_separator), '/');
    std::replace(f.begin(), f.end(), static_cast<char>(fs::path::preferred_separator), '/');
  }
  if (!r.empty()) {
    std::string out;
    std::size_t pos = 0;
    for (std::size_t hit; (hit = f.find(r, pos)) != std::string::npos; pos = hit + r.size()) out.append(f, pos, hit - pos);
    out.append(f, pos);
    f = std::move(out);
  }
  if (!f.empty() && f[0] == '/') f.erase(0, 1);
  return f;
}

void FileUtility::CreateDirectory(const std::string& filePath) {
  if (filePath.empty()) return;
  MakeSureDir(filePath);
}

void FileUtility::MakeSureDir(const std::string& filePath) {
  if (filePath.empty())
    throw fs::filesystem_error("FileUtility.MakeSureDir: empty path", filePath,
                               std::make_error_code(std::errc::invalid_argument));
  fs::path dir = fs::path(filePath).parent_path();
  if (dir.empty()) return;  // a bare file name lives in the current directory
  fs::create_directories(dir);
}

void FileUtility::CleanDirectory(const std::string& directory) {
  std::error_code ec;
  if (!fs::is_directory(directory, ec)) return;
  Listing l = List(directory);
  for (const auto& f : l.files) fs::remove(f.path());
  for (const auto& d : l.directories) DeleteDirectory(d.path().string());
}

void FileUtility::DeleteDirectory(const std::string& directory) {
  std::error_code ec;
  auto st = fs::symlink_status(directory, ec);
  if (!fs::exists(st)) return;
  if (!fs::is_symlink(st)) CleanDirectory(directory);
  fs::remove(directory);
}

void FileUtility::MoveFolderTo(const std::string& src, const std::string& dest, const FileFilter& fileFilter,
                               const DirectoryFilter& directoryFilter) {
  PrepareTransfer(src, dest);
  Transfer(src, dest, fileFilter, directoryFilter, true, dest);
}

void FileUtility::CopyFolderTo(const std::string& src, const std::string& dest, const FileFilter& fileFilter,
                               const DirectoryFilter& directoryFilter) {
  PrepareTransfer(src, dest);
  Transfer(src, dest, fileFilter, directoryFilter, false, dest);
}

void FileUtility::DirectoryForeach(const std::string& path, const FileHandler& handle) {
  std::error_code ec;
  if (path.empty() || !fs::is_directory(path, ec)) return;
  Listing l = List(path);
  for (const auto& f : l.files) handle(f);
  for (const auto& d : l.directories) DirectoryForeach(d.path().string(), handle);
}

std::string FileUtility::GetTxt(const std::string& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return {};
  auto bytes = ReadWholeFile(file);
  return bytes ? DecodeText(*bytes) : std::string();
}

std::vector<std::uint8_t> FileUtility::GetByte(const std::string& file) {
  std::error_code ec;
  auto bytes = fs::is_regular_file(file, ec) ? ReadWholeFile(file) : std::nullopt;
  if (!bytes) Fail("FileUtility.GetByte: no such file", file, ENOENT);
  std::string text = DecodeText(*bytes);
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

void FileUtility::SaveByte(const std::string& file, std::span<const std::uint8_t> bytes) {
  SaveByte(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void FileUtility::SaveByte(const std::string& file, std::string_view bytes) { WriteFileAtomically(file, bytes); }

std::uint32_t FileUtility::CalculateCRC32(std::span<const std::uint8_t> bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;  // an empty input comes out as 0
  const std::uint8_t* p = bytes.data();
  std::size_t n = bytes.size();
  while (n >= 16) {
    std::uint32_t a = Load32(p) ^ crc, b = Load32(p + 4), c = Load32(p + 8), d = Load32(p + 12);
    crc = kCrc[15][a & 0xFF] ^ kCrc[14][(a >> 8) & 0xFF] ^ kCrc[13][(a >> 16) & 0xFF] ^ kCrc[12][a >> 24] ^
          kCrc[11][b & 0xFF] ^ kCrc[10][(b >> 8) & 0xFF] ^ kCrc[9][(b >> 16) & 0xFF] ^ kCrc[8][b >> 24] ^
          kCrc[7][c & 0xFF] ^ kCrc[6][(c >> 8) & 0xFF] ^ kCrc[5][(c >> 16) & 0xFF] ^ kCrc[4][c >> 24] ^
          kCrc[3][d & 0xFF] ^ kCrc[2][(d >> 8) & 0xFF] ^ kCrc[1][(d >> 16) & 0xFF] ^ kCrc[0][d >> 24];
    p += 16;
    n -= 16;
  }
  while (n--) crc = (crc >> 8) ^ kCrc[0][(crc ^ *p++) & 0xFF];
  return ~crc;
}

std::uint32_t FileUtility::CalculateCRC32(std::string_view bytes) {
  return CalculateCRC32(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::uint32_t FileUtility::CalculateCRC32Bitwise(std::span<const std::uint8_t> bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::uint8_t byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) {
      if (crc & 1)
        crc = (crc >> 1) ^ kCrcConstant;
      else
        crc >>= 1;
    }
  }
  return ~crc;
}

bool FileUtility::IsFileExist(const std::string& path) {
  std::error_code ec;
  auto st = fs::status(path, ec);
  return fs::exists(st) && !fs::is_directory(st);
}

bool FileUtility::IsDirectoryExist(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

}  // namespace T7Framework::Utils
