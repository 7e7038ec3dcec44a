#pragma once
// Subcommand registration for t7. A command file adds itself with a static registrar:
//   static t7app::Registrar reg([](CLI::App& app) { ... });
// and reports its exit code with SetExitCode.
#include <functional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace t7app {

using Registration = std::function<void(CLI::App&)>;
std::vector<Registration>& Registrations();

struct Registrar {
  explicit Registrar(Registration r) { Registrations().push_back(std::move(r)); }
};

std::string VersionText();
void SetExitCode(int code);
int ExitCode();

}  // namespace t7app
