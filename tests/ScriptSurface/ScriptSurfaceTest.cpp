// docs/lua-api.md is what its generator makes of the registrations, lists exactly the
// members that t7's scripts can reach, with the right kind, and each listed member holds
// when a script touches it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace {

// The defaulted three-way comparison orders rows by name, then member, then kind, which is what
// lets them live in a std::set. Equality takes all three, so the same member under another kind is
// a different row.
struct Row {
  std::string name, member, kind;
  friend auto operator<=>(const Row&, const Row&) = default;
};

std::string Trim(std::string s) {
  // A string of nothing but blanks gives npos here, and the return below must catch that before
  // substr is given npos as a start.
  auto b = s.find_first_not_of(" \t");
  auto e = s.find_last_not_of(" \t");
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// Cells of a table line, split on the pipes that are not escaped.
std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::string cur;
  // Starts at 1 to step over the line's leading pipe. A cell is stored when its closing pipe is
  // met, so text after the last pipe is dropped: "| a | b\|c | d |" gives a, b|c and d.
  for (std::size_t i = 1; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '|') {
      cur += '|';
      ++i;
    } else if (line[i] == '|') {
      cells.push_back(Trim(cur));
      cur.clear();
    } else {
      cur += line[i];
    }
  }
  return cells;
}

// Every backticked item of a cell, without its signature or value, each once:
// "`Quit(code?: integer)`<br>`Quit()`, `x: string`, `pc = 0`" -> Quit, x, pc.
std::vector<std::string> Items(const std::string& cell) {
  std::vector<std::string> items;
  std::size_t pos = 0;
  while ((pos = cell.find('`', pos)) != std::string::npos) {
    auto end = cell.find('`', pos + 1);
    if (end == std::string::npos) break;
    std::string item = cell.substr(pos + 1, end - pos - 1);
    // Cuts at the first bracket, colon, equals sign or blank; with none of them find_first_of
    // gives npos and the whole item is the name. Two overloads of Quit thus fall together, and the
    // search below keeps one.
    std::string name = Trim(item.substr(0, item.find_first_of("(:= ")));
    if (std::find(items.begin(), items.end(), name) == items.end()) items.push_back(name);
    pos = end + 1;
  }
  return items;
}

// The rows of the doc's member tables (| Name | Member | Kind | Notes |); an empty name
// cell continues the previous name.
std::set<Row> DocRows(const std::string& path, std::vector<std::string>& problems) {
  std::ifstream in(path);
  std::set<Row> rows;
  std::string line, name;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    // Table lines are known by a pipe and a blank, so a separator line written |---| is passed
    // over here along with the prose.
    if (line.rfind("| ", 0) != 0) continue;
    auto cells = Cells(line);
    // Tables of fewer than three columns are not member tables, and the header row is known by its
    // first cell.
    if (cells.size() < 3 || cells[0] == "Name") continue;
    if (!cells[0].empty()) {
      // The name is what stands between the first and last backtick, so "`Game` (global)" would
      // give Game. With no backtick both searches give npos, with one they meet, and in both cases
      // the plain cell text is taken.
      auto open = cells[0].find('`'), close = cells[0].rfind('`');
      name = open != close ? cells[0].substr(open + 1, close - open - 1) : cells[0];
    }
    auto members = Items(cells[1]);
    if (members.empty()) problems.push_back("line " + std::to_string(lineNo) + ": no `member` in " + line);
    // One table line can yield several rows that share name and kind. The insert fails for an
    // exact repeat only; the same member listed under a second kind goes in and surfaces later as
    // a stale row.
    for (auto& m : members)
      if (!rows.insert({name, m, cells[2]}).second)
        problems.push_back("line " + std::to_string(lineNo) + ": " + name + " " + m + " listed twice");
  }
  return rows;
}

// An exit code of -1 stands for a command that could not be started or that did not exit normally,
// such as one ended by a signal.
struct Result {
  int exitCode = -1;
  std::string out, err;
};

// Standard output comes through the pipe, while standard error goes to a file in the game
// directory, so the two stay apart and a failure can quote the error text alone.
Result RunScript(const std::string& script, const t7test::TempDir& game) {
  std::string errFile = (game / "stderr.txt").string();
  std::string command = std::string("'") + T7_EXE + "' script --trusted '" + script + "' --game '" + game.str() + "' --fps 0 2>'" +
                        errFile + "'";
  Result r;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  while (std::fgets(buf.data(), static_cast<int>(buf.size()), p)) r.out += buf.data();
  // pclose waits for the process to end. The error file is read after it, when nothing more can be
  // written there.
  int status = pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream e(errFile);
  std::stringstream ss;
  ss << e.rdbuf();
  r.err = ss.str();
  return r;
}

std::string Script(const char* name) { return (t7test::SourceDir() / "tests/ScriptSurface" / name).string(); }
std::string Doc() { return (t7test::SourceDir() / "docs/lua-api.md").string(); }

// Makes a Lua string literal by putting a backslash before quotes and backslashes: a"b becomes
// "a\"b". Line breaks are not escaped; the rows come from single lines of the page, so they hold
// none.
std::string Quoted(const std::string& s) {
  std::string q = "\"";
  for (char c : s) q += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
  return q + "\"";
}

// Binary mode keeps the bytes as they are for an exact comparison. A file that cannot be opened
// reads as empty.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(ScriptSurfaceTest, CommittedPageIsTheGeneratedOne) {
  t7test::TempDir game;
  Result generated = RunScript((t7test::SourceDir() / "tools/docs/lua_api.lua").string(), game);
  // Fatal, because comparing the page with the partial output of a failed generator would only
  // bury the real error.
  ASSERT_EQ(generated.exitCode, 0) << generated.err;
  std::string committed = ReadFile(Doc());
  if (generated.out == committed) return;
  game.Write("generated.md", generated.out);
  std::string command = "diff -u '" + Doc() + "' '" + (game / "generated.md").string() + "'";
  std::string diff;
  // The diff is there to explain the failure. If it cannot be run the text stays empty, and the
  // failure below is still recorded.
  if (FILE* p = popen(command.c_str(), "r")) {
    std::array<char, 4096> buf;
    while (std::fgets(buf.data(), static_cast<int>(buf.size()), p)) diff += buf.data();
    pclose(p);
  }
  ADD_FAILURE() << "docs/lua-api.md is not what the registrations give; regenerate it with `./dev docs` "
                   "(t7 script --trusted tools/docs/lua_api.lua > docs/lua-api.md). The difference:\n"
                << diff;
}

TEST(ScriptSurfaceTest, DocListsExactlyWhatTheScriptsCanReach) {
  t7test::TempDir game;
  Result listed = RunScript(Script("list_surface.lua"), game);
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  std::set<Row> exposed;
  std::istringstream lines(listed.out);
  std::string line;
  while (std::getline(lines, line)) {
    // A listing line is name, tab, member, tab, kind. In "Game\tQuit\tfunction" the tabs are at 4
    // and 9, so the member is the 4 characters from 5. With no tab or just one, both searches give
    // the same position and the assertion stops the test.
    auto t1 = line.find('\t'), t2 = line.rfind('\t');
    ASSERT_NE(t1, t2) << "bad listing line: " << line;
    exposed.insert({line.substr(0, t1), line.substr(t1 + 1, t2 - t1 - 1), line.substr(t2 + 1)});
  }
  // A floor, so that a listing script that prints next to nothing fails here at once, not as a
  // page full of stale rows.
  ASSERT_GT(exposed.size(), 100u);

  std::vector<std::string> problems;
  std::set<Row> documented = DocRows(Doc(), problems);
  // The streamed part is evaluated only when the expectation fails, so front() is not called on an
  // empty vector.
  EXPECT_TRUE(problems.empty()) << problems.front();

  // A wrong kind shows as one row missing and one stale.
  std::string missing, stale;
  // The two differences are taken separately, one for each direction. Missing rows are printed in
  // the page's own table syntax, with the notes cell left empty.
  for (auto& r : exposed)
    if (!documented.count(r)) missing += "| `" + r.name + "` | `" + r.member + "` | " + r.kind + " | |\n";
  for (auto& r : documented)
    if (!exposed.count(r)) stale += r.name + " " + r.member + " (" + r.kind + ")\n";
  EXPECT_TRUE(missing.empty()) << "exposed but not in docs/lua-api.md:\n" << missing;
  EXPECT_TRUE(stale.empty()) << "in docs/lua-api.md but not exposed:\n" << stale;
}

TEST(ScriptSurfaceTest, ScriptTouchesEveryListedMember) {
  std::vector<std::string> problems;
  std::set<Row> documented = DocRows(Doc(), problems);
  ASSERT_FALSE(documented.empty());
  t7test::TempDir game;
  // The documented rows are handed over as a Lua file returning a list of {name, member, kind},
  // written into the game directory that the script runs with.
  std::string table = "return {\n";
  for (auto& r : documented) table += "  {" + Quoted(r.name) + ", " + Quoted(r.member) + ", " + Quoted(r.kind) + "},\n";
  game.Write("surface_rows.lua", table + "}\n");
  Result touched = RunScript(Script("touch_surface.lua"), game);
  EXPECT_EQ(touched.exitCode, 0) << touched.err;
  // A clean exit alone would also come from a script that stopped early or read no rows, so the
  // printed count must equal the number of rows written.
  EXPECT_NE(touched.out.find("touched " + std::to_string(documented.size()) + " members"), std::string::npos)
      << touched.out;
}

TEST(ScriptSurfaceTest, CallsThatOnceEndedTheProcessAreCatchableErrors) {
  t7test::TempDir game;
  Result r = RunScript(Script("bad_calls.lua"), game);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The count in the output shows that the script got past the calls; an exit code of 0 would not
  // tell that they were tried.
  EXPECT_NE(r.out.find("refused 3 bad calls"), std::string::npos) << r.out << r.err;
}

}  // namespace
