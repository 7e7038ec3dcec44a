#include "Engine/Audio/AudioSystem.h"

#include <cstdlib>
#include <map>

#include "Engine/Audio/AudioSettings.h"
#include "Engine/Core/FrameLoop.h"
#include "Engine/Core/Log.h"

namespace Engine::Audio {
namespace {

// Never destroyed: components that unsubscribe while the scene is torn down at exit may
// come after the end of static storage.
std::map<int, AudioSettings::ConfigurationHandler>& Handlers() {
  static auto* handlers = new std::map<int, AudioSettings::ConfigurationHandler>();
  return *handlers;
}
int g_nextHandler = 1;

}  // namespace

AudioSystem& AudioSystem::Get() {
  // Never destroyed: the mixing thread is stopped at exit (below) before the objects whose
  // clips it may still be reading go, and the holds it reads through stay valid to the end.
  static AudioSystem* system = [] {
    auto* s = new AudioSystem();
    std::atexit([] {
      // The thread stops; the output object stays, so a player let go later only queues.
      if (auto& out = AudioSystem::Get().output_) out->Stop();
    });
    return s;
  }();
  return *system;
}

AudioSystem::AudioSystem() : holds_(kMaxVoices) {
  for (int i = kMaxVoices - 1; i >= 0; --i) freeSlots_.push_back(i);
  for (int i = kMaxGroups - 1; i >= 0; --i) freeGroups_.push_back(i);
}

int AudioSystem::AcquireSlot() {
  if (freeSlots_.empty()) return -1;
  int s = freeSlots_.back();
  freeSlots_.pop_back();
  return s;
}

void AudioSystem::ReleaseSlot(int slot) {
  Stop(slot);
  freeSlots_.push_back(slot);
}

void AudioSystem::Send(const Command& c) {
  EnsureOutput();
  ++sent_;
  if (!overflow_.empty() || !core_.Push(c)) overflow_.push_back(c);
}

void AudioSystem::Flush() {
  while (!overflow_.empty() && core_.Push(overflow_.front())) overflow_.pop_front();
}

void AudioSystem::Play(int slot, std::uint32_t generation, std::shared_ptr<AudioClip> clip, double startFrame,
                       bool loop, float volume, int group) {
  Hold next;
  next.clip = std::move(clip);
  if (next.clip->isStreamed()) next.cursor = std::make_unique<StreamCursor>(next.clip->channels());
  Command c;
  c.kind = Command::Kind::Play;
  c.slot = static_cast<std::uint16_t>(slot);
  c.generation = generation;
  c.clip = next.clip.get();
  c.cursor = next.cursor.get();
  c.value = startFrame;
  c.loop = loop;
  c.group = group;
  // The volume goes in its own command: `value` of a play is its start frame.
  Command vol;
  vol.kind = Command::Kind::Volume;
  vol.slot = c.slot;
  vol.value = volume;
  Send(vol);
  Send(c);
  retired_.push_back({sent_, std::move(holds_[slot])});
  holds_[slot] = std::move(next);
}

void AudioSystem::Stop(int slot) {
  Command c;
  c.kind = Command::Kind::Stop;
  c.slot = static_cast<std::uint16_t>(slot);
  Send(c);
  if (holds_[slot].clip) retired_.push_back({sent_, std::move(holds_[slot])});
  holds_[slot] = Hold{};
}

int AudioSystem::AddGroup(int parent) {
  if (freeGroups_.empty()) return -1;
  int g = freeGroups_.back();
  freeGroups_.pop_back();
  core_.SetGroupVolume(g, 1);
  core_.SetGroupParent(g, parent);
  return g;
}

void AudioSystem::RemoveGroup(int group) {
  core_.SetGroupVolume(group, 1);
  core_.SetGroupParent(group, -1);
  freeGroups_.push_back(group);
}

void AudioSystem::EnsureOutput() {
  if (hook_ == 0) hook_ = FrameLoop::Main().AddPump([] { AudioSystem::Get().Pump(); });
  if (started_) return;
  if (!output_) output_ = std::make_unique<NullOutput>();
  output_->Start([this](float* out, int frames) { Render(out, frames); });
  started_ = true;
}

void AudioSystem::SetOutput(std::unique_ptr<AudioOutput> output) {
  if (output_) output_->Stop();
  started_ = false;
  output_ = std::move(output);
  EnsureOutput();
}

AudioOutput& AudioSystem::output() {
  EnsureOutput();
  return *output_;
}

void AudioSystem::RestartOutput() {
  if (output_) output_->Stop();
  started_ = false;
  try {
    EnsureOutput();
  } catch (const std::exception& e) {
    // No device now: sound goes nowhere, in real time, until the next reset finds one.
    Debug::LogWarning(std::string(e.what()) + "; playing into the null output");
    output_ = std::make_unique<NullOutput>();
    EnsureOutput();
  }
}

void AudioSystem::Pump() {
  Flush();
  const std::uint64_t applied = core_.applied();
  while (!retired_.empty() && retired_.front().tag <= applied) retired_.pop_front();
  if (output_) {
    output_->Poll();
    if (output_->TakeDeviceChanged()) {
      // Handlers may add or remove handlers.
      auto handlers = Handlers();
      for (auto& [id, h] : handlers) h(true);
    }
  }
}

void AudioSystem::Reset() {
  if (output_) output_->Stop();
  output_.reset();
  started_ = false;
  core_.Clear();
  overflow_.clear();
  retired_.clear();
  for (auto& h : holds_) h = Hold{};
  freeSlots_.clear();
  for (int i = kMaxVoices - 1; i >= 0; --i) freeSlots_.push_back(i);
  freeGroups_.clear();
  for (int i = kMaxGroups - 1; i >= 0; --i) freeGroups_.push_back(i);
  sent_ = core_.pushed();
  ++epoch_;
  Handlers().clear();
}

// Runs after the scene's reset, whose players let go of their slots on the way out.
const ProcessStateReset g_reset{"AudioSettings", ResetStage::Core, [] { AudioSystem::Get().Reset(); }};

int AudioSettings::outputSampleRate() { return kMixRate; }
void AudioSettings::SetOutput(std::unique_ptr<AudioOutput> output) { AudioSystem::Get().SetOutput(std::move(output)); }
AudioOutput& AudioSettings::output() { return AudioSystem::Get().output(); }
void AudioSettings::Reset() { AudioSystem::Get().RestartOutput(); }

int AudioSettings::OnConfigurationChanged(ConfigurationHandler handler) {
  int id = g_nextHandler++;
  Handlers()[id] = std::move(handler);
  AudioSystem::Get().output();  // the pump that raises the event runs from now on
  return id;
}

void AudioSettings::RemoveHandler(int id) { Handlers().erase(id); }

}  // namespace Engine::Audio
