// The engine stand-in as the scripts see it: Engine.Application, Engine.Time, Engine.Debug.
#include "Engine/Core/Application.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Time.h"
#include "Engine/Lua/Class.h"
#include "Engine/Lua/Env.h"

namespace Engine::Lua {

void BindEngine(lua_State* L) {
  SetDocSection(L);
  Enum<RuntimePlatform>(L, "Engine.RuntimePlatform",
                        {{"pc", RuntimePlatform::pc}, {"android", RuntimePlatform::android}, {"ios", RuntimePlatform::ios}});

  StaticClass(L, "Engine.Application")
      .Static("Quit", [](std::optional<int> code) { Application::Quit(code.value_or(0)); },
          "(code?) -- asks the frame loop to stop; `code` (default 0) is the exit code of `t7 script`")
      .Static("OpenURL", &Application::OpenURL, "(url) -- logged on desktop")
      .StaticProperty("platform", &Application::platform, "a value of `Engine.RuntimePlatform`")
      .StaticProperty("platformName", [] { return std::string(Application::PlatformName(Application::platform())); },
          "\"pc\", \"android\" or \"ios\"")
      .StaticProperty("isMobilePlatform", &Application::isMobilePlatform)
      .StaticProperty("isEditor", &Application::isEditor)
      .StaticProperty("version", [] { return Application::version(); }, "application version")
      .StaticProperty("persistentDataPath", [] { return Application::persistentDataPath(); })
      .StaticProperty("streamingAssetsPath", [] { return Application::streamingAssetsPath(); })
      .StaticProperty("dataPath", [] { return Application::dataPath(); })
      .StaticProperty("quitRequested", &Application::quitRequested)
      .StaticProperty("sleepTimeout", &Application::sleepTimeout, &Application::setSleepTimeout);

  StaticClass(L, "Engine.Time")
      .StaticProperty("frameCount", [] { return static_cast<lua_Integer>(Time::frameCount()); })
      .StaticProperty("deltaTime", &Time::deltaTime)
      .StaticProperty("unscaledDeltaTime", &Time::unscaledDeltaTime)
      .StaticProperty("time", &Time::time)
      .StaticProperty("unscaledTime", &Time::unscaledTime)
      .StaticProperty("realtimeSinceStartup", &Time::realtimeSinceStartup)
      .StaticProperty("fixedDeltaTime", &Time::fixedDeltaTime, &Time::setFixedDeltaTime)
      .StaticProperty("timeScale", &Time::timeScale, &Time::setTimeScale);

  StaticClass(L, "Engine.Debug")
      .Static("Log", [](std::string m) { Debug::Log(m); }, "(text) -- the engine log")
      .Static("LogWarning", [](std::string m) { Debug::LogWarning(m); }, "(text)")
      .Static("LogError", [](std::string m) { Debug::LogError(m); }, "(text)");
}

}  // namespace Engine::Lua
