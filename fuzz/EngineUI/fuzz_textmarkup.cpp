// Inline markup in display texts (downloaded language tables, server notices): any text
// parses, in both bracket styles, and the runs hold exactly the text without its tags.
#include <cstdlib>
#include <string>
#include <string_view>

#include "Engine/UI/TextMarkup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (auto syntax : {Engine::UI::kSquareTags, Engine::UI::kAngleTags}) {
    const auto runs = Engine::UI::ParseMarkup(text, syntax);
    std::string joined;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      if (runs[i].text.empty()) std::abort();
      if (i > 0 && runs[i].color == runs[i - 1].color && runs[i].bold == runs[i - 1].bold &&
          runs[i].italic == runs[i - 1].italic && runs[i].size == runs[i - 1].size)
        std::abort();  // equal neighbours are merged
      joined += runs[i].text;
    }
    if (joined != Engine::UI::StripMarkup(text, syntax)) std::abort();
  }
  return 0;
}
