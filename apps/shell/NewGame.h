#pragma once
// `t7 new DIR`: a game folder of one's own, small enough to read in a minute and complete
// enough that `t7 dev DIR` boots it through a real hot update.
//
//   DIR/entrance.json     the entry configuration; @HTTP_HOST@ is the local web front end
//   DIR/launch/           what the launch window shows before any update (packaged only)
//   DIR/content/          a `t7 pack` content folder: the scripts' bundles, the language
//                         texts (languages/texts.json) and the CDN documents (cdn/)
//   DIR/README.md         what is where, and the next command
#include <filesystem>
#include <string>
#include <vector>

namespace t7demo {

// Writes the game into `dir`, which must be missing or empty (DemoError otherwise). Returns
// the files written, relative to `dir`.
std::vector<std::string> NewGame(const std::filesystem::path& dir);

}  // namespace t7demo
