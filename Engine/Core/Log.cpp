/*
 * Turns log calls into lines on stderr and calls to subscribed listeners, folding repeats of
 * recent lines into counts. The public entry points end in Write, which takes the hub's lock, lets
 * Count decide what goes out, and copies the settings and listeners it needs. Printing and the
 * listener calls come after the lock is released, so a listener may itself log or subscribe.
 * FlushRepeats empties the repeat window the same way and is registered as a Core-stage reset.
 */
#include "Engine/Core/Log.h"

#include "Engine/Core/ProcessState.h"

#include <execinfo.h>

#include <cstdio>
#include <deque>
#include <string>
#include <mutex>
#include <utility>
#include <vector>

namespace Engine {
namespace {

// One recent line: how often it came since it was last written, and its latest text.
struct Recent {
  LogType type;
  std::string key;
  std::string message;  // the latest, which may differ from the key (a time stamp)
  std::size_t total = 1;
  std::size_t held = 0;  // since the line was last written
  // The total at which the next "(repeated N times)" line is due: 10, then 100, then 1000.
  std::size_t nextReport = 10;
};

struct LogHub {
  std::mutex mutex;
  struct Subscriber {
    int id;
    Debug::Listener listener;
    // True for the folded stream, false for each message as it was logged.
    bool counted;
  };
  std::vector<Subscriber> listeners;
  int nextId = 1;
  bool console = true;
  bool consoleStacks = true;
  int consoleLevel = 0;  // Severity of the least grave message shown
  std::deque<Recent> recent;  // most recent first
};

// Log < Warning < Error, Assert, Exception.
int Severity(LogType type) {
  // Error, Assert and Exception share rank 2, so a console level set from one of them shows all
  // three.
  switch (type) {
    case LogType::Log: return 0;
    case LogType::Warning: return 1;
    default: return 2;
  }
}

LogHub& Hub() {
  // Built on first use, so code that logs during static initialisation finds a working hub.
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

namespace {

std::string RepeatedText(const Recent& r) { return r.message + " (repeated " + std::to_string(r.total) + " times)"; }

// Decides under the hub's lock what `message` turns into: nothing (counted), itself, and
// before it the final count of a line pushed out of the window.
struct Outgoing {
  std::vector<std::pair<LogType, std::string>> summaries;
  bool write = true;
  std::string text;
};

// The caller holds the hub's mutex. For a line logged 25 times, the 1st is written, the 2nd to 9th
// are held, the 10th goes out as "(repeated 10 times)" and moves nextReport to 100, and the 11th
// to 25th leave held at 15 for the final count.
Outgoing Count(LogHub& hub, LogType type, std::string_view message, std::string_view key) {
  Outgoing out;
  out.text.assign(message);
  if (key.empty()) key = message;
  auto& recent = hub.recent;
  for (auto it = recent.begin(); it != recent.end(); ++it) {
    if (it->type != type || it->key != key) continue;
    // Moved out before the erase, which destroys the element. Putting it back at the front keeps a
    // line that goes on repeating from ageing out of the window.
    Recent r = std::move(*it);
    recent.erase(it);
    r.message.assign(message);
    ++r.total;
    ++r.held;
    if (r.total >= r.nextReport) {
      out.text = RepeatedText(r);
      r.held = 0;
      r.nextReport *= 10;
    } else {
      out.write = false;
    }
    recent.push_front(std::move(r));
    return out;
  }
  recent.push_front(Recent{type, std::string(key), std::string(message)});
  if (recent.size() > Debug::kRepeatWindow) {
    // With held at 0 the last count written is still exact, so the line leaves without a summary.
    if (recent.back().held > 0) out.summaries.emplace_back(recent.back().type, RepeatedText(recent.back()));
    recent.pop_back();
  }
  return out;
}

}  // namespace

void Debug::Write(LogType type, std::string_view message, std::string_view stack, std::string_view key) {
  // Depths 0, 1 and 2 pass: a message, one logged by its listener, and one logged by that one's
  // listener. A fourth nested call is dropped.
  if (t_depth > 2) return;
  ++t_depth;
  std::vector<Listener> every, counted;
  bool console;
  bool stacks;
  int level;
  Outgoing out;
  {
    auto& hub = Hub();
    std::lock_guard lock(hub.mutex);
    console = hub.console;
    stacks = hub.consoleStacks;
    level = hub.consoleLevel;
    out = Count(hub, type, message, key);
    // Copies, because std::mutex is not recursive and a listener that logs under the lock would
    // block itself. A listener removed after this point still gets the current message.
    for (auto& s : hub.listeners) (s.counted ? counted : every).push_back(s.listener);
  }
  const std::string condition(message);
  const std::string stackText(stack);
  // Final counts of lines pushed out go before the new message, under their own type and without a
  // stack.
  for (auto& [summaryType, text] : out.summaries) {
    if (console && Severity(summaryType) >= level)
      std::fprintf(stderr, "[%s] %s\n", LogTypeName(summaryType), text.c_str());
    for (auto& l : counted) l(text, std::string(), summaryType);
  }
  if (out.write) {
    // The level filters the terminal alone; counted listeners below get the text whatever it is
    // set to.
    if (console && Severity(type) >= level) {
      std::fprintf(stderr, "[%s] %s\n", LogTypeName(type), out.text.c_str());
      if (stacks && !stackText.empty() && type != LogType::Log && type != LogType::Warning)
        std::fprintf(stderr, "%s\n", stackText.c_str());
    }
    for (auto& l : counted) l(out.text, stackText, type);
  }
  // Runs even when the message was only counted, and passes the original text rather than the
  // "repeated" form.
  for (auto& l : every) l(condition, stackText, type);
  --t_depth;
}

// Uncounted listeners are left out, since they already got each occurrence.
void Debug::FlushRepeats() {
  std::vector<std::pair<LogType, std::string>> summaries;
  std::vector<Listener> counted;
  bool console;
  int level;
  {
    auto& hub = Hub();
    std::lock_guard lock(hub.mutex);
    console = hub.console;
    level = hub.consoleLevel;
    // The newest line is at the front, so walking backwards writes the oldest count first.
    for (auto it = hub.recent.rbegin(); it != hub.recent.rend(); ++it)
      if (it->held > 0) summaries.emplace_back(it->type, RepeatedText(*it));
    // After this the next occurrence of a line counts as new and is written in full.
    hub.recent.clear();
    for (auto& s : hub.listeners)
      if (s.counted) counted.push_back(s.listener);
  }
  for (auto& [type, text] : summaries) {
    if (console && Severity(type) >= level) std::fprintf(stderr, "[%s] %s\n", LogTypeName(type), text.c_str());
    for (auto& l : counted) l(text, std::string(), type);
  }
}

namespace {
// A fresh process has counted nothing; what was held back is written first.
const ProcessStateReset g_repeatsReset{"Debug.Repeats", ResetStage::Core, &Debug::FlushRepeats};
}  // namespace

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

int Debug::Subscribe(Listener listener, bool counted) {
  auto& hub = Hub();
  std::lock_guard lock(hub.mutex);
  // Ids count up from 1 and are not handed out again after Unsubscribe.
  int id = hub.nextId++;
  hub.listeners.push_back({id, std::move(listener), counted});
  return id;
}

void Debug::Unsubscribe(int id) {
  auto& hub = Hub();
  std::lock_guard lock(hub.mutex);
  // An unknown id matches nothing and leaves the list as it is.
  std::erase_if(hub.listeners, [id](auto& s) { return s.id == id; });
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
  // Stores the rank, because the enum's own numbers do not follow gravity: Error is 0 and Log is
  // 3.
  hub.consoleLevel = Severity(least);
}

bool Debug::ConsoleEnabled() {
  auto& hub = Hub();
  std::lock_guard lock(hub.mutex);
  return hub.console;
}

std::string Debug::CurrentStackTrace() {
  void* frames[32];
  // Records at most 32 frames, so a deeper stack loses its outermost callers.
  int n = backtrace(frames, 32);
  std::string out;
  char** names = backtrace_symbols(frames, n);
  if (!names) return out;
  // Skip this function and the Debug entry point that called it.
  for (int i = 2; i < n; ++i) {
    out += names[i];
    out += '\n';
  }
  // backtrace_symbols returns one allocated block that holds the strings too, so a single free
  // releases everything.
  std::free(names);
  return out;
}

}  // namespace Engine
