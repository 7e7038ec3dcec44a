#pragma once
// The desktop stand-in of the phone's native SDK layer. Installed, it registers the player
// class (with its current activity) and the callback proxy class with the engine's Java
// bridge, so the shell runs its phone paths on a desktop.
//
// Every request the activity's "engineCallFunc" receives is recorded, in order, and
// answered by the profile on a later frame at the update point, never from inside the call;
// a handler that sends again is answered a frame later still. Unsolicited messages and
// errors pushed by tests and scripts travel the same way. Work that a real layer does on
// its own threads hands its deliveries to `Post`, which any thread may call; they are
// delivered on the frame thread.
//
// A request no profile rule or result takes is answered by the stand-in components
// (StandIns.h) when they know it, else with an empty success.
//
// Deliveries go through the registered callback proxy; before one is registered, through
// calls by name on the scene object "ZQSDK". A delivery whose receiver throws is logged
// and dropped.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Engine/Core/ProcessState.h"
#include "tools/nativesdk/Profile.h"

namespace Tools::NativeSdk {

// The inbound entry a delivery uses: the proxy's methods or the scene object's.
enum class Entry {
  DealDone,     // proxy "onSDKDealDone"
  DealFail,     // proxy "onSDKDealFail"
  Error,        // proxy "onZQSDKError"
  Message,      // proxy "onZQSDKMsg"
  Receipt,      // scene object "ReceivePlatformReceipt"
  PhoneError,   // scene object "onZQPhoneError"
  PhoneMessage  // scene object "onRecZQPhoneMsg"
};

struct ReceivedRequest {
  std::string text;  // as received
  bool parsed = false;
  std::string mainOrder, subOrder, args;
  std::int64_t callbackId = 0;
};

class NativeSdk {
 public:
  static void Install(Profile profile);
  static void Uninstall();
  static bool Installed();

  // Every request received so far, in order.
  static std::vector<ReceivedRequest> Received();
  // Deliveries waiting for their frame.
  static std::size_t Pending();
  // Forgets what was received and drops every waiting delivery.
  static void Clear();

  // An unsolicited message or error, delivered after `delayFrames` frames (at least 1).
  static void PushMessage(const std::string& mainOrder, const std::string& subOrder, const std::string& msg,
                          int delayFrames = 1);
  static void PushError(std::int32_t errCode, const std::string& errMsg, int delayFrames = 1);
  // A text handed to an entry as it is, well-formed or not.
  static void PushRaw(Entry entry, const std::string& text, int delayFrames = 1);
  // From any thread: delivered on the frame thread from the next frame on.
  static void Post(Entry entry, std::string text);

 private:
  static void ResetState();
  static const Engine::ProcessStateReset processReset_;
};

inline const Engine::ProcessStateReset NativeSdk::processReset_{"NativeSdk", Engine::ResetStage::Work,
                                                               &NativeSdk::ResetState};

}  // namespace Tools::NativeSdk
