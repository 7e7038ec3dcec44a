/*
 * Builds the `script` subcommand, which runs one Lua file and passes its result on as the
 * process's exit code. The options are filled while the command line is parsed, then the callback
 * prepares the directories, installs the native SDK layer where it is wanted, runs the script and
 * undoes both. Directories the user named are left alone; the ones made here are listed in
 * `scratch` and removed after the run.
 */
#include "apps/t7/ScriptCommand.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <vector>
#include <memory>

#include "apps/t7/Commands.h"
#include "T7Framework/Config/SDKTool.h"
#include "T7Framework/ForScript/ScriptRunner.h"
#include "T7Framework/launch/ShellWiring.h"
#include "apps/shell/RunGame.h"
#include "tools/nativesdk/NativeSdk.h"

void AddScriptCommand(CLI::App& app) {
  // Held by shared pointers because the parser writes into them and the callback reads them after
  // this function has returned; plain locals would be gone by then.
  auto options = std::make_shared<T7Framework::ForScript::ScriptRunOptions>();
  auto platform = std::make_shared<std::string>("pc");
  auto* cmd = app.add_subcommand(
      "script", "run one Lua file with every exposed class, pumping frames until it calls Engine.Application.Quit(code)");
  cmd->add_option("FILE", options->file, "the Lua file")->required();
  cmd->add_option("--game", options->gameDir,
                  "the game's data directory (packaged data, development script folders; default: a fresh temporary one)");
  cmd->add_option("--persistent", options->persistentDir,
                  "the persistent data directory (default: a fresh temporary one, removed afterwards)");
  cmd->add_option("--platform", *platform, "the platform to act as")->check(CLI::IsMember({"pc", "android", "ios"}));
  cmd->add_option("--fps", options->fps, "target frame rate (0: as fast as possible)");
  cmd->add_flag("--trusted", options->trusted,
               "give the script the whole Lua standard library (files, processes, environment, debug) instead of the "
               "sandbox that downloaded game scripts get; only for files you trust");
  cmd->add_option("--max-frames", options->maxFrames, "give up after this many frames: a script that has not quit by then fails with exit code 1 (0: no limit)");
  cmd->footer("exit codes: the code the script passed to Engine.Application.Quit; 1 when the script raised an "
              "uncaught error, could not be read, or did not quit within --max-frames");
  // Naming a profile also installs the layer on pc; an empty string leaves it to the phone
  // platforms.
  auto sdk = std::make_shared<std::string>();
  cmd->add_option("--sdk", *sdk,
                  "the desktop native SDK layer's JSON profile (default on android and ios: the game's nativesdk.json)");
  cmd->callback([options, platform, sdk] {
    options->platform = Engine::Application::ParsePlatform(*platform).value_or(Engine::RuntimePlatform::pc);
    // A directory that was not named is made fresh for this run and removed after it, so
    // a script never writes into wherever it was started from.
    std::vector<std::filesystem::path> scratch;
    // Fills in only an empty path. A directory given on the command line returns early and never
    // enters `scratch`, so the clean-up cannot delete it.
    auto fresh = [&scratch](std::string& dir, const char* what) {
      if (!dir.empty()) return;
      std::string tmpl = (std::filesystem::temp_directory_path() / (std::string("t7-") + what + "-XXXXXX")).string();
      // mkdtemp replaces the six X's in place, so afterwards `tmpl` is the path of the directory
      // it made, such as t7-game-a1B2c3.
      if (!mkdtemp(tmpl.data())) throw std::runtime_error(std::string("cannot create a temporary ") + what + " directory");
      dir = tmpl;
      scratch.emplace_back(tmpl);
    };
    fresh(options->gameDir, "game");
    fresh(options->persistentDir, "persistent");
    // A phone platform gets the desktop native SDK layer, as `t7 run` does, and step traces
    // go out through the SDK bridge.
    if (options->platform != Engine::RuntimePlatform::pc || !sdk->empty()) {
      try {
        // A bad profile stops the command before the script starts: the error is printed, the
        // scratch directories are removed and the exit code becomes 1.
        Tools::NativeSdk::NativeSdk::Install(t7app::NativeProfile(*sdk, options->gameDir));
      } catch (const std::exception& e) {
        std::cerr << "t7 script: " << e.what() << "\n";
        std::error_code ec;
        for (auto& d : scratch) std::filesystem::remove_all(d, ec);
        t7app::SetExitCode(1);
        return;
      }
    }
    // Set before the run, so that steps traced from the script's first line onward reach the
    // bridge.
    T7Framework::SDKTool::sender = &T7Framework::SendStepTrace;
    int code = T7Framework::ForScript::RunScriptFile(*options, std::cerr);
    Tools::NativeSdk::NativeSdk::Uninstall();
    std::error_code ec;
    // The overload with an error code does not throw, so a directory that cannot be removed leaves
    // the script's exit code as it was.
    for (auto& d : scratch) std::filesystem::remove_all(d, ec);
    t7app::SetExitCode(code);
  });
}
