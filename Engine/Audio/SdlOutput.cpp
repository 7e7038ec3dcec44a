/*
 * Plays the mixer's output through an SDL audio device. Start opens the device and stores the
 * render function, which SDL then reaches through Callback on its own audio thread. Poll notices a
 * lost device and reports it, and Stop closes whatever is open.
 */
#include <SDL.h>

#include <cstring>
#include <stdexcept>

#include "Engine/Audio/AudioOutput.h"
#include "Engine/Audio/Mixing.h"

namespace Engine::Audio {

SdlOutput::SdlOutput() = default;

SdlOutput::~SdlOutput() { Stop(); }

void SdlOutput::Start(RenderFn render) {
  Stop();
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    throw std::runtime_error(std::string("the audio device cannot be opened: ") + SDL_GetError());
  // Set before the device is opened, because Callback calls it without a check. The device opens
  // paused and is released at the end of Start.
  render_ = std::move(render);
  SDL_AudioSpec want{};
  want.freq = kMixRate;
  want.format = AUDIO_F32SYS;
  want.channels = kMixChannels;
  want.samples = 512;
  want.callback = &SdlOutput::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts our format to whatever the device takes.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    render_ = nullptr;
    throw std::runtime_error(std::string("the audio device cannot be opened: ") + SDL_GetError());
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  driver_ = driver ? driver : "";
  SDL_PauseAudioDevice(device_, 0);
}

void SdlOutput::Stop() {
  if (device_ != 0) {
    // Closing comes before `render_` is cleared, or a running callback could call an empty
    // function.
    SDL_CloseAudioDevice(device_);  // waits for a callback in progress
    device_ = 0;
  }
  render_ = nullptr;
}

void SdlOutput::Poll() {
  if (device_ != 0 && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) {
    // The device went away (unplugged headphones): the frame thread reopens it.
    SDL_CloseAudioDevice(device_);
    // Cleared before the report, so a Stop or Start that follows does not close the device again.
    device_ = 0;
    ReportDeviceChanged();
  }
}

std::string SdlOutput::name() const { return "sdl" + (driver_.empty() ? std::string() : ":" + driver_); }

void SdlOutput::Callback(void* user, std::uint8_t* stream, int len) {
  auto* self = static_cast<SdlOutput*>(user);
  // A frame is two floats, 8 bytes, so 4096 bytes make 512 frames.
  const int frames = len / static_cast<int>(sizeof(float) * kMixChannels);
  self->render_(reinterpret_cast<float*>(stream), frames);
}

}  // namespace Engine::Audio
