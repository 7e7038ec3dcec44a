#pragma once
// The scene object that runs frame-stepped routines for code that has no component of its
// own, and the handle that lets such a routine be paused, resumed, stopped and observed.
#include <functional>
#include <memory>
#include <vector>

#include "Engine/Async/Routine.h"
#include "T7Framework/Utils/Singleton.h"

namespace T7Framework::Utils {

class CoroutineManager : public MonoSingleton<CoroutineManager> {
 public:
  static const char* ClassName() { return "CoroutineManager"; }
  Engine::RoutineHandle Run(Engine::Routine routine);
};

class CoroutineHandler : public std::enable_shared_from_this<CoroutineHandler> {
 public:
  using FinishedHandler = std::function<void(bool stopped)>;

  explicit CoroutineHandler(Engine::Routine routine = {});

  Engine::Routine Coroutine;
  bool Paused = false;
  bool Running = false;
  bool Stopped = false;

  void Start();
  void Pause() { Paused = true; }
  void Resume() { Paused = false; }
  void Stop() {
    Running = false;
    Stopped = true;
  }
  CoroutineHandler& OnComplete(FinishedHandler handler);
  void Finish();

  std::size_t ListenerCount() const { return onCompleted_.size(); }

 private:
  static Engine::Routine Wrapper(std::shared_ptr<CoroutineHandler> self);
  std::vector<FinishedHandler> onCompleted_;
};

class CoroutineEx {
 public:
  static std::shared_ptr<CoroutineHandler> Start(Engine::Routine routine);
};

}  // namespace T7Framework::Utils
