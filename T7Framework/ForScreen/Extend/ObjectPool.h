#pragma once
// The item pool of Extend lists: tells the scripts when an item with a script side is
// created (OnInit), taken (OnGet) and returned (OnRest).
#include <functional>

#include "Engine/UI/List.h"

namespace T7Framework::ForScreen::Extend {

class ObjectPool : public Engine::UI::ItemPool {
 public:
  ObjectPool();
  // Added to the creation callbacks around each take.
  std::function<void(Engine::UI::UIObject*)> initObjDelegate;

  std::shared_ptr<Engine::UI::UIObject> GetObject(const std::string& url) override;
  void ReturnObject(std::shared_ptr<Engine::UI::UIObject> obj) override;
  void Clear() override;
};

}  // namespace T7Framework::ForScreen::Extend
