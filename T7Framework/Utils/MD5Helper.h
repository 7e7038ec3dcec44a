#pragma once
// MD5 digests as 32 lower-case hexadecimal digits: of texts, whole files and the rest of a
// stream. File and stream errors reach the caller as exceptions naming the path.
#include <cstdint>
#include <istream>
#include <span>
#include <string>
#include <string_view>

namespace T7Framework::Utils {

class MD5Helper {
 public:
  static std::string ToMD5(std::string_view text);
  static std::string FileMD5(const std::string& path);
  // From the stream's current position to its end.
  static std::string FileMD5(std::istream& stream);
  // Each byte in the numeric format `format` ("x2": two lower-case hexadecimal digits),
  // joined without separator. Throws Engine::FormatError for a bad format.
  static std::string ToHex(std::span<const std::uint8_t> bytes, std::string_view format);
};

}  // namespace T7Framework::Utils
