#pragma once
// The frame-thread side of the mixing core: voice slots, the command queue with its
// overflow, and keeping clips alive until the mixing thread has let go of them. Used by
// AudioSource, AudioMixer and AudioSettings; nothing else needs it.
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioOutput.h"
#include "Engine/Audio/Mixing.h"

namespace Engine::Audio {

class AudioSystem {
 public:
  static AudioSystem& Get();

  // Bumped by every reset: slots and groups handed out before belong to no one now.
  std::uint64_t epoch() const { return epoch_; }

  int AcquireSlot();  // -1 when every slot is taken
  void ReleaseSlot(int slot);
  std::uint32_t NextGeneration() { return ++generation_ == 0 ? ++generation_ : generation_; }

  // Starts `clip` on `slot`; keeps the clip (and a stream cursor) alive while it may sound.
  void Play(int slot, std::uint32_t generation, std::shared_ptr<AudioClip> clip, double startFrame, bool loop,
            float volume, int group);
  void Stop(int slot);
  void Send(const Command& c);

  int AddGroup(int parent);  // -1 when the table is full
  void RemoveGroup(int group);
  MixerCore& core() { return core_; }

  void SetOutput(std::unique_ptr<AudioOutput> output);
  AudioOutput& output();
  void RestartOutput();

  // Frame thread, once per frame: hands over queued commands, frees what the mixing
  // thread no longer uses, and reports a device change.
  void Pump();
  void Reset();

 private:
  AudioSystem();
  void EnsureOutput();
  void Flush();
  void Render(float* out, int frames) { core_.Render(out, frames); }

  struct Hold {
    std::shared_ptr<AudioClip> clip;
    std::unique_ptr<StreamCursor> cursor;
  };
  struct Retired {
    std::uint64_t tag;
    Hold hold;
  };

  MixerCore core_;
  std::unique_ptr<AudioOutput> output_;
  bool started_ = false;
  std::vector<int> freeSlots_;
  std::vector<int> freeGroups_;
  std::vector<Hold> holds_;
  std::deque<Command> overflow_;
  std::uint64_t sent_ = 0;  // commands given to Send (overflow included)
  std::deque<Retired> retired_;
  std::uint32_t generation_ = 0;
  std::uint64_t epoch_ = 1;
  int hook_ = 0;
};

}  // namespace Engine::Audio
