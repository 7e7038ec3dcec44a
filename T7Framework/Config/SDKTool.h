#pragma once
// Numbered launch steps for the maker's step trace, and the device and attribution ids
// fetched during the launch.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Core/ProcessState.h"

namespace T7Framework {

class SDKTool {
 public:
  static inline std::string AF_Id;
  static inline std::string DEVICE_ID;
  static inline float firstTraceTime = -1;
  static inline float lastTraceTime = -1;

  static void TraceGameStep(const std::string& _uid, std::int64_t _pid, int _stepId, const std::string& _extend = "");

  // What one call measured, for observers (the terminal progress view, tests). `mark2` is
  // the text that goes into the report.
  struct StepReport {
    std::string uid;
    std::int64_t pid = 0;
    int stepId = 0;
    std::string extend;
    std::string mark2;
    bool sent = false;  // only mobile release builds send
  };
  using Observer = std::function<void(const StepReport&)>;
  static int AddObserver(Observer o);
  static void RemoveObserver(int id);

  // Sends a filled report on mobile release builds; set by the SDK bridge when it starts.
  static inline std::function<void(const StepReport&)> sender;

 private:
  // Back to what a fresh process has; run by Engine::ResetProcessState.
  static void ResetState();
  static const Engine::ProcessStateReset processReset_;
};

inline const Engine::ProcessStateReset SDKTool::processReset_{
    "SDKTool", Engine::ResetStage::Configuration, &SDKTool::ResetState};

}  // namespace T7Framework
