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
      .Constructor<>("a job for the scripts to fill and complete")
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
      .Property("Progress", &JobRequest::Progress, "0..1, as the scripts set it")
      .Property("IsDone", &JobRequest::IsDone, "set by Done")
      .Property("IsSuccess", &JobRequest::IsSuccess, "set by Done")
      .Property("Error", &JobRequest::Error, "why it failed")
      .Property("IntValue", &JobRequest::IntValue, "a result slot for the scripts")
      .Property("StringValue", &JobRequest::StringValue, "a result slot for the scripts")
      .Property("FloatValue", &JobRequest::FloatValue, "a result slot for the scripts")
      .Method("Done", &JobRequest::Done, "(success) -- sets IsDone and IsSuccess, then calls OnComplete")
      .Method("CheckLogic", &JobRequest::CheckLogic, "runs its OnCheck")
      .Method("Rest", &JobRequest::Rest, "clears everything but IntValue, StringValue and FloatValue");

  Engine::Lua::StaticClass(L, "T7Framework.Utils.AsyncManager")
      .Static("AddJob", [](std::shared_ptr<JobRequest> job) { AsyncManager::Instance().AddJob(std::move(job)); },
          "(job) -- polls the job once per frame (its OnCheck) until it is done")
      .Static("Tick", [] { AsyncManager::Instance().Tick(); }, "one round of polling (the frame loop runs it)");
}

const Engine::Lua::AutoBind g_bind("JobRequest", &BindJobRequest);

}  // namespace
}  // namespace T7Framework::Utils
