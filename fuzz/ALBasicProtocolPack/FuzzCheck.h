#pragma once
// A property that must hold for every input: report the line and stop, so that libFuzzer
// keeps the input that broke it.
#include <cstdio>
#include <cstdlib>

namespace t7fuzz {

inline void Check(bool ok, int line) {
  if (ok) return;
  std::fprintf(stderr, "check failed at line %d\n", line);
  std::abort();
}

}  // namespace t7fuzz

#define check(x) ::t7fuzz::Check((x), __LINE__)
