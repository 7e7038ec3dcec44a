/*
 * Turns queued mouse, wheel and touch events into a state the getters read for a whole frame. The
 * Queue functions append to a pending list; BeginFrame, run by the frame loop as a pump, polls the
 * sources, clears the per-frame values and replays that list in order. One State object is shared
 * by everything here without a lock, so calls must not overlap between threads. The first queued
 * event or added source installs the pump.
 */
#include "Engine/DebugGui/Input.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "Engine/Core/FrameLoop.h"

namespace Engine {

namespace {

struct Move {
  float x, y;
};
struct ButtonEvent {
  int button;
  bool down;
};
struct Scroll {
  float delta;
};
struct TouchEvent {
  int finger;
  TouchPhase phase;
  float x, y;
};
using Event = std::variant<Move, ButtonEvent, Scroll, TouchEvent>;

struct State {
  Vector2 position;
  bool held[Input::kButtons] = {};
  bool down[Input::kButtons] = {};
  bool up[Input::kButtons] = {};
  float scroll = 0;
  std::vector<Touch> touches;
  std::vector<Event> queue;
  std::vector<std::pair<int, std::function<void()>>> sources;
  int nextSource = 1;
  bool installed = false;
};

// Created on first use and never deleted, so it stays usable while other static objects are
// destroyed at exit.
State& S() {
  static auto* s = new State();
  return *s;
}

bool Valid(int button) { return button >= 0 && button < Input::kButtons; }

void BeginFrame() {
  auto& s = S();
  // The loop walks a copy, so a poll may add or remove sources without invalidating it; one
  // removed during the loop is still polled this time. Events the polls queue are applied further
  // down, in the same frame.
  auto sources = s.sources;
  for (auto& [id, poll] : sources) poll();
  std::fill(std::begin(s.down), std::end(s.down), false);
  std::fill(std::begin(s.up), std::end(s.up), false);
  s.scroll = 0;
  // Touches that ended last frame are gone; the rest stand still unless moved below.
  std::erase_if(s.touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (auto& t : s.touches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
  auto events = std::move(s.queue);
  // A moved-from vector is only promised to be valid, not empty, hence the explicit clear.
  s.queue.clear();
  for (auto& e : events) {
    if (auto* m = std::get_if<Move>(&e)) {
      s.position = {m->x, m->y};
    } else if (auto* b = std::get_if<ButtonEvent>(&e)) {
      // Edges are judged against `held` as it stands at this event, so a repeated press gives no
      // second down. Press, release, press in one frame ends with down, up and held all true.
      if (b->down && !s.held[b->button]) s.down[b->button] = true;
      if (!b->down && s.held[b->button]) s.up[b->button] = true;
      s.held[b->button] = b->down;
    } else if (auto* w = std::get_if<Scroll>(&e)) {
      s.scroll += w->delta;
    } else if (auto* t = std::get_if<TouchEvent>(&e)) {
      auto it = std::find_if(s.touches.begin(), s.touches.end(), [&](const Touch& x) { return x.fingerId == t->finger; });
      if (t->phase == TouchPhase::Began) {
        if (it == s.touches.end()) s.touches.push_back(Touch{t->finger, {t->x, t->y}, {}, TouchPhase::Began});
      } else if (it != s.touches.end()) {
        // Several moves in one frame add up: from x 10 to 15 and then to 12, the delta goes 0, 5,
        // 2, which is the whole distance travelled since the frame began.
        it->deltaPosition = {it->deltaPosition.x + t->x - it->position.x, it->deltaPosition.y + t->y - it->position.y};
        it->position = {t->x, t->y};
        // A touch that began this frame stays Began for it, whatever moved it.
        if (it->phase != TouchPhase::Began || t->phase != TouchPhase::Moved) it->phase = t->phase;
      }
    }
  }
}

// The flag keeps the pump single: a second BeginFrame in the same frame would clear the edges the
// first had just set.
void Install() {
  auto& s = S();
  if (s.installed) return;
  s.installed = true;
  FrameLoop::Main().AddPump(BeginFrame);
}

void Queue(Event e) {
  Install();
  S().queue.push_back(e);
}

}  // namespace

Vector2 Input::mousePosition() { return S().position; }
bool Input::GetMouseButton(int button) { return Valid(button) && S().held[button]; }
bool Input::GetMouseButtonDown(int button) { return Valid(button) && S().down[button]; }
bool Input::GetMouseButtonUp(int button) { return Valid(button) && S().up[button]; }
float Input::mouseScrollDelta() { return S().scroll; }
int Input::touchCount() { return static_cast<int>(S().touches.size()); }
Touch Input::GetTouch(int index) {
  if (index < 0 || index >= touchCount())
    throw std::out_of_range("Input.GetTouch: index " + std::to_string(index) + " with " + std::to_string(touchCount()) +
                            " touches");
  return S().touches[static_cast<std::size_t>(index)];
}

void Input::QueueMove(float x, float y) { Queue(Move{x, y}); }
// Bad button numbers are dropped here because BeginFrame indexes its arrays with them unchecked.
void Input::QueueButton(int button, bool down) {
  if (Valid(button)) Queue(ButtonEvent{button, down});
}
void Input::QueueScroll(float delta) { Queue(Scroll{delta}); }
void Input::QueueTouch(int fingerId, TouchPhase phase, float x, float y) { Queue(TouchEvent{fingerId, phase, x, y}); }
void Input::QueueClick(float x, float y) {
  QueueMove(x, y);
  QueueButton(0, true);
  QueueButton(0, false);
}

int Input::AddSource(std::function<void()> poll) {
  Install();
  // Ids count up and are not reused, so an old id cannot remove a newer source.
  int id = S().nextSource++;
  S().sources.emplace_back(id, std::move(poll));
  return id;
}

void Input::RemoveSource(int id) {
  std::erase_if(S().sources, [id](auto& s) { return s.first == id; });
}

// Sources, the id counter and the installed flag are kept, so registered polls go on working after
// a reset.
void Input::ResetState() {
  auto& s = S();
  s.position = {};
  std::fill(std::begin(s.held), std::end(s.held), false);
  std::fill(std::begin(s.down), std::end(s.down), false);
  std::fill(std::begin(s.up), std::end(s.up), false);
  s.scroll = 0;
  s.touches.clear();
  s.queue.clear();
}

}  // namespace Engine
