#pragma once
// The audio system as the frame thread sees it: the output in use, the reset of the
// audio configuration, and the event raised when the output device changes.
//
// The system starts its output the first time something plays (the null output unless
// another was chosen) and keeps it until the process ends or its state is reset. Players
// and mixer groups talk to the mixing thread through it (Engine/Audio/Mixing.h); every
// function here is for the frame thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Engine/Audio/AudioOutput.h"
#include "Engine/Core/ProcessState.h"

namespace Engine::Audio {

class AudioSettings {
 public:
  static int outputSampleRate();
  // Replaces the output (the running one stops first); what plays carries on in the new one.
  static void SetOutput(std::unique_ptr<AudioOutput> output);
  // The output in use, started if it was not yet.
  static AudioOutput& output();
  // Restarts the output with the current configuration (a device is reopened); players
  // keep their state.
  static void Reset();

  // Raised on the frame thread with `deviceWasChanged` true when the output device
  // changed or was lost.
  using ConfigurationHandler = std::function<void(bool deviceWasChanged)>;
  static int OnConfigurationChanged(ConfigurationHandler handler);
  static void RemoveHandler(int id);
};

}  // namespace Engine::Audio
