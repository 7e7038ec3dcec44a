#pragma once
// The switch of the protocol traffic view. Off by default; Enable turns recording on
// (LuaManager.Watch records only while `enabled`) and puts the overlay on screen once for
// the rest of the process. Scripts may write `enabled` to stop or resume recording, and to
// record before the overlay is asked for; the overlay stays.
#include "Engine/Core/ProcessState.h"

namespace BRXGame {

class ProtocolsListener {
 public:
  static inline bool enabled = false;

  static void Enable();
  // What a script's write of `enabled` does: sets the flag and lets LuaManager.Watch see it.
  static void SetEnabled(bool on);
  // Whether the overlay exists (it goes with its scene object).
  static bool OverlayExists();

 private:
  static void Connect();
};

// A fresh process records nothing; the overlay goes with the scene.
inline const Engine::ProcessStateReset kProtocolsListenerReset{"ProtocolsListener", Engine::ResetStage::Services,
                                                               [] { ProtocolsListener::enabled = false; }};

}  // namespace BRXGame
