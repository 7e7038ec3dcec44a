#pragma once
// The running application: platform, version, data directories, quit and the
// focus/pause/quit events.
#include <functional>
#include <optional>
#include <string>

#include "Engine/Core/ProcessState.h"

namespace Engine {

enum class RuntimePlatform { pc, android, ios };

class Application {
 public:
  static RuntimePlatform platform() { return s_platform; }
  static void setPlatform(RuntimePlatform p) { s_platform = p; }
  static bool isMobilePlatform() { return s_platform != RuntimePlatform::pc; }
  static bool isEditor() { return false; }
  static const char* PlatformName(RuntimePlatform p);
  static std::optional<RuntimePlatform> ParsePlatform(const std::string& name);

  static const std::string& version() { return s_version; }
  static void setVersion(std::string v) { s_version = std::move(v); }

  // Writable per-user data (downloads, settings, caches).
  static const std::string& persistentDataPath() { return s_persistent; }
  // Read-only data packaged with the application.
  static const std::string& streamingAssetsPath() { return s_streaming; }
  // The application's own folder.
  static const std::string& dataPath() { return s_data; }
  static void SetDirectories(std::string persistent, std::string streaming, std::string data);

  // Asks the frame loop to stop after the current frame; the quit event runs first.
  static void Quit(int exitCode = 0);
  static bool quitRequested() { return s_quitRequested; }
  static int exitCode() { return s_exitCode; }

  static void OpenURL(const std::string& url);  // logged on desktop
  static int sleepTimeout() { return s_sleepTimeout; }
  static void setSleepTimeout(int v) { s_sleepTimeout = v; }  // -1: never sleep

  // Application events, raised on the frame thread. Components receive them too.
  static void RaiseFocus(bool focused);
  static void RaisePause(bool paused);
  static void RaiseQuit();  // once per process

  using BoolHandler = std::function<void(bool)>;
  using Handler = std::function<void()>;
  static int OnFocus(BoolHandler h);
  static int OnPause(BoolHandler h);
  static int OnQuit(Handler h);
  static void RemoveHandler(int id);

 private:
  static inline RuntimePlatform s_platform = RuntimePlatform::pc;
  static inline std::string s_version = "1.0.0";
  static inline std::string s_persistent;
  static inline std::string s_streaming;
  static inline std::string s_data;
  static inline bool s_quitRequested = false;
  static inline bool s_quitRaised = false;
  static inline int s_exitCode = 0;
  static inline int s_sleepTimeout = -2;

  // Back to what a fresh process has; run by Engine::ResetProcessState.
  static void ResetState();
  static const Engine::ProcessStateReset processReset_;
};

inline const Engine::ProcessStateReset Application::processReset_{
    "Application", Engine::ResetStage::Core, &Application::ResetState};

}  // namespace Engine
