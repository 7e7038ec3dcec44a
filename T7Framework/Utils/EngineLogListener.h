#pragma once
// Capture of the engine log for the on-screen console: the last MAX_LOG_COUNT messages,
// each with its first line stamped with the time it arrived.
//
// Capture starts with Init (the console calls it when it becomes active) and ends with
// Dispose; messages logged outside that time are not kept. Entries are shared, so the
// console's lists and the queue see the same expansion state.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/Log.h"

namespace T7Framework::Utils {

struct LogData {
  std::string mainLine;  // "[HH:mm:ss] " + the first non-empty line of the message
  std::string condition;
  std::string stack;
  Engine::LogType type = Engine::LogType::Log;
  bool foldout = false;
  int stackLineCount = 0;      // lines of the stack, empty ones counted
  int conditionLineCount = 0;  // lines of the message, empty ones not counted
};

using LogEntry = std::shared_ptr<LogData>;

class EngineLogListener {
 public:
  static constexpr int MAX_LOG_COUNT = 1000;

  // The console has been created.
  static inline bool enabled = false;

  // Creates the console object "DebugUI" (kept across scene changes) unless it exists.
  static void EnableDebugLog();
  // Starts capturing into a new queue unless one exists.
  static void Init();
  // Replaces the listener told of each captured entry.
  static void Set(std::function<void(const LogEntry&)> callback);
  static void ClearLogs();
  // Stops capturing and forgets the queue and the listener.
  static void Dispose();

  // The captured entries, oldest first; none before Init and after Dispose.
  static const std::deque<LogEntry>* logs();

  // The entry that a message makes (also used for messages captured).
  static LogEntry MakeEntry(const std::string& condition, const std::string& stack, Engine::LogType type);
  // Splits at "\r\n", "\r" and "\n", keeping or dropping empty parts.
  static std::vector<std::string> SplitLines(std::string_view text, bool keepEmpty);
};

}  // namespace T7Framework::Utils
