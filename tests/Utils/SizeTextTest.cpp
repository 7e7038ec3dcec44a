#include <gtest/gtest.h>

#include <cfenv>

#include "T7Framework/Utils/SizeText.h"

using T7Framework::Utils::MegabytesForText;
using T7Framework::Utils::RoundHundredths;

namespace {

constexpr std::int64_t kMB = 1048576;

// Exact halves of a hundredth are the odd eighths of a megabyte; those are the sizes where
// rounding half away from zero and half to even disagree.
TEST(SizeText, HalvesGoToTheEvenHundredth) {
  struct Case {
    std::int64_t bytes;
    double megabytes;
  };
  for (const Case& c : {Case{kMB / 8, 0.12}, Case{3 * kMB / 8, 0.38}, Case{5 * kMB / 8, 0.62},
                        Case{7 * kMB / 8, 0.88}, Case{9 * kMB / 8, 1.12}, Case{kMB * 1000 + kMB / 8, 1000.12},
                        Case{kMB / 8 + 1, 0.13}, Case{kMB / 8 - 1, 0.12}, Case{0, 0.0}, Case{kMB * 3 / 2, 1.5},
                        // A byte short of a half, at a size a float would round up to the half.
                        Case{kMB * 100000 + 5 * kMB / 8 - 1, 100000.62}})
    EXPECT_DOUBLE_EQ(MegabytesForText(c.bytes), c.megabytes) << c.bytes;

  EXPECT_DOUBLE_EQ(RoundHundredths(2.5 / 100), 0.02);
  EXPECT_DOUBLE_EQ(RoundHundredths(3.5 / 100), 0.04);
  EXPECT_DOUBLE_EQ(RoundHundredths(-0.125), -0.12);
  EXPECT_DOUBLE_EQ(RoundHundredths(1.2345), 1.23);
}

TEST(SizeText, RoundingModeDoesNotChangeTheText) {
  const int saved = std::fegetround();
  for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    ASSERT_EQ(std::fesetround(mode), 0);
    EXPECT_DOUBLE_EQ(MegabytesForText(kMB / 8), 0.12) << mode;
    EXPECT_DOUBLE_EQ(MegabytesForText(3 * kMB / 8), 0.38) << mode;
  }
  std::fesetround(saved);
}

}  // namespace
