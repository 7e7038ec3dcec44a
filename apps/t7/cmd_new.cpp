// t7 new: a game folder of one's own, ready for t7 dev.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "apps/shell/DemoContent.h"
#include "apps/shell/NewGame.h"
#include "apps/t7/Commands.h"

namespace {

// The folder name lives in a shared string, because the callback reads it after this function has
// returned.
void AddNewCommand(CLI::App& app) {
  auto dir = std::make_shared<std::string>();
  auto* cmd = app.add_subcommand(
      "new", "write a small game of your own into DIR: an entry script, entrance.json, the launch window's files, "
             "texts in two languages and the CDN documents; then boot it with t7 dev DIR");
  // Only presence is checked here; whether the folder is missing or empty is left to NewGame,
  // whose exception becomes exit code 1.
  cmd->add_option("DIR", *dir, "the game folder; must be missing or empty")->required();
  cmd->footer("exit codes: 0 written, 1 DIR is not empty or cannot be written");
  // Success sets no exit code, since the shared one starts at 0.
  cmd->callback([dir] {
    try {
      auto files = t7demo::NewGame(*dir);
      fmt::print("t7 new: wrote {} files into {}; next: t7 dev {}\n", files.size(), *dir, *dir);
    } catch (const std::exception& e) {
      fmt::print(stderr, "t7 new: {}\n", e.what());
      t7app::SetExitCode(1);
    }
  });
}

// Puts the command on the list that main walks before parsing.
t7app::Registrar newCommand(&AddNewCommand);

}  // namespace
