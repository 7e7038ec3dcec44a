#pragma once
// The pull-to-refresh header of a scroll view. Its controller "c1" holds the state: 0 idle,
// 1 pulled far enough to refresh, 2 and 3 set by the scripts (refreshing, done), which
// resizing leaves alone.
#include "Engine/UI/UIComponent.h"

namespace T7Framework::ForScreen::Extend {

class Header : public Engine::UI::UIComponent {
 public:
  Engine::UI::Controller* c1 = nullptr;

  bool ReadyToRefresh() const { return c1 && c1->selectedIndex() == 1; }
  void SetRefreshStatus(int value);

  void ConstructFromContent() override;

 protected:
  void OnSizeChanged() override;

 private:
  float designHeight_ = 0;
  bool built_ = false;
};

}  // namespace T7Framework::ForScreen::Extend
