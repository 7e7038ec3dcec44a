// docs/guide.md, done as a reader would do it: from an empty folder, every file block
// (```lua file=PATH) is written where it says and every command of a ```sh block is run in
// turn, with t7 on the PATH. Each command must succeed; each JSON block must parse. So
// the guide cannot say what the program does not do.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/RunCommand.h"
#include "tests/support/TempDir.h"

namespace {

struct Block {
  std::string lang, file, text;
  int line = 0;
};

std::vector<Block> GuideBlocks() {
  std::ifstream in(t7test::SourceDir() / "docs" / "guide.md");
  std::vector<Block> blocks;
  bool inside = false;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (line.rfind("```", 0) == 0) {
      if (inside) {
        inside = false;
        continue;
      }
      inside = true;
      Block b;
      b.line = number;
      std::string info = line.substr(3);
      const auto space = info.find(' ');
      b.lang = info.substr(0, space);
      if (space != std::string::npos) {
        const auto at = info.find("file=", space);
        if (at != std::string::npos) b.file = info.substr(at + 5);
      }
      blocks.push_back(b);
      continue;
    }
    if (inside) blocks.back().text += line + "\n";
  }
  return blocks;
}

TEST(Guide, EveryCommandAndFileWorksFromAnEmptyFolder) {
  const auto blocks = GuideBlocks();
  int commands = 0, files = 0;
  t7test::TempDir work;
  const std::string bin = (t7test::BinDir() / "apps" / "t7").string();
  std::string lastOutput;
  for (const Block& b : blocks) {
    SCOPED_TRACE("docs/guide.md:" + std::to_string(b.line));
    if (!b.file.empty()) {
      work.Write(b.file, b.text);
      ++files;
    } else if (b.lang == "json") {
      EXPECT_FALSE(nlohmann::json::parse(b.text, nullptr, false).is_discarded()) << b.text;
    } else if (b.lang == "sh") {
      std::size_t start = 0;
      while (start < b.text.size()) {
        const auto end = b.text.find('\n', start);
        const std::string line = b.text.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line[0] == '#') continue;
        ++commands;
        const auto run = t7test::RunCommand("cd '" + work.str() + "' && PATH='" + bin + "':\"$PATH\" " + line);
        ASSERT_EQ(run.code, 0) << line << "\n" << run.output;
        lastOutput = run.output;
      }
    }
  }
  EXPECT_GE(commands, 5) << "the guide shows its commands in ```sh blocks";
  EXPECT_GE(files, 2) << "the guide's files are ```lua file=PATH blocks";
  // What the guide says the runs print.
  const auto run = t7test::RunCommand("cd '" + work.str() + "' && '" + bin + "/t7' dev game --yes --fps 0");
  EXPECT_NE(run.output.find("script  logged in: code 0"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("nothing to download"), std::string::npos) << run.output;
}

}  // namespace
