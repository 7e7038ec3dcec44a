// t7 run: boot a game from its packaged data directory.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "apps/shell/RunGame.h"
#include "apps/t7/Commands.h"

namespace {

void AddRunCommand(CLI::App& app) {
  auto opts = std::make_shared<t7app::RunOptions>();
  auto* cmd = app.add_subcommand("run", "boot a game: the entry, the launch with its hot update, the entry script, then frames until the scripts quit");
  cmd->add_option("--game", opts->gameDir, "the game's packaged data directory (entrance.json, internal.json, bundles)")->required();
  cmd->add_option("--persistent", opts->persistentDir, "the persistent data directory (default: a fresh temporary one, removed at the end)");
  cmd->add_option("--select", opts->select, "use this entry configuration instead of entrance.json's selectIndex");
  cmd->add_option("--platform", opts->platform, "pc, android or ios")->check(CLI::IsMember({"pc", "android", "ios"}));
  cmd->add_flag("--window", opts->window, "show the launch in a window instead of the terminal");
  cmd->add_flag("--audio", opts->audio, "play the sound on the sound card (default: mixed into a silent output in real time)");
  cmd->add_option("--frames", opts->maxFrames, "stop after this many frames (0: until the scripts quit)");
  cmd->add_option("--fps", opts->fps, "frames per second (0: as fast as possible)");
  cmd->add_flag("--yes", opts->yes, "answer every dialog with its confirming button");
  cmd->add_flag("--quiet", opts->quiet, "no progress view");
  cmd->add_option("--timeout", opts->timeoutSeconds, "give up after this many seconds (exit code 2)");
  cmd->add_flag("--debug-log", opts->debugLog, "switch on the on-screen log console and the protocol traffic view");
  cmd->add_option("--screenshot", opts->screenshot,
                  "with --window: save the window as a PNG once the first confirm dialog shows, then quit");
  cmd->callback([opts] {
    try {
      auto report = t7app::RunGame(*opts);
      t7app::SetExitCode(report.exitCode);
    } catch (const std::exception& e) {
      fmt::print(stderr, "t7 run: {}\n", e.what());
      t7app::SetExitCode(1);
    }
  });
}

t7app::Registrar runCommand(&AddRunCommand);

}  // namespace
