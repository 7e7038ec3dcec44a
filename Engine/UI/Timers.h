#pragma once
// Timers and tweens of the UI, advanced once per frame at the update point by scaled frame
// time (Time::deltaTime), so a paused game (time scale 0) pauses them too.
#include <functional>
#include <memory>
#include <vector>

namespace Engine::UI {

class UIObject;

class Timers {
 public:
  static Timers& inst();

  // Calls `callback` every `interval` seconds, `repeat` times (0: until removed). An
  // interval of 0 calls it once per frame. Returns an id for Remove.
  int Add(double interval, int repeat, std::function<void()> callback);
  // Once, at the next frame's update point.
  int CallLater(std::function<void()> callback) { return Add(0, 1, std::move(callback)); }
  bool Exists(int id) const;
  void Remove(int id);
  void Clear();
  std::size_t count() const;

  void Advance(double dt);

 private:
  struct Entry {
    int id;
    double interval;
    int repeat;
    double elapsed = 0;
    std::function<void()> callback;
    bool removed = false;
  };
  std::vector<std::shared_ptr<Entry>> entries_;
  int nextId_ = 1;
};

// One value moving from `from` to `to` over `duration` seconds, linearly.
class Tweener {
 public:
  Tweener& OnUpdate(std::function<void(float value)> fn) {
    onUpdate_ = std::move(fn);
    return *this;
  }
  Tweener& OnComplete(std::function<void()> fn) {
    onComplete_ = std::move(fn);
    return *this;
  }
  // Killed with the object: disposing the target ends the tween without completing it.
  Tweener& SetTarget(const UIObject* target) {
    target_ = target;
    return *this;
  }
  const UIObject* target() const { return target_; }

  float value() const { return value_; }
  float endValue() const { return to_; }
  bool isDone() const { return done_; }
  // Stops the tween; with `complete` it jumps to the end value and calls the completion.
  void Kill(bool complete = false);

 private:
  friend class Tween;
  void Advance(double dt);
  void Finish();

  float from_ = 0, to_ = 0, value_ = 0;
  double duration_ = 0, elapsed_ = 0;
  bool done_ = false;
  const UIObject* target_ = nullptr;
  std::function<void(float)> onUpdate_;
  std::function<void()> onComplete_;
};

class Tween {
 public:
  // Starts at once; the first value change comes with the next frame. A duration of 0
  // or less completes at the next frame.
  static std::shared_ptr<Tweener> To(float from, float to, double duration);
  static void Kill(const UIObject* target, bool complete = false);
  static bool IsTweening(const UIObject* target);
  static std::size_t count();
  static void Advance(double dt);
  static void Clear();
};

// Installs the per-frame hook that advances timers and tweens (once per process; every
// entry point above calls it).
void InstallFrameHook();

}  // namespace Engine::UI
