#pragma once
// Frame time as the scripts and services read it.
#include <cstdint>

#include "Engine/Core/ProcessState.h"

namespace Engine {

class Time {
 public:
  static std::uint64_t frameCount() { return s_frameCount; }
  static double deltaTime() { return s_deltaTime; }             // scaled by timeScale
  static double unscaledDeltaTime() { return s_unscaledDelta; }
  static double time() { return s_time; }                        // scaled game time since start
  static double unscaledTime() { return s_unscaledTime; }
  static double realtimeSinceStartup();                          // wall clock since process start
  static double fixedDeltaTime() { return s_fixedDelta; }
  static void setFixedDeltaTime(double v) { s_fixedDelta = v > 0 ? v : s_fixedDelta; }
  static double timeScale() { return s_timeScale; }
  static void setTimeScale(double v) { s_timeScale = v < 0 ? 0 : v; }

 private:
  friend class FrameLoop;
  static inline std::uint64_t s_frameCount = 0;
  static inline double s_deltaTime = 0;
  static inline double s_unscaledDelta = 0;
  static inline double s_time = 0;
  static inline double s_unscaledTime = 0;
  static inline double s_fixedDelta = 0.02;
  static inline double s_fixedAccumulator = 0;
  static inline double s_timeScale = 1.0;

  // Back to what a fresh process has; run by Engine::ResetProcessState.
  static void ResetState();
  static const Engine::ProcessStateReset processReset_;
};

inline const Engine::ProcessStateReset Time::processReset_{"Time", Engine::ResetStage::Core, &Time::ResetState};

}  // namespace Engine
