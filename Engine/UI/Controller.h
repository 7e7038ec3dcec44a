#pragma once
// A controller of a component: a set of named pages, one of them selected. Children of the
// component follow the selected page through their gears (visibility, position, size,
// text per page).
#include <string>
#include <vector>

#include "Engine/UI/Events.h"

namespace Engine::UI {

class UIComponent;

class Controller {
 public:
  Controller(std::string name, std::vector<std::string> pageNames);

  const std::string& name() const { return name_; }
  UIComponent* parent() const { return parent_; }

  int pageCount() const { return static_cast<int>(pages_.size()); }
  const std::vector<std::string>& pageNames() const { return pages_; }

  int selectedIndex() const { return selected_; }
  // Throws std::out_of_range naming the controller and the page count. Selecting the page
  // already selected changes nothing and raises no event.
  void SetSelectedIndex(int index);
  int previousIndex() const { return previous_; }

  std::string selectedPage() const;
  // Throws std::invalid_argument for a page name the controller does not have.
  void SetSelectedPage(const std::string& pageName);
  int PageIndexOf(const std::string& pageName) const;  // -1 when absent

  // Raised after the selection changed and the gears have followed it.
  EventListener onChanged;

 private:
  friend class UIComponent;
  std::string name_;
  std::vector<std::string> pages_;
  int selected_ = 0;
  int previous_ = -1;
  UIComponent* parent_ = nullptr;
};

}  // namespace Engine::UI
