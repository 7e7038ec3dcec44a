#include "T7Framework/ForScript/ScriptRunner.h"

#include <filesystem>
#include <optional>

#include "Engine/Async/Scheduler.h"
#include "Engine/Core/FrameLoop.h"
#include "Engine/Lua/Tasks.h"
#include "T7Framework/ForScript/LuaManager.h"
#include "T7Framework/Utils/FileIO.h"

namespace T7Framework::ForScript {

int RunScriptFile(const ScriptRunOptions& options, std::ostream& err) {
  namespace fs = std::filesystem;
  std::optional<std::string> text;
  try {
    text = Utils::ReadWholeFile(options.file);
  } catch (const fs::filesystem_error&) {
  }
  if (!text) {
    err << "cannot read script file '" << options.file << "'\n";
    return 1;
  }

  std::string persistent =
      options.persistentDir.empty() ? (fs::path(options.gameDir) / "persistent").string() : options.persistentDir;
  Engine::Application::setPlatform(options.platform);
  Engine::Application::SetDirectories(persistent, options.gameDir, options.gameDir);

  bool failed = false;
  auto report = [&](const Engine::Lua::ScriptError& e) {
    err << e.Describe() << "\n";
    failed = true;
    Engine::Application::Quit(1);
  };

  auto& manager = LuaManager::Instance();
  try {
    if (options.trusted)
      manager.InitTrusted();
    else
      manager.Init();
    auto env = manager.Env;
    env->SetErrorHandler(report);
    lua_State* L = env->L();
    {
      Engine::Lua::StackGuard guard(L);
      env->Load(*text, options.file);
      Engine::Lua::StartCoroutine(L, 0);  // runs up to its first wait
    }
    int code = Engine::FrameLoop::Main().Run(options.fps, options.maxFrames);
    // A script that never quits has not finished: running out of frames is its failure,
    // or a hung script would pass wherever it is run with a limit.
    const bool quit = Engine::Application::quitRequested();
    if (!quit && !failed) {
      err << "the script did not quit within " << options.maxFrames
          << " frames (--max-frames); end it with Engine.Application.Quit(code)\n";
      failed = true;
    }
    // Waits still pending at quit are unwound so that their frames are freed; what the
    // cancelled coroutines report then is not the script's failure.
    for (auto& e : {env, manager.Env})
      if (e) e->SetErrorHandler([](const Engine::Lua::ScriptError&) {});
    Engine::Async::Scheduler::CancelAll();
    return failed ? 1 : code;
  } catch (const Engine::Lua::ScriptError& e) {
    err << e.Describe() << "\n";
  } catch (const std::exception& e) {
    err << e.what() << "\n";
  }
  return 1;
}

}  // namespace T7Framework::ForScript
