#pragma once
// How long a retry loop waits before its next attempt: bounded exponential with jitter.
//
// The n-th wait (from 0) is drawn evenly from [d/2, d] with d = min(cap, first × 2^n):
// a loop that fails at once every time (a refused manifest answered by an automatic
// confirmation) settles at one attempt per cap, and many clients that failed together do
// not come back in step. Success resets it. The waits are frame waits (Engine::Async::
// DelayRealtime, or a routine counting real time), never a sleep.
#include <cstdint>
#include <random>

namespace T7Framework::Utils {

class RetryBackoff {
 public:
  // Defaults for the launch's retry loops, in seconds of real time; tests shorten them.
  static inline double defaultFirst = 0.5;
  static inline double defaultCap = 30.0;

  RetryBackoff() : RetryBackoff(defaultFirst, defaultCap) {}
  RetryBackoff(double first, double cap, std::uint64_t seed = std::random_device{}());

  // The wait before the next attempt; each call counts one more failure.
  double Next();
  // The upper bound of the wait Next would give now (without the jitter).
  double Ceiling() const;
  void Reset() { failures_ = 0; }
  int Failures() const { return failures_; }

 private:
  double first_;
  double cap_;
  int failures_ = 0;
  std::mt19937_64 random_;
};

}  // namespace T7Framework::Utils
