#pragma once
// The pointer as the frame sees it: position in screen pixels (y from the top), the
// buttons held, and which of them went down or up since the previous frame.
//
// Events are queued by an input source (the window, or a test) and take effect together
// at the start of the next frame (the pump phase), so every reader in one frame sees the
// same state. A press and a release queued for the same frame both show (down and up in
// that frame, not held after it). Touches (phones) follow the same rule: a touch that
// began shows as Began for one frame, then Stationary or Moved, and Ended or Canceled for
// the one frame after which it is gone.
#include <functional>

#include "Engine/Core/ProcessState.h"
#include "Engine/Core/Math.h"

namespace Engine {

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
  int fingerId = 0;
  Vector2 position;
  Vector2 deltaPosition;  // since the previous frame
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  static Vector2 mousePosition();
  static bool GetMouseButton(int button);      // held
  static bool GetMouseButtonDown(int button);  // went down this frame
  static bool GetMouseButtonUp(int button);    // went up this frame
  static float mouseScrollDelta();             // wheel this frame, positive away from the user
  static int touchCount();
  // Throws std::out_of_range for an index outside 0 .. touchCount() - 1.
  static Touch GetTouch(int index);

  // ---- feeding ----
  static void QueueMove(float x, float y);
  static void QueueButton(int button, bool down);
  static void QueueScroll(float delta);
  // Began adds a touch; Moved, Ended and Canceled act on the touch of that finger.
  static void QueueTouch(int fingerId, TouchPhase phase, float x, float y);
  // A whole click at a point (move, press, release), for tests and scripted input.
  static void QueueClick(float x, float y);

  // Polled at the start of every frame, before the queued events are applied (the window
  // reads its system events here). Returns an id for RemoveSource.
  static int AddSource(std::function<void()> poll);
  static void RemoveSource(int id);

  static constexpr int kButtons = 3;

 private:
  // Back to what a fresh process has; run by Engine::ResetProcessState.
  static void ResetState();
  static const Engine::ProcessStateReset processReset_;
};

inline const Engine::ProcessStateReset Input::processReset_{
    "Input", Engine::ResetStage::EngineObjects, &Input::ResetState};

}  // namespace Engine
