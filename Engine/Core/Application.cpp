/*
 * Holds application-wide state and passes focus, pause and quit events on. Each Raise call tells
 * the active scene first and then the registered handlers. Quit only records the request and exit
 * code; RaiseQuit is the separate step that notifies listeners.
 */
#include "Engine/Core/Application.h"

#include <utility>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Core/Scene.h"

namespace Engine {
namespace {

struct Handlers {
  std::vector<std::pair<int, Application::BoolHandler>> focus, pause;
  std::vector<std::pair<int, Application::Handler>> quit;
  // One counter serves all three lists, so an id identifies a single handler and RemoveHandler
  // needs no event kind.
  int nextId = 1;
};
Handlers& H() {
  static Handlers h;
  return h;
}

// Because a copy is walked, a handler removed during the call still runs this time, and one added
// waits for the next event.
template <class List, class... A>
void Raise(const List& list, A... a) {
  auto copy = list;  // a handler may remove itself
  for (auto& [id, fn] : copy) fn(a...);
}

}  // namespace

const char* Application::PlatformName(RuntimePlatform p) {
  switch (p) {
    case RuntimePlatform::pc: return "pc";
    case RuntimePlatform::android: return "android";
    case RuntimePlatform::ios: return "ios";
  }
  return "pc";
}

// The match is case-sensitive: "PC" gives nullopt.
std::optional<RuntimePlatform> Application::ParsePlatform(const std::string& name) {
  if (name == "pc") return RuntimePlatform::pc;
  if (name == "android") return RuntimePlatform::android;
  if (name == "ios") return RuntimePlatform::ios;
  return std::nullopt;
}

void Application::SetDirectories(std::string persistent, std::string streaming, std::string data) {
  s_persistent = std::move(persistent);
  s_streaming = std::move(streaming);
  s_data = std::move(data);
}

void Application::Quit(int exitCode) {
  // The first request wins: Quit(3) followed by Quit(0) leaves exit code 3.
  if (s_quitRequested) return;
  s_quitRequested = true;
  s_exitCode = exitCode;
}

void Application::OpenURL(const std::string& url) { Debug::Log("open url: " + url); }

void Application::RaiseFocus(bool focused) {
  Scene::Active().BroadcastFocus(focused);
  Raise(H().focus, focused);
}

void Application::RaisePause(bool paused) {
  Scene::Active().BroadcastPause(paused);
  Raise(H().pause, paused);
}

void Application::RaiseQuit() {
  if (s_quitRaised) return;
  // Set before notifying, so a listener that calls RaiseQuit again returns at once.
  s_quitRaised = true;
  Scene::Active().BroadcastQuit();
  Raise(H().quit);
}

int Application::OnFocus(BoolHandler h) {
  int id = H().nextId++;
  H().focus.emplace_back(id, std::move(h));
  return id;
}
int Application::OnPause(BoolHandler h) {
  int id = H().nextId++;
  H().pause.emplace_back(id, std::move(h));
  return id;
}
int Application::OnQuit(Handler h) {
  int id = H().nextId++;
  H().quit.emplace_back(id, std::move(h));
  return id;
}
void Application::RemoveHandler(int id) {
  auto& h = H();
  std::erase_if(h.focus, [id](auto& p) { return p.first == id; });
  std::erase_if(h.pause, [id](auto& p) { return p.first == id; });
  std::erase_if(h.quit, [id](auto& p) { return p.first == id; });
}

// Directories and registered handlers are left as they are.
void Application::ResetState() {
  s_platform = RuntimePlatform::pc;
  s_quitRequested = false;
  s_quitRaised = false;
  s_exitCode = 0;
  s_sleepTimeout = -2;
}

}  // namespace Engine
