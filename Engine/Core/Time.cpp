#include "Engine/Core/Time.h"

#include <chrono>

namespace Engine {
namespace {
const auto g_start = std::chrono::steady_clock::now();
}

double Time::realtimeSinceStartup() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - g_start).count();
}

void Time::ResetState() {
  s_frameCount = 0;
  s_deltaTime = s_unscaledDelta = s_time = s_unscaledTime = 0;
  s_fixedDelta = 0.02;
  s_fixedAccumulator = 0;
  s_timeScale = 1.0;
}

}  // namespace Engine
