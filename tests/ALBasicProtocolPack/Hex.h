/*
 * Turns hex text into bytes and back, so ToHex output can be passed to FromHex again unchanged.
 */
#pragma once
// Hex text <-> bytes for readable expectations ("00 03 61").
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace t7test {

inline std::vector<std::uint8_t> FromHex(const std::string& hex) {
  std::vector<std::uint8_t> out;
  unsigned v = 0;
  int digits = 0;
  for (char c : hex) {
    int d = (c >= '0' && c <= '9')   ? c - '0'
            : (c >= 'A' && c <= 'F') ? c - 'A' + 10
            : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                     : -1;
    // Skipping leaves a half-read pair in place: "0 0 03" gives 00 03. A single digit left at the
    // end is dropped.
    if (d < 0) continue;
    v = v * 16 + static_cast<unsigned>(d);
    if (++digits == 2) {
      out.push_back(static_cast<std::uint8_t>(v));
      v = 0;
      digits = 0;
    }
  }
  return out;
}

inline std::string ToHex(std::span<const std::uint8_t> bytes) {
  std::string out;
  // Room for a space, two digits and the terminating zero.
  char tmp[4];
  for (std::uint8_t b : bytes) {
    std::snprintf(tmp, sizeof tmp, out.empty() ? "%02X" : " %02X", b);
    out += tmp;
  }
  return out;
}

}  // namespace t7test
