/*
 * Logs the exceptions of unawaited tasks and joins void tasks.
 */
#include "Engine/Async/Task.h"

#include "Engine/Core/Log.h"

namespace Engine::Async {

void Forget(const Task<void>& task, std::string what) {
  // The captured task keeps the error reachable after the caller drops its handle.
  task.Then([task, what = std::move(what)] {
    if (!task.IsFaulted()) return;
    try {
      std::rethrow_exception(task.Error());
    } catch (const std::exception& e) {
      Debug::LogException(what.empty() ? std::string(e.what()) : what + ": " + e.what(), Debug::CurrentStackTrace());
    } catch (...) {
      Debug::LogException(what.empty() ? std::string("unknown exception") : what + ": unknown exception", {});
    }
  });
}

Task<void> WhenAll(std::vector<Task<void>> tasks) {
  // Finished does not throw, so one faulted task cannot cut short the wait for the rest.
  for (auto& t : tasks) co_await Finished(t);
  for (auto& t : tasks) t.Result();
}

}  // namespace Engine::Async
