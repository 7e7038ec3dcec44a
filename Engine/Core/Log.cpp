#include "Engine/Core/Log.h"

#include <execinfo.h>

#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace Engine {
namespace {

struct LogHub {
  std::mutex mutex;
  std::vector<std::pair<int, Debug::Listener>> listeners;
  int nextId = 1;
  bool console = true;
  bool consoleStacks = true;
  int consoleLevel = 0;  // Severity of the least grave message shown
};

// Log < Warning < Error, Assert, Exception.
int Severity(LogType type) {
  switch (type) {
    case LogType::Log: return 0;
    case LogType::Warning: return 1;
    default: return 2;
  }
}

LogHub& Hub() {
  static LogHub hub;
  return hub;
}

// A listener that logs would otherwise recurse without end.
thread_local int t_depth = 0;

}  // namespace

const char* LogTypeName(LogType type) {
  switch (type) {
    case LogType::Error: return "error";
    case LogType::Assert: return "assert";
    case LogType::Warning: return "warning";
    case LogType::Log: return "info";
    case LogType::Exception: return "exception";
  }
  return "?";
}

void Debug::Write(LogType type, std::string_view message, std::string_view stack) {
  if (t_depth > 2) return;
  ++t_depth;
  std::vector<Listener> targets;
  bool console;
  bool stacks;
  {
    auto& hub = Hub();
    std::lock_guard lock(hub.mutex);
    console = hub.console;
    stacks = hub.consoleStacks;
    console = console && Severity(type) >= hub.consoleLevel;
    targets.reserve(hub.listeners.size());
    for (auto& [id, l] : hub.listeners) targets.push_back(l);
  }
  std::string condition(message);
  std::string stackText(stack);
  if (console) {
    std::fprintf(stderr, "[%s] %s\n", LogTypeName(type), condition.c_str());
    if (stacks && !stackText.empty() && type != LogType::Log && type != LogType::Warning)
      std::fprintf(stderr, "%s\n", stackText.c_str());
  }
  for (auto& l : targets) l(condition, stackText, type);
  --t_depth;
}

void Debug::Log(std::string_view message) { Write(LogType::Log, message); }
void Debug::LogWarning(std::string_view message) { Write(LogType::Warning, message); }
void Debug::LogError(std::string_view message) { Write(LogType::Error, message, CurrentStackTrace()); }
void Debug::LogAssertion(std::string_view message) { Write(LogType::Assert, message, CurrentStackTrace()); }
void Debug::LogException(const std::exception& e) { Write(LogType::Exception, e.what(), CurrentStackTrace()); }
void Debug::LogException(std::string_view message, std::string_view stack) {
  Write(LogType::Exception, message, stack);
}

void Debug::LogFormat(LogType type, std::string_view format, const FormatArgs& args) {
  std::string text;
  try {
    text = CompositeFormat(format, args);
  } catch (const FormatError& e) {
    text = std::string(format) + " [format error: " + e.what() + "]";
  }
  Write(type, text, type == LogType::Error || type == LogType::Exception ? CurrentStackTrace() : std::string());
}

int Debug::Subscribe(Listener listener) {
  auto& hub = Hub();
  std::lock_guard lock(hub.mutex);
  int id = hub.nextId++;
  hub.listeners.emplace_back(id, std::move(listener));
  return id;
}

void Debug::Unsubscribe(int id) {
  auto& hub = Hub();
  std::lock_guard lock(hub.mutex);
  std::erase_if(hub.listeners, [id](auto& p) { return p.first == id; });
}

void Debug::SetConsoleEnabled(bool enabled) {
  auto& hub = Hub();
  std::lock_guard lock(hub.mutex);
  hub.console = enabled;
}

void Debug::SetConsoleStacks(bool enabled) {
  auto& hub = Hub();
  std::lock_guard lock(hub.mutex);
  hub.consoleStacks = enabled;
}

void Debug::SetConsoleLevel(LogType least) {
  auto& hub = Hub();
  std::lock_guard lock(hub.mutex);
  hub.consoleLevel = Severity(least);
}

bool Debug::ConsoleEnabled() {
  auto& hub = Hub();
  std::lock_guard lock(hub.mutex);
  return hub.console;
}

std::string Debug::CurrentStackTrace() {
  void* frames[32];
  int n = backtrace(frames, 32);
  std::string out;
  char** names = backtrace_symbols(frames, n);
  if (!names) return out;
  // Skip this function and the Debug entry point that called it.
  for (int i = 2; i < n; ++i) {
    out += names[i];
    out += '\n';
  }
  std::free(names);
  return out;
}

}  // namespace Engine
