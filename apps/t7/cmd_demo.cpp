// t7 demo: the sample game booted against local servers, with a real hot update.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <iostream>

#include "apps/shell/DemoRun.h"
#include "apps/shell/RunGame.h"
#include "apps/t7/Commands.h"

namespace {

// The options are shared with the callback, which runs inside main's parse call, long after this
// function has returned. Each option writes straight into its field, so a field the user does not
// mention keeps the default from DemoOptions.
void AddDemoCommand(CLI::App& app) {
  auto opts = std::make_shared<t7demo::DemoOptions>();
  auto* cmd = app.add_subcommand(
      "demo",
      "boot the sample game against local servers that publish a newer version of it: the launch, the hot update, "
      "the entry script, then a summary");
  cmd->add_option("--persistent", opts->persistent,
                  "the persistent data directory (default: persistent/ in the work folder); emptied first unless --keep");
  cmd->add_flag("--keep", opts->keep, "keep what the persistent directory holds (a second run then downloads nothing)");
  cmd->add_flag("--window", opts->window, "show the launch in a window instead of the terminal");
  cmd->add_flag("--audio", opts->audio, "play the sound on the sound card (default: mixed into a silent output in real time)");
  cmd->add_flag("--yes", opts->yes, "answer every dialog with its confirming button");
  cmd->add_flag("--quiet", opts->quiet, "no progress view, only the summary");
  // capture_default_str copies the field's current value into the help text, so the default shown
  // there follows DemoOptions.
  cmd->add_option("--fps", opts->fps, "frames per second (0: as fast as possible)")->capture_default_str();
  cmd->add_option("--timeout", opts->timeoutSeconds, "give up after this many seconds (0: never)")->capture_default_str();
  cmd->add_option("--faults", opts->httpFaults,
                  "fault rules for the local web server, as for t7 serve (try \"/res*/lua/*:status=503\": the retry dialog)");
  cmd->add_flag("--debug-log", opts->debugLog, "switch on the on-screen log console and the protocol traffic view");
  cmd->add_option("--screenshot", opts->screenshot,
                  "with --window: save the window as a PNG once the first confirm dialog shows, then quit");
  // IsMember refuses other values while parsing, so the callback does not run with a platform
  // outside these three.
  cmd->add_option("--platform", opts->platform, "pc, or android or ios for the phone release path with its SDK steps")
      ->check(CLI::IsMember({"pc", "android", "ios"}))
      ->capture_default_str();
  // Parsed on its own, whether or not --screenshot is given; the accepted values are checked here
  // and the choice is handed on as text.
  cmd->add_option("--screenshot-of", opts->screenshotOf,
                  "what --screenshot waits for: \"dialog\" (the first confirm dialog), \"lobby\" (the sample's lobby) or "
                  "\"effects\" (the sample's effects dialog with its clip playing)")
      ->check(CLI::IsMember({"dialog", "lobby", "effects"}))
      ->capture_default_str();
  cmd->add_option("--sample", opts->sample, "the sample game's sources (default: samples/demo of the source tree)");
  cmd->add_option("--work", opts->work, "where the packed sample is kept (default: demo/ in the build tree)");
  cmd->footer(std::string(t7app::kExitCodesHelp) +
              "; the demo also fails (1) when what it installed does not match the published manifest");
  // A run that returns a result prints its summary even when its exit code is not 0, since the
  // failure travels in the result. A run that throws has no result: it prints one line to standard
  // error and exits with 1.
  cmd->callback([opts] {
    try {
      auto result = t7demo::RunDemo(*opts);
      t7demo::PrintSummary(result, std::cout);
      t7app::SetExitCode(result.exitCode);
    } catch (const std::exception& e) {
      fmt::print(stderr, "t7 demo: {}\n", e.what());
      t7app::SetExitCode(1);
    }
  });
}

// Constructed during static initialisation, which puts AddDemoCommand on the list before main
// walks it. Nothing refers to the object by name; its constructor is its whole use.
t7app::Registrar demoCommand(&AddDemoCommand);

}  // namespace
