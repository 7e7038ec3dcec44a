#include "T7Framework/Utils/Log.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <chrono>
#include <ctime>

#include "Engine/Core/Log.h"

namespace T7Framework::Utils {
namespace {

// The time stamp is literal text, so braces in it cannot exist; the format's own
// placeholders are left for the engine log to fill.
//
// Repeats are counted by the engine log on the text without the time stamp, which would
// make every line differ.
void Write(Engine::LogType type, std::string_view format, const Engine::FormatArgs& content) {
  if (!Log::enable) return;
  std::string text;
  try {
    text = Engine::CompositeFormat(format, content);
  } catch (const Engine::FormatError& e) {
    text = std::string(format) + " [format error: " + e.what() + "]";
  }
  const std::string line = "[" + Log::Now() + "] " + text;
  const bool withStack = type == Engine::LogType::Error || type == Engine::LogType::Exception;
  Engine::Debug::Write(type, line, withStack ? Engine::Debug::CurrentStackTrace() : std::string(), text);
}

}  // namespace

std::string Log::Now() {
  auto now = std::chrono::system_clock::now();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  return fmt::format("{:%Y-%m-%d %H:%M:%S}.{:03d}", local, static_cast<int>(ms));
}

void Log::I(std::string_view format, const Engine::FormatArgs& content) { Write(Engine::LogType::Log, format, content); }
void Log::W(std::string_view format, const Engine::FormatArgs& content) { Write(Engine::LogType::Warning, format, content); }
void Log::E(std::string_view format, const Engine::FormatArgs& content) { Write(Engine::LogType::Error, format, content); }

}  // namespace T7Framework::Utils
