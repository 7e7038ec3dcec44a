#pragma once
// The switch of the protocol traffic view. Off by default; Enable turns recording on
// (LuaManager.Watch records only while `enabled`) and puts the overlay on screen once for
// the rest of the process. Scripts may write `enabled` to stop or resume recording; the
// overlay stays.
namespace BRXGame {

class ProtocolsListener {
 public:
  static inline bool enabled = false;

  static void Enable();
  // Whether the overlay exists (it goes with its scene object).
  static bool OverlayExists();
};

}  // namespace BRXGame
