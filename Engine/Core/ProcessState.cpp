/*
 * Keeps a list of named reset callbacks, filled by ProcessStateReset constructors, and runs all or
 * some of them in stage order.
 */
#include "Engine/Core/ProcessState.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace Engine {
namespace {

struct Entry {
  std::string name;
  ResetStage stage;
  std::function<void()> reset;
};

// Filled during static initialisation, from any translation unit, in any order.
std::vector<Entry>& Registry() {
  // Created on the first call, so registration works before this file's own statics exist.
  static std::vector<Entry> entries;
  return entries;
}

// The pointers lead into the registry's vector, so nothing may register while they are in use. The
// stable sort keeps registration order within a stage.
std::vector<const Entry*> InStageOrder() {
  std::vector<const Entry*> order;
  for (const auto& e : Registry()) order.push_back(&e);
  std::stable_sort(order.begin(), order.end(), [](const Entry* a, const Entry* b) { return a->stage < b->stage; });
  return order;
}

}  // namespace

ProcessStateReset::ProcessStateReset(std::string name, ResetStage stage, std::function<void()> reset) {
  Registry().push_back({std::move(name), stage, std::move(reset)});
}

void ResetProcessState() {
  for (const Entry* e : InStageOrder()) e->reset();
}

void ResetProcessState(std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) {
    // All names are checked before the first reset runs, so an unknown one throws with no state
    // changed.
    bool known = std::any_of(Registry().begin(), Registry().end(), [&](const Entry& e) { return e.name == name; });
    if (!known) {
      std::string all;
      for (const auto& e : Registry()) all += (all.empty() ? "" : ", ") + e.name;
      throw std::invalid_argument("no process state named \"" + std::string(name) + "\" is registered (registered: " +
                                  all + ")");
    }
  }
  for (const Entry* e : InStageOrder())
    if (std::find(names.begin(), names.end(), e->name) != names.end()) e->reset();
}

}  // namespace Engine
