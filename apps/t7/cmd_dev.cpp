// t7 dev: pack a game folder, serve it on loopback and boot it through the hot update.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <iostream>

#include "apps/shell/DevRun.h"
#include "apps/shell/RunGame.h"
#include "apps/t7/Commands.h"

namespace {

// Same shape as the other commands: options filled by the parser, shared with a callback that runs
// once parsing has succeeded.
void AddDevCommand(CLI::App& app) {
  auto opts = std::make_shared<t7demo::DevOptions>();
  auto* cmd = app.add_subcommand(
      "dev",
      "pack the game folder DIR (as t7 new made it), serve it with local CDN, resource host, login and game servers, "
      "and boot it through the hot update into DIR/.t7/persistent, then print a summary; a later run downloads only "
      "the bundles that changed");
  // ExistingDirectory is tested during parsing, so a mistyped folder ends in a usage error and
  // RunDev is not called.
  cmd->add_option("DIR", opts->dir, "the game folder")->required()->check(CLI::ExistingDirectory);
  cmd->add_flag("--window", opts->window, "show the launch in a window instead of the terminal");
  cmd->add_flag("--yes", opts->yes, "answer every dialog with its confirming button");
  cmd->add_flag("--quiet", opts->quiet, "no progress view, only the summary");
  // Without this flag the persistent folder carries over, which is what lets a later run download
  // only changed bundles.
  cmd->add_flag("--fresh", opts->fresh, "empty the persistent folder first, so that everything downloads again");
  cmd->add_option("--fps", opts->fps, "frames per second (0: as fast as possible)")->capture_default_str();
  cmd->add_option("--timeout", opts->timeoutSeconds, "give up after this many seconds (0: never)")->capture_default_str();
  cmd->add_option("--faults", opts->httpFaults, "fault rules for the local web server, as for t7 serve");
  cmd->add_flag("--debug-log", opts->debugLog, "switch on the on-screen log console and the protocol traffic view");
  cmd->add_option("--screenshot", opts->screenshot,
                  "with --window: save the window as a PNG once the first confirm dialog shows, then quit");
  cmd->footer(std::string(t7app::kExitCodesHelp) +
              "; dev also fails (1) when the game does not pack or what it installed does not match the published "
              "manifest");
  // The result's own exit code is used when RunDev returns, after the summary has been printed. An
  // exception skips the summary and ends in code 1 with its message on standard error.
  cmd->callback([opts] {
    try {
      auto result = t7demo::RunDev(*opts);
      t7demo::PrintSummary(result, std::cout);
      t7app::SetExitCode(result.exitCode);
    } catch (const std::exception& e) {
      fmt::print(stderr, "t7 dev: {}\n", e.what());
      t7app::SetExitCode(1);
    }
  });
}

// Registers the command before main starts, through the constructor's side effect.
t7app::Registrar devCommand(&AddDevCommand);

}  // namespace
