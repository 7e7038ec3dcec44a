#include "T7Framework/Utils/SizeText.h"

#include <cmath>

namespace T7Framework::Utils {

double RoundHundredths(double value) {
  if (!std::isfinite(value)) return value;
  const double scaled = value * 100.0;
  double whole = std::floor(scaled);
  const double rest = scaled - whole;
  if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  return whole / 100.0;
}

double MegabytesForText(std::int64_t bytes) {
  return RoundHundredths(static_cast<double>(bytes) / 1048576.0);
}

}  // namespace T7Framework::Utils
