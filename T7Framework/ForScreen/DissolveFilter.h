#pragma once
// A UI object dissolving into view: its display object is drawn through a dissolve
// material whose "_Amount" grows from 0 to 1 over the duration, with a flow texture and
// glowing edge. At most one filter per object; a second Enable replays the first.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Engine/Async/Routine.h"
#include "Engine/Core/ProcessState.h"
#include "Engine/Render/Material.h"
#include "Engine/UI/UIObject.h"

namespace T7Framework::ForScreen {

class DissolveFilter : public std::enable_shared_from_this<DissolveFilter> {
 public:
  static constexpr int kRequester = 2048;
  static constexpr const char* kFlowTexture = "effects/shared/E_Flow_5657_1.tga";

  DissolveFilter(std::shared_ptr<Engine::UI::UIObject> target, float duration, std::function<void()> onStart,
                 std::function<void()> onComplete);

  Engine::UI::UIObject* target() const { return _displayTarget.lock().get(); }
  float duration;
  std::function<void()> onStart, onComplete;

  float Amount() const { return amount_; }
  // Clamped to 0..1 and written to "_Amount" of the target's painting material.
  void SetAmount(float v);

  void SetTexture(const std::string& _name, std::shared_ptr<Engine::Texture2D> _tex);
  void SetTextureScale(const std::string& _name, Engine::Vector2 _tilling);
  void SetTextureOffset(const std::string& _name, Engine::Vector2 _offset);
  void SetFloat(const std::string& _name, float _val);
  void SetColor(const std::string& _name, Engine::ColorRGBA _color);

  // Leaves painting mode, gives the graphics the plain image shader, forgets the target.
  void Dispose();

  struct DissolveData {
    std::shared_ptr<DissolveFilter> filter;
    Engine::RoutineHandle handler;
  };
  static inline std::map<const Engine::UI::DisplayObject*, DissolveData> cache;

  static void Enable(Engine::UI::UIObject* _target, float _duration, std::function<void()> _onStart,
                     std::function<void()> _onComplete);
  static void Disable(Engine::UI::UIObject* _target);

 private:
  static Engine::Routine Run(std::shared_ptr<DissolveFilter> self);
  Engine::Material* material() const;
  std::weak_ptr<Engine::UI::UIObject> _displayTarget;
  float amount_ = 0;

  static void ResetState();
  static const Engine::ProcessStateReset processReset_;
};

inline const Engine::ProcessStateReset DissolveFilter::processReset_{"DissolveFilter", Engine::ResetStage::Services,
                                                                      &DissolveFilter::ResetState};

}  // namespace T7Framework::ForScreen
