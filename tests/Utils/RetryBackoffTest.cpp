// The waits between retries: they grow twofold from the first to the cap, each drawn from
// the upper half of its bound, and a success starts again from the first.
#include <gtest/gtest.h>

#include <set>

#include "T7Framework/Utils/RetryBackoff.h"

namespace {

using T7Framework::Utils::RetryBackoff;

TEST(RetryBackoff, GrowsTwofoldUpToTheCapWithJitterInTheUpperHalf) {
  struct Case {
    double first, cap;
  };
  for (const Case c : {Case{0.5, 30}, Case{1, 1}, Case{0.1, 0.75}, Case{2, 1}}) {
    for (std::uint64_t seed : {1u, 2u, 99u}) {
      RetryBackoff backoff(c.first, c.cap, seed);
      double bound = std::min(c.first, c.cap);
      for (int attempt = 0; attempt < 80; ++attempt) {
        const double wait = backoff.Next();
        EXPECT_GE(wait, bound / 2) << attempt;
        EXPECT_LE(wait, bound) << attempt;
        EXPECT_LE(wait, c.cap);
        bound = std::min(bound * 2, c.cap);
      }
      EXPECT_DOUBLE_EQ(backoff.Ceiling(), c.cap);  // reached and held, far past any overflow
      backoff.Reset();
      EXPECT_DOUBLE_EQ(backoff.Ceiling(), std::min(c.first, c.cap));
    }
  }
}

// Clients that failed together come back apart.
TEST(RetryBackoff, SeedsGiveDifferentWaits) {
  std::set<double> waits;
  for (std::uint64_t seed = 0; seed < 20; ++seed) {
    RetryBackoff backoff(1, 30, seed);
    backoff.Next();
    waits.insert(backoff.Next());
  }
  EXPECT_GT(waits.size(), 15u);
}

TEST(RetryBackoff, NothingBelowZero) {
  RetryBackoff backoff(-1, -5, 3);
  EXPECT_EQ(backoff.Next(), 0.0);
}

}  // namespace
