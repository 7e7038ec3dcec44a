#pragma once
// The engine log: every warning and error of the shell and the scripts ends here. Sinks
// (the terminal, the log capture of the debug console, tests) subscribe to its message event.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "Engine/Core/FormatArg.h"

namespace Engine {

// Numbered as the capture records them.
enum class LogType : int { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

const char* LogTypeName(LogType type);

class Debug {
 public:
  using Listener = std::function<void(const std::string& condition, const std::string& stack, LogType type)>;

  static void Log(std::string_view message);
  static void LogWarning(std::string_view message);
  static void LogError(std::string_view message);
  static void LogAssertion(std::string_view message);
  static void LogException(const std::exception& e);
  static void LogException(std::string_view message, std::string_view stack);

  // Fills the placeholders of `format` from `args`; a malformed format is written as it
  // stands with the formatter's complaint appended, so a bad log call never throws.
  static void LogFormat(LogType type, std::string_view format, const FormatArgs& args);

  // What the terminal and counted listeners get: a line that repeats one of the last few
  // lines of the same type (compared by `key`, the message itself when empty) is counted
  // instead of written. The first goes out, then one line "MESSAGE (repeated N times)" for
  // every tenfold of N, and one with the final count when the line drops out of the window
  // or at FlushRepeats. A loop that fails the same way thousands of times a second costs a
  // few lines, not megabytes. Other listeners get every message as it was logged.
  static void Write(LogType type, std::string_view message, std::string_view stack = {}, std::string_view key = {});
  // Writes the counts still held back (at a process reset, or before a test reads them).
  static void FlushRepeats();
  // Distinct recent lines the counting remembers.
  static constexpr std::size_t kRepeatWindow = 16;

  // Subscribe to every message (`counted`: to the counted stream the terminal shows);
  // returns an id for Unsubscribe. Listeners run on the
  // thread that logged (the frame thread for everything the shell does).
  static int Subscribe(Listener listener, bool counted = false);
  static void Unsubscribe(int id);

  // Terminal output: messages of at least this severity go to stderr (Log = everything).
  // Tests and quiet commands turn it down; the event still fires.
  static void SetConsoleEnabled(bool enabled);
  static bool ConsoleEnabled();
  // Whether errors on the terminal are followed by their native backtrace (listeners always
  // get it). A command's user wants the message; a developer debugging the shell, the stack.
  static void SetConsoleStacks(bool enabled);
  // Only messages at least as grave as `least` reach the terminal: Warning keeps warnings,
  // errors, assertions and exceptions (a quiet command); Log keeps everything.
  static void SetConsoleLevel(LogType least);

  // The stack text attached to errors: a best-effort native backtrace, or the script
  // traceback that the Lua host sets while it reports a script error.
  static std::string CurrentStackTrace();
};

}  // namespace Engine
