// Jobs as the scripts fill and complete them.
#include "Engine/Lua/Class.h"
#include "T7Framework/Utils/JobRequest.h"

namespace T7Framework::Utils {
namespace {

void BindJobRequest(lua_State* L) {
  Engine::Lua::Class<JobRequest>(L, "T7Framework.Utils.JobRequest")
      .Constructor<>()
      // Callbacks are set from the scripts; reading one tells whether it is set.
      .Property(
          "OnComplete", [](JobRequest& j) { return static_cast<bool>(j.OnComplete); },
          [](JobRequest& j, std::function<void()> fn) { j.OnComplete = std::move(fn); })
      .Property(
          "OnCheck", [](JobRequest& j) { return static_cast<bool>(j.OnCheck); },
          [](JobRequest& j, std::function<void()> fn) { j.OnCheck = std::move(fn); })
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
