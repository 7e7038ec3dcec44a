#pragma once
// Sizes and speeds the player reads are shown to two decimals. Every such text rounds here,
// so that one amount reads the same in the size prompt, the retry dialog and the speed line.
#include <cstdint>

namespace T7Framework::Utils {

// Two decimals, an exact half to the even neighbour (0.125 -> 0.12, 0.375 -> 0.38),
// whatever the floating-point rounding mode is.
double RoundHundredths(double value);

// Bytes as megabytes (1 MB = 1048576 bytes), rounded as RoundHundredths.
double MegabytesForText(std::int64_t bytes);

}  // namespace T7Framework::Utils
