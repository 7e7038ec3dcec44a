// Log capture as the scripts see it: T7Framework.Utils.EngineLogListener and its entries.
#include <functional>
#include <optional>
#include <vector>

#include "Engine/Lua/Class.h"
#include "T7Framework/Utils/EngineLogListener.h"

namespace T7Framework::Utils {

// Registers the entry type as a class and the listener as a table of static functions on the given
// Lua state. Most entry fields are bound straight to their members; the kind goes through a lambda
// that turns the enum into a plain integer for the scripts.
void BindEngineLogListener(lua_State* L) {
  using Engine::Lua::Class;
  using Engine::Lua::StaticClass;

  Class<LogData>(L, "T7Framework.Utils.LogData")
      .Property("mainLine", &LogData::mainLine, "\"[HH:mm:ss] \" and the message's first non-empty line")
      .Property("condition", &LogData::condition, "the whole message")
      .Property("stack", &LogData::stack, "the stack trace, \"\" without one")
      .Property("type", [](LogData& d) { return static_cast<int>(d.type); },
          "0 error, 1 assert, 2 warning, 3 info, 4 exception")
      .Property("foldout", &LogData::foldout, "whether the console shows it unfolded")
      .Property("stackLineCount", &LogData::stackLineCount, "lines of the stack, empty ones counted")
      .Property("conditionLineCount", &LogData::conditionLineCount,
          "lines of the message, empty ones not counted");

  // Scripts act on the same capture as the console. There is one listener slot, so a Set from a
  // script replaces the callback that DebugUI installed, and nil clears the slot, which OnMessage
  // then skips. The list of entries is built anew at each read: later messages do not change a
  // list already fetched, but its entries are the shared ones.
  StaticClass(L, "T7Framework.Utils.EngineLogListener")
      .Constant("MAX_LOG_COUNT", EngineLogListener::MAX_LOG_COUNT, "1000")
      .StaticProperty("enabled", &EngineLogListener::enabled, "the console has been created")
      .Static("EnableDebugLog", &EngineLogListener::EnableDebugLog,
          "creates the console object \"DebugUI\" (kept across scene changes) unless it exists")
      .Static("Init", &EngineLogListener::Init,
          "starts capturing the engine log (at most MAX_LOG_COUNT entries) unless it already does")
      .Static("Set", [](std::optional<std::function<void(LogEntry)>> fn) {
        if (fn) EngineLogListener::Set([f = std::move(*fn)](const LogEntry& e) { f(e); });
        else EngineLogListener::Set(nullptr);
      }, "(fn) -- `fn(entry)` for each captured message; nil removes it")
      .Static("ClearLogs", &EngineLogListener::ClearLogs, "forgets the captured entries")
      .Static("Dispose", &EngineLogListener::Dispose, "stops capturing and forgets the entries and the listener")
      // The captured entries, oldest first, or nil before Init.
      .StaticProperty("logs", []() -> std::optional<std::vector<LogEntry>> {
        auto* q = EngineLogListener::logs();
        if (!q) return std::nullopt;
        return std::vector<LogEntry>(q->begin(), q->end());
      }, "list of entries, oldest first; nil before `Init`");
}

namespace {
// Constructed during static initialisation, this hands the function above to the Lua layer under
// its name; nothing here calls it directly.
const Engine::Lua::AutoBind g_bind("EngineLogListener", &BindEngineLogListener);
}

}  // namespace T7Framework::Utils
