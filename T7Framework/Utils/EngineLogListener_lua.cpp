// Log capture as the scripts see it: T7Framework.Utils.EngineLogListener and its entries.
#include <functional>
#include <optional>
#include <vector>

#include "Engine/Lua/Class.h"
#include "T7Framework/Utils/EngineLogListener.h"

namespace T7Framework::Utils {

void BindEngineLogListener(lua_State* L) {
  using Engine::Lua::Class;
  using Engine::Lua::StaticClass;

  Class<LogData>(L, "T7Framework.Utils.LogData")
      .Property("mainLine", &LogData::mainLine)
      .Property("condition", &LogData::condition)
      .Property("stack", &LogData::stack)
      .Property("type", [](LogData& d) { return static_cast<int>(d.type); })
      .Property("foldout", &LogData::foldout)
      .Property("stackLineCount", &LogData::stackLineCount)
      .Property("conditionLineCount", &LogData::conditionLineCount);

  StaticClass(L, "T7Framework.Utils.EngineLogListener")
      .Constant("MAX_LOG_COUNT", EngineLogListener::MAX_LOG_COUNT)
      .StaticProperty("enabled", &EngineLogListener::enabled)
      .Static("EnableDebugLog", &EngineLogListener::EnableDebugLog)
      .Static("Init", &EngineLogListener::Init)
      .Static("Set", [](std::optional<std::function<void(LogEntry)>> fn) {
        if (fn) EngineLogListener::Set([f = std::move(*fn)](const LogEntry& e) { f(e); });
        else EngineLogListener::Set(nullptr);
      })
      .Static("ClearLogs", &EngineLogListener::ClearLogs)
      .Static("Dispose", &EngineLogListener::Dispose)
      // The captured entries, oldest first, or nil before Init.
      .StaticProperty("logs", []() -> std::optional<std::vector<LogEntry>> {
        auto* q = EngineLogListener::logs();
        if (!q) return std::nullopt;
        return std::vector<LogEntry>(q->begin(), q->end());
      });
}

namespace {
const Engine::Lua::AutoBind g_bind("EngineLogListener", &BindEngineLogListener);
}

}  // namespace T7Framework::Utils
