#include "T7Framework/Utils/RetryBackoff.h"

#include <algorithm>
#include <cmath>

namespace T7Framework::Utils {

RetryBackoff::RetryBackoff(double first, double cap, std::uint64_t seed)
    : first_(std::max(0.0, first)), cap_(std::max(0.0, cap)), random_(seed) {}

double RetryBackoff::Ceiling() const {
  // Past 2^60 the product only overflows; the cap has long been reached by then.
  const double grown = std::ldexp(first_, std::min(failures_, 60));
  return std::min(cap_, grown);
}

double RetryBackoff::Next() {
  const double ceiling = Ceiling();
  if (failures_ < 1000000) ++failures_;
  std::uniform_real_distribution<double> half(0.5, 1.0);
  return ceiling * half(random_);
}

}  // namespace T7Framework::Utils
