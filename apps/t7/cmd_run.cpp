// t7 run: boot a game from its packaged data directory.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "Engine/Core/Log.h"
#include "apps/shell/RunGame.h"
#include "apps/t7/Commands.h"

namespace {

// Every option writes into one shared RunOptions, which the callback hands to RunGame unchanged.
// Defaults come from the struct's initialisers, so changing one there changes the command as well.
void AddRunCommand(CLI::App& app) {
  auto opts = std::make_shared<t7app::RunOptions>();
  auto* cmd = app.add_subcommand("run", "boot a game: the entry, the launch with its hot update, the entry script, then frames until the scripts quit");
  cmd->add_option("--game", opts->gameDir, "the game's packaged data directory (entrance.json, internal.json, bundles)")->required();
  cmd->add_option("--persistent", opts->persistentDir, "the persistent data directory (default: a fresh temporary one, removed at the end)");
  // The field is an optional: leaving the option out keeps entrance.json's choice, while `--select
  // 0` really selects entry 0.
  cmd->add_option("--select", opts->select, "use this entry configuration instead of entrance.json's selectIndex");
  cmd->add_option("--platform", opts->platform, "pc, android or ios")->check(CLI::IsMember({"pc", "android", "ios"}));
  cmd->add_flag("--window", opts->window, "show the launch in a window instead of the terminal");
  cmd->add_flag("--audio", opts->audio, "play the sound on the sound card (default: mixed into a silent output in real time)");
  // Counts frames, where --timeout counts real seconds. Both default to 0, which means no limit.
  cmd->add_option("--frames", opts->maxFrames, "stop after this many frames (0: until the scripts quit)");
  cmd->add_option("--fps", opts->fps, "frames per second (0: as fast as possible)");
  cmd->add_flag("--yes", opts->yes, "answer every dialog with its confirming button");
  cmd->add_flag("--quiet", opts->quiet, "no progress view; of the log, only warnings and errors");
  cmd->add_option("--timeout", opts->timeoutSeconds, "give up after this many seconds (exit code 2)");
  cmd->footer(t7app::kExitCodesHelp);
  cmd->add_flag("--debug-log", opts->debugLog, "switch on the on-screen log console and the protocol traffic view");
  cmd->add_option("--screenshot", opts->screenshot,
                  "with --window: save the window as a PNG once the first confirm dialog shows, then quit");
  cmd->add_option("--sdk", opts->sdkProfile,
                  "the desktop native SDK layer's JSON profile (default on android and ios: the game's nativesdk.json)");
  cmd->add_option("--screenshot-of", opts->screenshotOf,
                  "what --screenshot waits for: \"dialog\" (the first confirm dialog), \"lobby\" (the sample's lobby) or "
                  "\"effects\" (the sample's effects dialog with its clip playing)")
      ->check(CLI::IsMember({"dialog", "lobby", "effects"}))
      ->capture_default_str();
  cmd->callback([opts] {
    try {
      // The native backtrace helps whoever debugs the shell, not whoever runs a game.
      Engine::Debug::SetConsoleStacks(opts->debugLog);
      // Raises the console threshold for the log only; the progress view is switched off
      // separately through opts->quiet.
      if (opts->quiet) Engine::Debug::SetConsoleLevel(Engine::LogType::Warning);
      auto report = t7app::RunGame(*opts);
      // Covers boots that started and went wrong too: a time-out, for example, comes back as
      // report.exitCode 2 and not as an exception.
      t7app::SetExitCode(report.exitCode);
      // The log goes to standard error; what the run came to, to standard output.
      fmt::print("exit {} after {:.1f} s: {}, {} bundles downloaded ({} bytes), {} dialogs\n", report.exitCode,
                 report.seconds, report.entryScriptStarted ? "the entry script ran" : "the entry script did not run",
                 report.downloadedBundles, report.downloadBytes, report.dialogs.size());
    } catch (const t7app::BadGameError& e) {
      // BadGameError derives from std::runtime_error, so its handler has to stand before the
      // general one; the other way round a missing entrance.json would exit with 1 where the help
      // promises 3.
      fmt::print(stderr, "t7 run: {}\n", e.what());
      t7app::SetExitCode(t7app::kExitBadGame);
    } catch (const std::exception& e) {
      fmt::print(stderr, "t7 run: {}\n", e.what());
      // Other exceptions, such as faults in the options, count as a failed launch.
      t7app::SetExitCode(1);
    }
  });
}

// Adds the command to the shared list during static initialisation.
t7app::Registrar runCommand(&AddRunCommand);

}  // namespace
