/*
 * Captures engine log messages into one process-wide bounded queue and passes each to a single
 * listener. Init creates the queue and subscribes OnMessage, which turns a message into an entry,
 * stores it and then calls the listener. Dispose undoes all of this, after which Init may start
 * again.
 */
#include "T7Framework/Utils/EngineLogListener.h"

#include <chrono>
#include <ctime>
#include <optional>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include "Engine/Core/Scene.h"
#include "T7Framework/Utils/DebugUI.h"

namespace T7Framework::Utils {

namespace {

struct Capture {
  std::optional<std::deque<LogEntry>> queue;
  std::function<void(const LogEntry&)> onAddLog;
  int subscription = 0;
};

// Never deleted, so it stays usable for messages logged while static objects are being destroyed.
Capture& C() {
  static auto* c = new Capture();
  return *c;
}

std::string ClockNow() {
  std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&t, &local);
  return fmt::format("{:%H:%M:%S}", local);
}

void OnMessage(const std::string& condition, const std::string& stack, Engine::LogType type) {
  auto& c = C();
  if (!c.queue) return;
  auto entry = EngineLogListener::MakeEntry(condition, stack, type);
  c.queue->push_back(entry);
  // One entry comes in per message, so dropping one is enough: the 1001st pushes out the oldest.
  if (c.queue->size() > static_cast<std::size_t>(EngineLogListener::MAX_LOG_COUNT)) c.queue->pop_front();
  if (c.onAddLog) {
    auto listener = c.onAddLog;  // the listener may replace itself
    listener(entry);
  }
}

}  // namespace

// The loop runs one step past the last character to emit the final part. "a\r\n\nb" gives "a", "",
// "b" with keepEmpty and "a", "b" without. Empty text with keepEmpty still gives one empty part,
// so an empty stack counts as one line.
std::vector<std::string> EngineLogListener::SplitLines(std::string_view text, bool keepEmpty) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    bool end = i == text.size();
    if (!end && text[i] != '\r' && text[i] != '\n') continue;
    std::string_view part = text.substr(start, i - start);
    if (keepEmpty || !part.empty()) parts.emplace_back(part);
    if (!end && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  return parts;
}

LogEntry EngineLogListener::MakeEntry(const std::string& condition, const std::string& stack, Engine::LogType type) {
  auto lines = SplitLines(condition, false);
  auto stackLines = SplitLines(stack, true);
  auto e = std::make_shared<LogData>();
  // A message without any non-empty line still gets an entry, showing only the time stamp.
  e->mainLine = fmt::format("[{}] {}", ClockNow(), lines.empty() ? std::string() : lines.front());
  e->condition = condition;
  e->stack = stack;
  e->type = type;
  e->stackLineCount = static_cast<int>(stackLines.size());
  e->conditionLineCount = static_cast<int>(lines.size());
  return e;
}

void EngineLogListener::EnableDebugLog() {
  if (enabled) return;
  auto* go = Engine::GameObject::Create("DebugUI");
  go->AddComponent<DebugUI>();
  Engine::Scene::DontDestroyOnLoad(go);
  enabled = true;
}

void EngineLogListener::Init() {
  auto& c = C();
  if (c.queue) return;
  // Created before subscribing, because OnMessage discards messages while there is no queue.
  c.queue.emplace();
  // Counted like the terminal: a loop that fails the same way must not fill the console.
  c.subscription = Engine::Debug::Subscribe(OnMessage, true);
}

void EngineLogListener::Set(std::function<void(const LogEntry&)> callback) { C().onAddLog = std::move(callback); }

void EngineLogListener::ClearLogs() {
  if (C().queue) C().queue->clear();
}

void EngineLogListener::Dispose() {
  auto& c = C();
  if (c.subscription) Engine::Debug::Unsubscribe(c.subscription);
  c.subscription = 0;
  c.queue.reset();
  c.onAddLog = nullptr;
}

// Points into the capture state itself: the contents change with each message, and the pointer
// must not be kept past Dispose.
const std::deque<LogEntry>* EngineLogListener::logs() { return C().queue ? &*C().queue : nullptr; }

}  // namespace T7Framework::Utils
