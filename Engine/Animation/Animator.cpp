/*
 * Keeps parameters by name, reading unset ones as false or 0, and announces state entry.
 */
#include "Engine/Animation/Animator.h"

namespace Engine {

bool Animator::GetBool(const std::string& name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

int Animator::GetInteger(const std::string& name) const {
  auto it = ints_.find(name);
  return it == ints_.end() ? 0 : it->second;
}

void Animator::EnterState(int stateHash) {
  // Loops over a copy, so a callback may change the list.
  for (auto b : std::vector(behaviours)) b->OnStateEnter(*this, stateHash);
}

}  // namespace Engine
