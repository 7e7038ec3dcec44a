/*
 * Looks up a localized text and puts it inside the colours of another text, whose own wording is
 * dropped.
 */
#include "T7Framework/ForScreen/TextfieldHelper.h"

#include "T7Framework/ForScreen/Language.h"
#include "T7Framework/Utils/RegexUtility.h"
#include "T7Framework/Utils/StringUtility.h"

namespace T7Framework::ForScreen {

bool TextfieldHelper::ReplaceContentBetweenUBBColor(const std::string& src, const std::string& langKey,
                                                    std::string& result) {
  const std::string text = Language::Get(langKey);
  const auto colors = Utils::RegexUtility::GetColorsInUBB(src);
  if (colors.empty()) {
    result = text;
    return false;
  }
  std::string joined;
  // The separator is added only once something is joined: codes "a" and "b" give "a,b", and the
  // result opens with "[color=a,b]".
  for (auto& c : colors) joined += (joined.empty() ? "" : ",") + c;
  result = Utils::StringUtility::Contact(Engine::Args(std::string("[color="), joined, std::string("]"), text,
                                                      std::string("[/color]")));
  return true;
}

}  // namespace T7Framework::ForScreen
