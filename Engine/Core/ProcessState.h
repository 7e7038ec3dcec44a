#pragma once
// The one reset point of the process-wide state.
//
// Engine services and shell services alike (static classes, singletons, the scene) live
// until the process ends; a real run never resets them. Each one that holds state
// registers here, beside its definition, how it returns to what a fresh process has, and
// ResetProcessState() runs them all. Tests call it between cases (the shared fixture does,
// before and after each), and a case that stands for a restart of some services names them.
//
// Registrations are static objects in the .cpp files that define the state, so a service
// that a program links is always registered; one it does not link has nothing to reset.
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace Engine {

// Resets run stage by stage in this order: work in flight is cancelled first, then the
// services built on the engine from the top down, then the engine's own objects, and the
// application's settings last (directories, platform, quit state).
enum class ResetStage : int { Work = 0, Launch = 1, Services = 2, Configuration = 3, EngineObjects = 4, Core = 5 };

class ProcessStateReset {
 public:
  // `name` is the class or service name that ResetProcessState({...}) accepts.
  ProcessStateReset(std::string name, ResetStage stage, std::function<void()> reset);
  ProcessStateReset(const ProcessStateReset&) = delete;
  ProcessStateReset& operator=(const ProcessStateReset&) = delete;
};

// Every registered reset, stage by stage. Frame thread only.
void ResetProcessState();
// Only the named ones, in stage order. An unknown name is a std::invalid_argument that lists
// the registered names (it was misspelt, or the program does not link that service).
void ResetProcessState(std::initializer_list<std::string_view> names);

}  // namespace Engine
