/*
 * Plays a dissolve on a UI object by giving its painting graphics a dissolve shader and raising
 * "_Amount" step by step. Enable keeps one filter and one coroutine handle per display object in
 * the shared cache. The coroutine, Run, sets up the painting mode and material, then drives the
 * amount through the setters, which reach the material by way of material(). An entry outlives its
 * finished run and goes only with Disable or ResetState.
 */
#include "T7Framework/ForScreen/DissolveFilter.h"

#include <algorithm>

#include "Engine/Bundle/Asset.h"
#include "Engine/Core/Time.h"
#include "Engine/Render/Texture2D.h"
#include "Engine/UI/DisplayObject.h"
#include "T7Framework/ForScreen/ScreenAssets.h"
#include "T7Framework/Utils/CoroutineManager.h"

namespace T7Framework::ForScreen {

DissolveFilter::DissolveFilter(std::shared_ptr<Engine::UI::UIObject> target, float duration_,
                               std::function<void()> onStart_, std::function<void()> onComplete_)
    : duration(duration_), onStart(std::move(onStart_)), onComplete(std::move(onComplete_)), _displayTarget(target) {}

// Looked up anew on each call because the target is held weakly and its graphics can change. Null
// when the target is gone or has no painting graphics; the setters then skip their write.
Engine::Material* DissolveFilter::material() const {
  auto t = _displayTarget.lock();
  if (!t) return nullptr;
  auto* pg = t->displayObject().paintingGraphics();
  return pg ? pg->material.get() : nullptr;
}

void DissolveFilter::SetAmount(float v) {
  amount_ = std::clamp(v, 0.f, 1.f);
  if (auto* m = material()) m->SetFloat("_Amount", amount_);
}

void DissolveFilter::SetTexture(const std::string& n, std::shared_ptr<Engine::Texture2D> t) {
  if (auto* m = material()) m->SetTexture(n, std::move(t));
}
void DissolveFilter::SetTextureScale(const std::string& n, Engine::Vector2 v) {
  if (auto* m = material()) m->SetTextureScale(n, v);
}
void DissolveFilter::SetTextureOffset(const std::string& n, Engine::Vector2 v) {
  if (auto* m = material()) m->SetTextureOffset(n, v);
}
void DissolveFilter::SetFloat(const std::string& n, float v) {
  if (auto* m = material()) m->SetFloat(n, v);
}
void DissolveFilter::SetColor(const std::string& n, Engine::ColorRGBA c) {
  if (auto* m = material()) m->SetColor(n, c);
}

void DissolveFilter::Dispose() {
  auto t = _displayTarget.lock();
  if (t) {
    auto& d = t->displayObject();
    d.LeavePaintingMode(kRequester);
    // The material stays with the graphics, so its shader has to be switched back here.
    if (auto* pg = d.paintingGraphics(); pg && pg->material) pg->material->SetShader(Engine::UI::ShaderConfig::imageShader);
    t->InvalidateBatchingState();
  }
  _displayTarget.reset();
}

// Taking self by value keeps the filter alive for as long as the coroutine exists.
Engine::Routine DissolveFilter::Run(std::shared_ptr<DissolveFilter> self) {
  {
    // The inner block ends before the first yield, so the suspended coroutine holds no strong
    // reference to the target.
    auto t = self->_displayTarget.lock();
    if (!t) co_return;
    auto& d = t->displayObject();
    // A replay may still hold the painting request of the run before, so that is given up before
    // entering again.
    d.LeavePaintingMode(kRequester);
    d.EnterPaintingMode(kRequester, {});
    auto* pg = d.paintingGraphics();
    if (!pg->material) pg->material = std::make_shared<Engine::Material>(Engine::UI::ShaderConfig::imageDissolveShader);
    else pg->material->SetShader(Engine::UI::ShaderConfig::imageDissolveShader);
    self->SetAmount(0);
  }
  co_yield Engine::NextStep{};
  std::shared_ptr<Engine::Texture2D> flow;
  if (auto* assets = CurrentScreenAssets()) {
    if (auto a = std::dynamic_pointer_cast<Engine::Bundle::TextAsset>(assets->Get(kFlowTexture))) {
      flow = std::make_shared<Engine::Texture2D>();
      flow->LoadImage(a->bytes());
    }
  }
  self->SetTexture("_DissolveTex", flow);
  self->SetFloat("_InsideColorPower", 2);
  self->SetFloat("_LineWidth", 0.6f);
  self->SetColor("_InsideColor", {0, 0, 0, 1});
  self->SetColor("_OutsideColor", {0, 0, 0, 1});
  if (self->onStart) self->onStart();
  float e = 0;
  // With a duration of 0.5 and steps of 0.2 s the ratios are 0.4, 0.8 and 1.2; SetAmount clamps
  // the last to 1, and the loop then ends.
  while (e < self->duration) {
    e += static_cast<float>(Engine::Time::deltaTime());
    self->SetAmount(self->duration > 0 ? e / self->duration : 1);
    co_yield Engine::NextStep{};
  }
  if (self->onComplete) self->onComplete();
}

void DissolveFilter::Enable(Engine::UI::UIObject* _target, float _duration, std::function<void()> _onStart,
                            std::function<void()> _onComplete) {
  if (!_target) return;
  const auto* key = &_target->displayObject();
  auto it = cache.find(key);
  if (it != cache.end()) {
    it->second.handler.Stop();
    // The cached filter runs again with the duration and callbacks it was built with; those passed
    // to this call are not used.
    it->second.handler = Utils::CoroutineManager::Instance()->Run(Run(it->second.filter));
    return;
  }
  auto filter = std::make_shared<DissolveFilter>(_target->shared_from_this(), _duration, std::move(_onStart),
                                                 std::move(_onComplete));
  auto& data = cache[key];
  data.filter = filter;
  data.handler = Utils::CoroutineManager::Instance()->Run(Run(filter));
}

void DissolveFilter::Disable(Engine::UI::UIObject* _target) {
  if (!_target) return;
  auto it = cache.find(&_target->displayObject());
  if (it == cache.end()) return;
  // Stopping first keeps the coroutine from advancing on a disposed filter. A run cut short here
  // does not reach onComplete.
  it->second.handler.Stop();
  it->second.filter->Dispose();
  cache.erase(it);
}

void DissolveFilter::ResetState() {
  for (auto& [key, data] : cache) data.handler.Stop();
  cache.clear();
}

}  // namespace T7Framework::ForScreen
