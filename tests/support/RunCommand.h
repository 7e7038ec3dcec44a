#pragma once
// Runs a shell command line with no standard input, its standard error folded into its
// output, and gives back both with the exit code (-1 when it did not exit normally).
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace t7test {

struct CommandOutcome {
  int code = -1;
  std::string output;
};

inline CommandOutcome RunCommand(const std::string& command) {
  CommandOutcome run;
  FILE* pipe = ::popen((command + " 2>&1 </dev/null").c_str(), "r");
  if (!pipe) return run;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) run.output.append(buf, n);
  const int status = ::pclose(pipe);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace t7test
