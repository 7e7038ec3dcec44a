#pragma once
// The web-service front end in use. GameConfig::PHPUrls lists the front ends (host with
// an optional ":port", no scheme); one of them is chosen by Pick, and every directory
// query builds its address from GetCdn, which moves on to the next front end once a
// caller has reported a failure by setting Dirty. The API base comes from the first entry
// of GameConfig::APIUrls and never rotates.
//
// On channels "1000" and "2000" Pick probes every front end at once ("checkspeed.txt")
// and the first to answer without error wins. It gives up with false when every probe
// has failed, or after PickTimeoutSeconds of real time, so a launch with no
// reachable front end reaches its retry dialog instead of waiting for ever.
//
// Frame thread only. An empty PHPUrls or APIUrls list makes Pick and GetCdn throw.
#include <functional>
#include <string>

#include "Engine/Core/ProcessState.h"
#include "Engine/Async/Routine.h"
#include "Engine/Async/Task.h"

namespace T7Framework::Network::PHP {

class PHP_URL {
 public:
  // Empty while no front end is chosen.
  static const std::string& Base() { return s_base; }
  static const std::string& Cdn() { return s_cdn; }
  static const std::string& Api() { return s_api; }
  static bool Dirty() { return s_dirty; }
  static void SetDirty(bool dirty) { s_dirty = dirty; }

  static Engine::Async::Task<bool> Pick(std::function<void(int)> progress = {});
  // One probe; wins the pick when it is the first to get an answer without error.
  static Engine::Routine Check(std::string url, int index);
  // The CDN base after any pending rotation.
  static std::string GetCdn();

  static inline double PickTimeoutSeconds = 10.0;

  // Index of the current front end (diagnostics and tests).
  static int AutoSeed() { return s_autoSeed; }

 private:
  static inline std::string s_base;
  static inline std::string s_cdn;
  static inline std::string s_api;
  static inline bool s_dirty = false;
  static inline int s_autoSeed = 0;
  // Bumped by every Pick, so that a probe still running from an earlier pick that gave
  // up cannot decide the current one.
  static inline int s_pickRound = 0;

  // Back to what a fresh process has; run by Engine::ResetProcessState.
  static void ResetState();
  static const Engine::ProcessStateReset processReset_;
};

inline const Engine::ProcessStateReset PHP_URL::processReset_{
    "PHP_URL", Engine::ResetStage::Services, &PHP_URL::ResetState};

}  // namespace T7Framework::Network::PHP
