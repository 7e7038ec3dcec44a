#include "apps/t7/ScriptCommand.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

#include "apps/t7/Commands.h"
#include "T7Framework/ForScript/ScriptRunner.h"

void AddScriptCommand(CLI::App& app) {
  auto options = std::make_shared<T7Framework::ForScript::ScriptRunOptions>();
  auto platform = std::make_shared<std::string>("pc");
  auto* cmd = app.add_subcommand(
      "script", "run one Lua file with every exposed class, pumping frames until it calls Engine.Application.Quit(code)");
  cmd->add_option("FILE", options->file, "the Lua file")->required();
  cmd->add_option("--game", options->gameDir, "the game's data directory (packaged data, development script folders)");
  cmd->add_option("--persistent", options->persistentDir, "the persistent data directory (default: GAME/persistent)");
  cmd->add_option("--platform", *platform, "the platform to act as")->check(CLI::IsMember({"pc", "android", "ios"}));
  cmd->add_option("--fps", options->fps, "target frame rate (0: as fast as possible)");
  cmd->add_option("--max-frames", options->maxFrames, "stop after this many frames (0: until the script quits)");
  cmd->callback([options, platform] {
    options->platform = Engine::Application::ParsePlatform(*platform).value_or(Engine::RuntimePlatform::pc);
    t7app::SetExitCode(T7Framework::ForScript::RunScriptFile(*options, std::cerr));
  });
}
