#pragma once
// The handlers of one UI event (a click, a selection change).
//
// C++ callables cannot be compared, so a handler is removed by the id that Add returned;
// Clear drops them all. Handlers may add, remove or clear handlers while the event is being
// delivered: one removed that way is not called any more, even in the current delivery, and
// one added then is called from the next delivery on.
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace Engine::UI {

class EventListener {
 public:
  using Callback = std::function<void()>;

  int Add(Callback callback);
  // False when no handler has that id (already removed, or never added here).
  bool Remove(int id);
  // Replaces every handler with this one; returns its id.
  int Set(Callback callback);
  void Clear();

  bool isEmpty() const { return entries_.empty(); }
  std::size_t count() const { return entries_.size(); }

  // Delivers the event to every handler, in the order added.
  void Call();

 private:
  struct Entry {
    int id;
    Callback callback;
    bool removed = false;
  };
  std::vector<std::shared_ptr<Entry>> entries_;
  int nextId_ = 1;
};

}  // namespace Engine::UI
