// Every `t7` command line that README.md shows, run as shown: the options exist, the run
// ends well, and a line that promises a dialog gets one. Runs stay inside temporary
// folders; windowed ones run under a virtual X display when they save a screenshot (which
// ends them), else headless.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/RunCommand.h"
#include "tests/support/TempDir.h"

namespace {

using Outcome = t7test::CommandOutcome;

Outcome Shell(const std::string& command) { return t7test::RunCommand(command); }

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Words of a command line; double quotes group, as a shell would.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) out.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += c;
      any = true;
    }
  }
  if (any) out.push_back(cur);
  return out;
}

std::vector<std::vector<std::string>> ReadmeCommands() {
  std::ifstream in(t7test::SourceDir() / "README.md");
  std::vector<std::vector<std::string>> out;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("    t7 ", 0) == 0) out.push_back(Words(line.substr(4)));
  return out;
}

bool Has(const std::vector<std::string>& words, const std::string& w) {
  for (auto& x : words)
    if (x == w) return true;
  return false;
}

TEST(ReadmeCommands, EachRunsAsShown) {
  const std::string t7 = (t7test::BinDir() / "apps" / "t7" / "t7").string();
  const auto commands = ReadmeCommands();
  ASSERT_GE(commands.size(), 3u) << "README.md shows its command lines indented by four spaces";

  // The lines about a game of one's own run in turn in one folder, as a reader runs them.
  t7test::TempDir own;
  for (const auto& words : commands) {
    std::string shown;
    for (auto& w : words) shown += w + " ";
    SCOPED_TRACE(shown);
    ASSERT_GE(words.size(), 2u);

    // Every option of the line is one the subcommand lists.
    const Outcome help = Shell(Quote(t7) + " " + words[1] + " --help");
    ASSERT_EQ(help.code, 0) << help.output;
    for (auto& w : words) {
      if (w.rfind("--", 0) == 0) {
        EXPECT_NE(help.output.find(w + " "), std::string::npos) << w << " is not an option";
      }
    }
    if (words[1] == "new" || words[1] == "dev") {
      std::string command = "cd " + Quote(own.str()) + " && " + Quote(t7);
      for (std::size_t i = 1; i < words.size(); ++i) command += " " + Quote(words[i]);
      if (words[1] == "dev") command += " --fps 0 --timeout 120";
      const Outcome run = Shell(command);
      EXPECT_EQ(run.code, 0) << run.output;
      if (words[1] == "dev") {
        EXPECT_NE(run.output.find("core/entrance ran"), std::string::npos) << run.output;
      }
      continue;
    }
    if (words[1] != "demo") continue;

    // The run, with its folders and any file it writes moved into temporary ones.
    t7test::TempDir work, persistent;
    const bool window = Has(words, "--window"), screenshot = Has(words, "--screenshot");
    std::string png;
    std::string command = Quote(t7);
    for (std::size_t i = 1; i < words.size(); ++i) {
      if (words[i] == "--persistent" || words[i] == "--screenshot") {
        if (words[i] == "--screenshot") png = (work / "shot.png").string();
        command += " " + words[i] + " " + Quote(words[i] == "--persistent" ? persistent.str() : png);
        ++i;
      } else if (words[i] == "--window" && !screenshot) {
        continue;  // shown headless: the terminal view shows the same dialogs
      } else {
        command += " " + Quote(words[i]);
      }
    }
    command += " --work " + Quote(work.str());
    if (!Has(words, "--persistent")) command += " --persistent " + Quote(persistent.str());
    const bool dialog = Has(words, "--faults");
    if (window && screenshot) {
      if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
        ADD_FAILURE() << "xvfb-run is needed to run the windowed example";
        continue;
      }
      command = "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x720x24' " + command + " --timeout 120";
    } else if (dialog) {
      // Nobody answers: the dialog is shown and asked again until the time is up.
      command += " --fps 0 --timeout 20";
    } else {
      command += " --fps 0 --yes --timeout 120";
    }

    Outcome run;
    for (int attempt = 0; attempt < 3; ++attempt) {
      run = Shell(command);
      if (run.output.find("Xvfb failed to start") == std::string::npos) break;
    }
    if (dialog) {
      EXPECT_NE(run.output.find("An update of 0 MB is ready"), std::string::npos) << "no retry dialog\n" << run.output;
    } else {
      EXPECT_EQ(run.code, 0) << run.output;
      EXPECT_NE(run.output.find("core/entrance ran"), std::string::npos) << run.output;
    }
    if (screenshot) {
      EXPECT_EQ(run.code, 0) << run.output;
      EXPECT_TRUE(std::filesystem::exists(png)) << run.output;
    }
  }
}

}  // namespace
