#pragma once
// A state-machine animator as scripts and the scene tuners see it: named bool and integer
// parameters, and the behaviours told when a state is entered.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Engine/Core/Scene.h"

namespace Engine {

class Animator;

class StateMachineBehaviour {
 public:
  virtual ~StateMachineBehaviour() = default;
  virtual void OnStateEnter(Animator& animator, int stateHash) = 0;
};

class Animator : public CopyableComponent<Animator> {
 public:
  void SetBool(const std::string& name, bool v) { bools_[name] = v; }
  bool GetBool(const std::string& name) const;
  void SetInteger(const std::string& name, int v) { ints_[name] = v; }
  int GetInteger(const std::string& name) const;
  std::vector<std::shared_ptr<StateMachineBehaviour>> behaviours;
  // Enters a state: every behaviour hears of it.
  void EnterState(int stateHash);
  const char* TypeName() const override { return "Animator"; }

 private:
  std::map<std::string, bool> bools_;
  std::map<std::string, int> ints_;
};

}  // namespace Engine
