#pragma once
// The UI root: the top of the UI tree, the size of the screen divided by the content scale
// factor, and the place where windows are shown and taps are delivered.
#include <memory>
#include <optional>
#include <vector>

#include "Engine/Core/ProcessState.h"
#include "Engine/UI/UIComponent.h"

namespace Engine::UI {

class Window;

enum class ScreenMatchMode { MatchWidthOrHeight, MatchWidth, MatchHeight };

class Root : public UIComponent {
 public:
  static Root& Instance();
  static bool IsRoot(const UIObject* o);

  // Screen pixels (the window's drawable size; 1280 x 720 when there is no window).
  int screenWidth() const { return screenW_; }
  int screenHeight() const { return screenH_; }
  void SetScreenSize(int width, int height);

  // Screen pixels per UI pixel. The root's size is the screen's divided by it.
  float contentScaleFactor() const { return scale_; }
  // Throws std::invalid_argument for a factor that is not positive.
  void SetContentScaleFactor(float factor);
  // Scales a design of designWidth x designHeight to the screen (kept across resizes).
  void SetContentScaleFactor(int designWidth, int designHeight,
                             ScreenMatchMode mode = ScreenMatchMode::MatchWidthOrHeight);

  void ShowWindow(const std::shared_ptr<Window>& w);
  void HideWindow(Window* w);
  void HideWindowImmediately(Window* w);
  // The windows on the root, bottom first.
  std::vector<Window*> windows() const;

  // The object under a point of the root's coordinates (topmost), or none. Clicks outside
  // the topmost modal window find nothing.
  UIObject* HitTestRoot(Vector2 rootPoint);
  // A tap at a screen point: the object hit, or its nearest ancestor that handles clicks
  // (a button, or one with click handlers), receives the click. True if one did.
  bool Tap(float screenX, float screenY);

  // The pointer (mouse or first touch) in screen pixels, as the input last reported it;
  // none while no pointer is down or over the window.
  void SetPointerPosition(std::optional<Vector2> screenPoint) { pointer_ = screenPoint; }
  std::optional<Vector2> pointerPosition() const { return pointer_; }
  // The object under the pointer, or none when the pointer is not over the UI.
  UIObject* touchTarget();

  // What the drawing does once per frame whether or not a window shows it: every graph
  // holder on stage tells its scene object the clipping group it is drawn in.
  void RenderFrame();

  const char* typeName() const override { return "root"; }

 private:
  Root();
  void Resize();
  std::optional<Vector2> pointer_;
  int screenW_ = 1280, screenH_ = 720;
  float scale_ = 1;
  int designW_ = 0, designH_ = 0;
  ScreenMatchMode match_ = ScreenMatchMode::MatchWidthOrHeight;

  // Back to what a fresh process has, for the whole UI: an empty root at the default size,
  // no packages, hooks, timers or tweens. Run by Engine::ResetProcessState.
  void ResetState();
  static void ResetUi();
  static const Engine::ProcessStateReset processReset_;
};

inline const Engine::ProcessStateReset Root::processReset_{ "UI", Engine::ResetStage::EngineObjects, &Root::ResetUi};

}  // namespace Engine::UI
