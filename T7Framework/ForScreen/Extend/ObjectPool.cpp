/*
 * Extends the item pool so that T7ScreenUtility hears when a component is created, taken out or
 * put back. GetObject and ReturnObject wrap the base versions and notify only for objects that
 * pass CheckComponent.
 */
#include "T7Framework/ForScreen/Extend/ObjectPool.h"

#include "T7Framework/ForScreen/Extend/Utils.h"
#include "T7Framework/ForScreen/T7ScreenUtility.h"

namespace T7Framework::ForScreen::Extend {

ObjectPool::ObjectPool() {
  initObjDelegate = [](Engine::UI::UIObject* obj) {
    Engine::UI::UIComponent* c = nullptr;
    if (Utils::CheckComponent(obj, c)) T7ScreenUtility::OnInit(obj);
  };
}

std::shared_ptr<Engine::UI::UIObject> ObjectPool::GetObject(const std::string& url) {
  // The hook sits in initCallbacks only during this call and is removed on both exits; left
  // behind, hooks would pile up and repeat OnInit.
  int hook = initObjDelegate ? initCallbacks.Add(initObjDelegate) : 0;
  std::shared_ptr<Engine::UI::UIObject> obj;
  try {
    obj = ItemPool::GetObject(url);
  } catch (...) {
    if (hook) initCallbacks.Remove(hook);
    throw;
  }
  if (hook) initCallbacks.Remove(hook);
  Engine::UI::UIComponent* c = nullptr;
  if (obj && Utils::CheckComponent(obj.get(), c)) T7ScreenUtility::OnGet(obj.get());
  return obj;
}

void ObjectPool::ReturnObject(std::shared_ptr<Engine::UI::UIObject> obj) {
  // A disposed object must not re-enter the pool.
  if (!obj || obj->isDisposed()) return;
  Engine::UI::UIComponent* c = nullptr;
  if (Utils::CheckComponent(obj.get(), c)) T7ScreenUtility::OnRest(obj.get());
  ItemPool::ReturnObject(std::move(obj));
}

void ObjectPool::Clear() {
  ItemPool::Clear();
  // Later GetObject calls then add no hook.
  initObjDelegate = nullptr;
}

}  // namespace T7Framework::ForScreen::Extend
