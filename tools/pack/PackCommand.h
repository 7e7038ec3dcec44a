#pragma once
// `t7 pack CONTENT_DIR OUT_DIR` (Pack.h; the content layout is in README.md).
#include <ostream>
#include <string>

namespace CLI {
class App;
}

namespace Tools::Pack {

// Packs and prints a one-line summary; a content fault is reported on `err` with exit code 2.
int RunPack(const std::string& content, const std::string& out, std::ostream& msg, std::ostream& err);

}  // namespace Tools::Pack

void AddPackCommand(CLI::App& app);
