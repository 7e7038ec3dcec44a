#pragma once
// A localized text dressed in the colour markup that an existing text carries.
#include <string>

namespace T7Framework::ForScreen {

class TextfieldHelper {
 public:
  // `result` is Language.Get(langKey), wrapped in "[color=<colours of src, joined by ','>]"
  // ... "[/color]" when `src` holds colour codes (true); the plain text otherwise (false).
  static bool ReplaceContentBetweenUBBColor(const std::string& src, const std::string& langKey, std::string& result);
};

}  // namespace T7Framework::ForScreen
