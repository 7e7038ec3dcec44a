/*
 * Stores handlers as shared entries, so a delivery under way can see that one was removed.
 */
#include "Engine/UI/Events.h"

#include <algorithm>

namespace Engine::UI {

int EventListener::Add(Callback callback) {
  int id = nextId_++;
  entries_.push_back(std::make_shared<Entry>(Entry{id, std::move(callback)}));
  return id;
}

bool EventListener::Remove(int id) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [id](auto& e) { return e->id == id; });
  if (it == entries_.end()) return false;
  (*it)->removed = true;
  entries_.erase(it);
  return true;
}

int EventListener::Set(Callback callback) {
  Clear();
  return Add(std::move(callback));
}

void EventListener::Clear() {
  for (auto& e : entries_) e->removed = true;
  entries_.clear();
}

void EventListener::Call() {
  // Handlers may change entries_ during the loop; the copy keeps the iteration valid and leaves
  // out ones added meanwhile, while the shared removed flag still stops removed ones.
  auto snapshot = entries_;
  for (auto& e : snapshot)
    if (!e->removed && e->callback) e->callback();
}

}  // namespace Engine::UI
