// The engine stand-in as the scripts see it: Engine.Application, Engine.Time, Engine.Debug.
#include "Engine/Core/Application.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Time.h"
#include "Engine/Lua/Class.h"
#include "Engine/Lua/Env.h"

namespace Engine::Lua {

// Registers the script-side tables for platform, clock and log, with a help text beside each
// entry. Env's constructor runs it when bindings are enabled, after the object layer and any
// standard libraries are set up and before BindTasks and the linked-in binders. The entries hold
// no state and capture no environment: scripts call through them into Application, Time and Debug.
// The call sits under a StackGuard there, so additions here should leave the Lua stack as they
// found it.
void BindEngine(lua_State* L) {
  SetDocSection(L);
  Enum<RuntimePlatform>(L, "Engine.RuntimePlatform",
                        {{"pc", RuntimePlatform::pc, "desktop"},
                         {"android", RuntimePlatform::android, "Android phone"},
                         {"ios", RuntimePlatform::ios, "iOS phone"}});

  // Quit() passes exit code 0 and Quit(3) passes 3. The lambdas around version and the path
  // getters have a deduced return type, so they hand over a value even if the getter returns a
  // reference. An entry with two function pointers has a getter and a setter; here only
  // sleepTimeout can be assigned.
  StaticClass(L, "Engine.Application")
      .Static("Quit", [](std::optional<int> code) { Application::Quit(code.value_or(0)); },
          "(code?) -- asks the frame loop to stop; `code` (default 0) is the exit code of `t7 script`")
      .Static("OpenURL", &Application::OpenURL, "(url) -- logged on desktop")
      .StaticProperty("platform", &Application::platform, "a value of `Engine.RuntimePlatform`")
      .StaticProperty("platformName", [] { return std::string(Application::PlatformName(Application::platform())); },
          "\"pc\", \"android\" or \"ios\"")
      .StaticProperty("isMobilePlatform", &Application::isMobilePlatform, "true on android and ios")
      .StaticProperty("isEditor", &Application::isEditor, "always false")
      .StaticProperty("version", [] { return Application::version(); }, "application version")
      .StaticProperty("persistentDataPath", [] { return Application::persistentDataPath(); },
          "writable per-user data: downloads, settings, caches")
      .StaticProperty("streamingAssetsPath", [] { return Application::streamingAssetsPath(); },
          "read-only data packaged with the application")
      .StaticProperty("dataPath", [] { return Application::dataPath(); }, "the application's own folder")
      .StaticProperty("quitRequested", &Application::quitRequested, "whether `Quit` was called")
      .StaticProperty("sleepTimeout", &Application::sleepTimeout, &Application::setSleepTimeout,
                      "-1: the screen never sleeps");

  // The cast makes frameCount a Lua integer instead of leaving its type to whatever the C++
  // counter uses. Only fixedDeltaTime and timeScale have setters.
  StaticClass(L, "Engine.Time")
      .StaticProperty("frameCount", [] { return static_cast<lua_Integer>(Time::frameCount()); }, "frames run so far")
      .StaticProperty("deltaTime", &Time::deltaTime, "seconds since the last frame, scaled by `timeScale`")
      .StaticProperty("unscaledDeltaTime", &Time::unscaledDeltaTime, "seconds since the last frame")
      .StaticProperty("time", &Time::time, "scaled game time since the start, in seconds")
      .StaticProperty("unscaledTime", &Time::unscaledTime, "game time since the start, unscaled")
      .StaticProperty("realtimeSinceStartup", &Time::realtimeSinceStartup,
                      "wall-clock seconds since the process started")
      .StaticProperty("fixedDeltaTime", &Time::fixedDeltaTime, &Time::setFixedDeltaTime,
                      "seconds between fixed updates")
      .StaticProperty("timeScale", &Time::timeScale, &Time::setTimeScale, "how fast game time runs (1: real time)");

  // The lambdas give each entry a plain one-string signature and return nothing to the script.
  StaticClass(L, "Engine.Debug")
      .Static("Log", [](std::string m) { Debug::Log(m); }, "(text) -- the engine log")
      .Static("LogWarning", [](std::string m) { Debug::LogWarning(m); }, "(text) -- a warning in the engine log")
      .Static("LogError", [](std::string m) { Debug::LogError(m); }, "(text) -- an error in the engine log");
}

}  // namespace Engine::Lua
