// Jobs as the scripts fill and complete them.
#include <any>
#include <optional>
#include <string>

#include "Engine/Lua/Class.h"
#include "T7Framework/Utils/JobRequest.h"

namespace T7Framework::Utils {
namespace {

using Engine::Lua::Function;
using Engine::Lua::Ref;

// A callback a script set: kept as the script's function, so that reading the field gives
// that function back.
struct ScriptCallback {
  Function fn;
  void operator()() const { fn.Call(); }
};

std::optional<Function> ReadCallback(const std::function<void()>& callback) {
  if (const auto* script = callback.target<ScriptCallback>()) return script->fn;
  return std::nullopt;  // unset, or set from C++
}

std::function<void()> WriteCallback(Function fn) {
  if (!fn) return nullptr;
  return ScriptCallback{std::move(fn)};
}

// ObjValue holds the script's value as it was stored; a value C++ put there reads as nil.
Ref ReadObjValue(const std::any& value) {
  if (const auto* r = std::any_cast<Ref>(&value)) return *r;
  return Ref();
}

void BindJobRequest(lua_State* L) {
  Engine::Lua::Class<JobRequest>(L, "T7Framework.Utils.JobRequest")
      .Constructor<>()
      .Property(
          "OnComplete", [](JobRequest& j) { return ReadCallback(j.OnComplete); },
          [](JobRequest& j, Function fn) { j.OnComplete = WriteCallback(std::move(fn)); },
          "a function or nil; reads back the function set")
      .Property(
          "OnCheck", [](JobRequest& j) { return ReadCallback(j.OnCheck); },
          [](JobRequest& j, Function fn) { j.OnCheck = WriteCallback(std::move(fn)); },
          "a function or nil; reads back the function set")
      .Property(
          "ObjValue", [](JobRequest& j) { return ReadObjValue(j.ObjValue); },
          [](JobRequest& j, Ref v) {
            if (v.IsNil())
              j.ObjValue.reset();
            else
              j.ObjValue = std::move(v);
          }, "any value the script stores; reads it back as it was (nil when unset)")
      .Property("Progress", &JobRequest::Progress)
      .Property("IsDone", &JobRequest::IsDone)
      .Property("IsSuccess", &JobRequest::IsSuccess)
      .Property("Error", &JobRequest::Error)
      .Property("IntValue", &JobRequest::IntValue)
      .Property("StringValue", &JobRequest::StringValue)
      .Property("FloatValue", &JobRequest::FloatValue)
      .Method("Done", &JobRequest::Done)
      .Method("CheckLogic", &JobRequest::CheckLogic)
      .Method("Rest", &JobRequest::Rest);

  Engine::Lua::StaticClass(L, "T7Framework.Utils.AsyncManager")
      .Static("AddJob", [](std::shared_ptr<JobRequest> job) { AsyncManager::Instance().AddJob(std::move(job)); })
      .Static("Tick", [] { AsyncManager::Instance().Tick(); });
}

const Engine::Lua::AutoBind g_bind("JobRequest", &BindJobRequest);

}  // namespace
}  // namespace T7Framework::Utils
