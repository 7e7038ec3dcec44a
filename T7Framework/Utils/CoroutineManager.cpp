/*
 * Steps a wrapped routine frame by frame so that a handle can pause, stop and observe it.
 * CoroutineEx::Start builds a handler and starts it; the handler gives its Wrapper routine to the
 * CoroutineManager singleton, and Finish tells the listeners when the loop ends.
 */
#include "T7Framework/Utils/CoroutineManager.h"

#include "Engine/Core/Log.h"

namespace T7Framework::Utils {

Engine::RoutineHandle CoroutineManager::Run(Engine::Routine routine) {
  return Engine::StartRoutine(this, std::move(routine));
}

CoroutineHandler::CoroutineHandler(Engine::Routine routine) : Coroutine(std::move(routine)) {}

void CoroutineHandler::Start() {
  if (!Coroutine.Valid()) {
    Engine::Debug::LogWarning("Coroutine 未指定，避免直接调用该方法。");
    return;
  }
  Running = true;
  // The wrapper keeps a shared pointer to the handler, so it lives until the routine ends even if
  // the caller drops it. The handler must itself be owned by a shared_ptr.
  CoroutineManager::Instance()->Run(Wrapper(shared_from_this()));
}

CoroutineHandler& CoroutineHandler::OnComplete(FinishedHandler handler) {
  onCompleted_.push_back(std::move(handler));
  return *this;
}

void CoroutineHandler::Finish() {
  // Taken out first, so a listener may call OnComplete without disturbing this loop.
  auto listeners = std::move(onCompleted_);
  onCompleted_.clear();
  for (auto& l : listeners) l(Stopped);
  Coroutine = Engine::Routine();
}

Engine::Routine CoroutineHandler::Wrapper(std::shared_ptr<CoroutineHandler> self) {
  while (self->Running) {
    if (self->Paused) {
      co_yield Engine::NextStep{};
      continue;
    }
    bool yielded = false;
    try {
      yielded = self->Coroutine.MoveNext();
    } catch (const std::exception& e) {
      // The wrapped routine failed: report it and finish as a natural end would.
      Engine::Debug::LogException(e);
    }
    if (!yielded) {
      self->Running = false;
      break;
    }
    co_yield Engine::YieldValue(self->Coroutine.Current());
  }
  self->Finish();
}

std::shared_ptr<CoroutineHandler> CoroutineEx::Start(Engine::Routine routine) {
  auto h = std::make_shared<CoroutineHandler>(std::move(routine));
  h->Start();
  return h;
}

}  // namespace T7Framework::Utils
