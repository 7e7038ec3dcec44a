// t7: the shell's command line. Each subcommand lives in its own file and registers itself
// here; the shell's services are set up by the command that needs them.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "apps/t7/Commands.h"

int main(int argc, char** argv) {
  CLI::App app{"t7 - the game client shell: boots a game's scripts and content, keeps them current over a CDN"};
  app.require_subcommand(1);
  app.set_version_flag("--version", t7app::VersionText());

  auto* version = app.add_subcommand("version", "print the shell's version");
  version->callback([] { fmt::print("{}\n", t7app::VersionText()); });

  for (auto& reg : t7app::Registrations()) reg(app);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  return t7app::ExitCode();
}
