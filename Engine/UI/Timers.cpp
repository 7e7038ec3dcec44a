/*
 * Runs timers and value tweens from one hook on the main frame loop, installed when the first
 * tween starts or the timer list is first fetched. Each update advances tweens before timers, both
 * by the same scaled frame time. Both walks go over a copied list of shared pointers, so callbacks
 * may add or remove entries freely; what is added to a list during its own walk waits for the next
 * one. Removal sets a flag that the walk checks, and flagged entries are erased from the real list
 * afterwards.
 */
#include "Engine/UI/Timers.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/FrameLoop.h"
#include "Engine/Core/Time.h"
#include "Engine/UI/Root.h"

namespace Engine::UI {

namespace {
// Never destroyed: UI objects released late at exit still end their tweens here.
std::vector<std::shared_ptr<Tweener>>& Tweens() {
  static auto* list = new std::vector<std::shared_ptr<Tweener>>();
  return *list;
}
}  // namespace

void InstallFrameHook() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  FrameLoop::Main().Add(FramePhase::Update, [] {
    double dt = Time::deltaTime();
    Tween::Advance(dt);
    Timers::inst().Advance(dt);
  });
  // After every script's update: holders report the clipping group they are drawn in.
  FrameLoop::Main().Add(FramePhase::LateUpdate, [] { Root::Instance().RenderFrame(); });
}

// ---- Timers ----

Timers& Timers::inst() {
  static auto* timers = new Timers();
  InstallFrameHook();
  return *timers;
}

int Timers::Add(double interval, int repeat, std::function<void()> callback) {
  int id = nextId_++;
  // Negative arguments become 0: the interval then means every frame, the repeat count means no
  // limit.
  entries_.push_back(std::make_shared<Entry>(Entry{id, interval < 0 ? 0 : interval, repeat < 0 ? 0 : repeat, 0,
                                                   std::move(callback)}));
  return id;
}

bool Timers::Exists(int id) const {
  return std::any_of(entries_.begin(), entries_.end(), [id](auto& e) { return e->id == id && !e->removed; });
}

void Timers::Remove(int id) {
  // The flag matters as well as the erase: a running Advance still holds this entry in its
  // snapshot and skips it by the flag.
  for (auto& e : entries_)
    if (e->id == id) e->removed = true;
  std::erase_if(entries_, [](auto& e) { return e->removed; });
}

void Timers::Clear() {
  for (auto& e : entries_) e->removed = true;
  entries_.clear();
}

std::size_t Timers::count() const { return entries_.size(); }

void Timers::Advance(double dt) {
  auto snapshot = entries_;
  for (auto& e : snapshot) {
    if (e->removed) continue;
    e->elapsed += dt;
    // With interval 0.5 and a frame of 1.2, the callback runs once and 0.2 is carried over to the
    // next frame.
    if (e->elapsed < e->interval) continue;
    // One call per frame at most, however far the frame overshot the interval.
    e->elapsed = e->interval > 0 ? std::fmod(e->elapsed, e->interval) : 0;
    // Marked before the callback runs, so Exists already gives false inside the last call. A
    // repeat of 0 is never counted down.
    if (e->repeat > 0 && --e->repeat == 0) e->removed = true;
    if (e->callback) e->callback();
  }
  std::erase_if(entries_, [](auto& e) { return e->removed; });
}

// ---- Tween ----

void Tweener::Kill(bool complete) {
  if (done_) return;
  if (complete) {
    elapsed_ = duration_;
    Finish();
  } else {
    done_ = true;
  }
}

void Tweener::Advance(double dt) {
  if (done_) return;
  elapsed_ += dt;
  if (elapsed_ >= duration_) {
    Finish();
    return;
  }
  // From 10 to 20 over 2 seconds, 0.5 seconds in gives 12.5. A duration of 0 has already finished
  // above, so the division never sees it.
  value_ = from_ + static_cast<float>((to_ - from_) * (elapsed_ / duration_));
  if (onUpdate_) onUpdate_(value_);
}

void Tweener::Finish() {
  // Set before the callbacks, so a Kill from inside them returns at once and the completion cannot
  // run twice.
  done_ = true;
  value_ = to_;
  if (onUpdate_) onUpdate_(value_);
  if (onComplete_) onComplete_();
}

std::shared_ptr<Tweener> Tween::To(float from, float to, double duration) {
  InstallFrameHook();
  auto t = std::make_shared<Tweener>();
  t->from_ = from;
  t->to_ = to;
  t->value_ = from;
  t->duration_ = duration;
  Tweens().push_back(t);
  return t;
}

void Tween::Kill(const UIObject* target, bool complete) {
  // Completion callbacks may start new tweens and grow the real list, hence the copy.
  auto snapshot = Tweens();
  for (auto& t : snapshot)
    if (t->target_ == target) t->Kill(complete);
  std::erase_if(Tweens(), [](auto& t) { return t->done_; });
}

bool Tween::IsTweening(const UIObject* target) {
  return std::any_of(Tweens().begin(), Tweens().end(), [target](auto& t) { return t->target_ == target && !t->done_; });
}

std::size_t Tween::count() {
  return static_cast<std::size_t>(std::count_if(Tweens().begin(), Tweens().end(), [](auto& t) { return !t->done_; }));
}

void Tween::Advance(double dt) {
  auto snapshot = Tweens();
  for (auto& t : snapshot) t->Advance(dt);
  std::erase_if(Tweens(), [](auto& t) { return t->done_; });
}

void Tween::Clear() {
  for (auto& t : Tweens()) t->done_ = true;
  Tweens().clear();
}

}  // namespace Engine::UI
