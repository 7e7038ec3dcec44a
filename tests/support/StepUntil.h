#pragma once
// Steps frames until a condition holds: network events arrive only inside the frame's
// pump, so tests wait for them by stepping. Gives up after `seconds` of real time.
#include <chrono>

#include "Engine/Core/FrameLoop.h"

namespace t7test {

template <class F>
bool StepUntil(F done, double seconds = 5) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    Engine::FrameLoop::Main().Step(1.0 / 60);
  }
  return true;
}

}  // namespace t7test
