#pragma once
// Where the mixed sound goes. An output pulls blocks of interleaved stereo floats at the
// mixing rate from a render function, on a thread of its own (the mixing thread), and
// paces itself like a sound card: the null output consumes them in real time and drops
// them, so headless runs keep true timing; the capture output keeps them for tests to
// read back; the SDL output plays them on the audio device.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Engine::Audio {

class AudioOutput {
 public:
  // Called on the mixing thread; must fill `frames` frames of `out`.
  using RenderFn = std::function<void(float* out, int frames)>;

  virtual ~AudioOutput() = default;
  // Starts pulling. Throws std::runtime_error when the device cannot be opened.
  virtual void Start(RenderFn render) = 0;
  // Stops pulling; when it returns, the render function is not running and will not run.
  virtual void Stop() = 0;
  virtual std::string name() const = 0;
  // Frame thread, once per frame: lets a device-backed output notice it went away.
  virtual void Poll() {}

  // True once after the output's device changed or was lost (frame thread).
  bool TakeDeviceChanged() { return deviceChanged_.exchange(false); }
  // Tells the frame thread the device changed (any thread; tests use it to stand for one).
  void ReportDeviceChanged() { deviceChanged_.store(true); }

 private:
  std::atomic<bool> deviceChanged_{false};
};

// A paced render thread: blocks of `blockFrames` at the mixing rate, each handed to
// `Consume` and then waited out in real time (`paced`), or as fast as they render.
class ThreadedOutput : public AudioOutput {
 public:
  explicit ThreadedOutput(bool paced, int blockFrames = 480);
  ~ThreadedOutput() override;
  void Start(RenderFn render) override;
  void Stop() override;

 protected:
  // Mixing thread: the block just rendered.
  virtual void Consume(const float* block, int frames) = 0;

 private:
  void Run();
  bool paced_;
  int blockFrames_;
  RenderFn render_;
  std::vector<float> block_;
  std::atomic<bool> running_{false};
  std::thread thread_;
};

class NullOutput : public ThreadedOutput {
 public:
  explicit NullOutput(bool paced = true) : ThreadedOutput(paced) {}
  std::string name() const override { return "null"; }

 protected:
  void Consume(const float*, int) override {}
};

// Keeps what was mixed, up to `seconds` of it (allocated up front; later blocks are
// dropped once it is full). `manual`: no thread; whoever holds the output renders with
// RenderNow, so a test decides exactly how much sound passes between its frames.
class CaptureOutput : public ThreadedOutput {
 public:
  explicit CaptureOutput(double seconds = 30, bool manual = false);
  std::string name() const override { return "capture"; }
  void Start(RenderFn render) override;
  void Stop() override;

  // Manual mode: renders `frames` frames now, on the calling thread.
  void RenderNow(int frames);
  // Everything captured so far, interleaved stereo at the mixing rate.
  std::vector<float> Captured() const;
  std::uint64_t capturedFrames() const { return frames_.load(std::memory_order_acquire); }
  // Forgets what was captured (frame thread, while it is safe to say "from here on").
  void Clear() { frames_.store(0, std::memory_order_release); }

 protected:
  void Consume(const float* block, int frames) override;

 private:
  bool manual_;
  RenderFn manualRender_;
  std::vector<float> manualBlock_;
  std::vector<float> data_;
  std::atomic<std::uint64_t> frames_{0};
};

// The SDL2 audio device (the system's default output, or SDL's own driver choice from
// SDL_AUDIODRIVER, such as "disk" for a file). SDL converts to whatever the device takes.
class SdlOutput : public AudioOutput {
 public:
  SdlOutput();
  ~SdlOutput() override;
  void Start(RenderFn render) override;
  void Stop() override;
  void Poll() override;
  std::string name() const override;

 private:
  static void Callback(void* user, std::uint8_t* stream, int len);
  RenderFn render_;
  std::uint32_t device_ = 0;
  std::string driver_;
};

}  // namespace Engine::Audio
