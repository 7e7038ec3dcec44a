/*
 * Switches the pages of "c1" as the header grows past the height it was built with, or as
 * SetRefreshStatus asks.
 */
#include "T7Framework/ForScreen/Extend/Header.h"

namespace T7Framework::ForScreen::Extend {

void Header::ConstructFromContent() {
  c1 = GetController("c1");
  designHeight_ = height();
  built_ = true;
}

void Header::SetRefreshStatus(int value) {
  if (c1 && value >= 0 && value < c1->pageCount()) c1->SetSelectedIndex(value);
}

void Header::OnSizeChanged() {
  // Sizes set before construction ends have no design height to compare with.
  if (!built_ || !c1) return;
  int page = c1->selectedIndex();
  if (page == 2 || page == 3) return;
  int want = height() > designHeight_ ? 1 : 0;
  if (want < c1->pageCount()) c1->SetSelectedIndex(want);
}

}  // namespace T7Framework::ForScreen::Extend
