/*
 * Keeps the selected page of a controller. Selection by name is turned into an index, and
 * SetSelectedIndex makes the change, updates the parent's gears and then raises the event.
 */
#include "Engine/UI/Controller.h"

#include <stdexcept>

#include <fmt/format.h>

#include "Engine/UI/UIComponent.h"

namespace Engine::UI {

Controller::Controller(std::string name, std::vector<std::string> pageNames)
    : name_(std::move(name)), pages_(std::move(pageNames)) {
  // With at least one page, the initial index 0 is valid and selectedPage needs no range check.
  if (pages_.empty()) throw std::invalid_argument(fmt::format("controller \"{}\" has no pages", name_));
}

void Controller::SetSelectedIndex(int index) {
  if (index < 0 || index >= pageCount())
    throw std::out_of_range(
        fmt::format("controller \"{}\": page {} does not exist (it has {} pages)", name_, index, pageCount()));
  if (index == selected_) return;
  previous_ = selected_;
  selected_ = index;
  // The fields are set first, so the parent and the handlers read the new page; without a parent
  // only the event follows.
  if (parent_) parent_->ApplyController(*this);
  onChanged.Call();
}

std::string Controller::selectedPage() const { return pages_[static_cast<std::size_t>(selected_)]; }

int Controller::PageIndexOf(const std::string& pageName) const {
  for (std::size_t i = 0; i < pages_.size(); ++i)
    if (pages_[i] == pageName) return static_cast<int>(i);
  return -1;
}

void Controller::SetSelectedPage(const std::string& pageName) {
  int i = PageIndexOf(pageName);
  if (i < 0) throw std::invalid_argument(fmt::format("controller \"{}\" has no page \"{}\"", name_, pageName));
  SetSelectedIndex(i);
}

}  // namespace Engine::UI
