/*
 * Switches painting mode on and off, creating its graphics on first use and keeping it afterwards.
 */
#include "Engine/UI/DisplayObject.h"

namespace Engine::UI {

void DisplayObject::EnterPaintingMode(int requesterFlag, Margin margin) {
  paintingFlags_ |= requesterFlag;
  // The latest request sets the margin for all.
  margin_ = margin;
  if (!painting_) painting_ = std::make_unique<Graphics>();
  painting_->enabled = true;
}

void DisplayObject::LeavePaintingMode(int requesterFlag) {
  if (paintingFlags_ == 0) return;
  paintingFlags_ &= ~requesterFlag;
  if (paintingFlags_ == 0 && painting_) painting_->enabled = false;
}

}  // namespace Engine::UI
