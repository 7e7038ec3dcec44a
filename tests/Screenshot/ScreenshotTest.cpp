// The window draws what the UI and the console show: a dialog with its captions and the
// console badge, captured under a virtual X display and checked pixel by pixel.
#include <gmock/gmock.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Engine/Render/Png.h"
#include "tests/support/TempDir.h"

namespace {

struct CommandResult {
  int exitCode = -1;
  std::string output;
};

CommandResult RunCommand(const std::string& command) {
  CommandResult r;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  while (std::fgets(buf.data(), static_cast<int>(buf.size()), p)) r.output += buf.data();
  int status = pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

bool HaveCommand(const char* name) { return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0; }

// How a child gets an X display: through xvfb-run, or the caller's own display (prefix left
// empty). False when there is neither: the window cannot be tested, which is a failure.
bool DisplayPrefix(std::string& prefix) {
  if (HaveCommand("xvfb-run")) {
    prefix = "xvfb-run -a -s '-screen 0 1280x720x24' ";
    return true;
  }
  prefix.clear();
  return std::getenv("DISPLAY") != nullptr;
}

// SDL and the X libraries keep allocations until exit that the leak checker would report
// against the program; its own code is leak-checked by the unit tests.
const char* kChildEnv = "ASAN_OPTIONS=detect_leaks=0";

struct Rgb {
  int r, g, b;
};
Rgb At(const Engine::PngImage& img, float x, float y) {
  auto v = img.At(static_cast<int>(x), static_cast<int>(y));
  return {static_cast<int>(v >> 24), static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF)};
}
bool Near(Rgb a, Rgb b, int tolerance = 12) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}
// Pixels inside the rectangle close to the colour.
int CountNear(const Engine::PngImage& img, const nlohmann::json& rect, Rgb colour, int tolerance = 40) {
  int n = 0;
  for (int y = rect[1].get<int>(); y < rect[1].get<int>() + rect[3].get<int>(); ++y)
    for (int x = rect[0].get<int>(); x < rect[0].get<int>() + rect[2].get<int>(); ++x)
      if (Near(At(img, static_cast<float>(x), static_cast<float>(y)), colour, tolerance)) ++n;
  return n;
}

TEST(ScreenshotTest, DialogCaptionsAndConsoleBadgeAreDrawn) {
  std::string prefix;
  ASSERT_TRUE(DisplayPrefix(prefix)) << "no X display: xvfb-run is not installed (./dev setup installs xvfb) and "
                                        "DISPLAY is not set";

  t7test::TempDir dir;
  std::string png = (dir / "shot.png").string();
  CommandResult run;
  // Two virtual displays started at the same moment (tests run in parallel) may pick the
  // same number; the loser fails to start and is tried again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    run = RunCommand(std::string(kChildEnv) + " " + prefix + "'" T7_SCREENSHOT_APP "' --out '" + png + "'");
    if (run.output.find("Xvfb failed to start") == std::string::npos) break;
  }
  ASSERT_EQ(run.exitCode, 0) << run.output;
  auto at = run.output.find("RESULT ");
  ASSERT_NE(at, std::string::npos) << run.output;
  auto parts = nlohmann::json::parse(run.output.substr(at + 7, run.output.find('\n', at) - at - 7));

  Engine::PngImage img = Engine::ReadPng(png);
  ASSERT_EQ(img.width, parts["width"].get<int>());
  ASSERT_EQ(img.height, parts["height"].get<int>());
  EXPECT_EQ(img.width, 1280);

  // Not blank: many colours over the picture.
  std::set<std::uint32_t> colours;
  for (int y = 0; y < img.height; y += 4)
    for (int x = 0; x < img.width; x += 4) colours.insert(img.At(x, y));
  EXPECT_GT(colours.size(), 30u);

  // The dialog frame, its title caption in its yellow, and the "Retry" button with white text.
  const Rgb frameColour{0x25, 0x30, 0x3D}, titleColour{0xFF, 0xE0, 0x8A}, buttonColour{0x3A, 0x6E, 0xA5},
      white{0xFF, 0xFF, 0xFF};
  auto frame = parts["frame"];
  EXPECT_TRUE(Near(At(img, frame[0].get<float>() + 10, frame[1].get<float>() + frame[3].get<float>() - 10), frameColour));
  EXPECT_GT(CountNear(img, parts["title"], titleColour), 30) << "no title text drawn";
  auto retry = parts["retry"];
  EXPECT_TRUE(Near(At(img, retry[0].get<float>() + 4, retry[1].get<float>() + 4), buttonColour));
  EXPECT_GT(CountNear(img, retry, white), 20) << "no caption on the button";

  // The badge: the info, warning and error icons down its left side, counts beside them.
  auto badge = parts["badge"];
  float bx = badge[0].get<float>(), by = badge[1].get<float>();
  const Rgb info{51, 115, 204}, warning{217, 179, 26}, error{204, 51, 51};
  EXPECT_TRUE(Near(At(img, bx + 6, by + 6), info));
  EXPECT_TRUE(Near(At(img, bx + 6, by + 64 + 6), warning));
  EXPECT_TRUE(Near(At(img, bx + 6, by + 128 + 6), error));
  nlohmann::json counts = {bx + 64, by, 64, 192};
  EXPECT_GT(CountNear(img, counts, white), 40) << "no counts on the badge";
}

#ifdef T7_PROGRAM
// Pixels of the whole picture close to the colour.
int CountNear(const Engine::PngImage& img, Rgb colour, int tolerance = 12) {
  return CountNear(img, nlohmann::json{0, 0, img.width, img.height}, colour, tolerance);
}

// x, y, width, height of a button of the launch window, from its UI package (the window
// fills the 1280x720 screen at scale 1).
nlohmann::json LaunchButtonRect(const std::string& name) {
  std::ifstream in(std::string(T7_SOURCE_DIR) + "/samples/demo/packaged/Loading/ui/EntranceLoading.json");
  const auto package = nlohmann::json::parse(in);
  const auto& components = package["components"];
  for (const auto& child : components["EntranceLoading"]["children"]) {
    if (child.value("name", "") != name) continue;
    const auto size = child.contains("size") ? child["size"] : components[child["src"].get<std::string>()]["size"];
    return {child["xy"][0], child["xy"][1], size[0], size[1]};
  }
  return nullptr;
}

// The shipped program in a window: the demo with its bundle downloads refused, so that the
// hot update stops at its retry dialog, and with the log console switched on.
TEST(ScreenshotTest, T7DemoDrawsTheRetryDialogAndTheConsoleBadge) {
  std::string prefix;
  ASSERT_TRUE(DisplayPrefix(prefix)) << "no X display: xvfb-run is not installed (./dev setup installs xvfb) and "
                                        "DISPLAY is not set";

  t7test::TempDir work, persistent;
  const std::string png = (work / "shot.png").string();
  const std::string command = std::string(kChildEnv) + " " + prefix + "'" T7_PROGRAM "' demo --work '" + work.str() +
                              "' --persistent '" + persistent.str() +
                              "' --window --debug-log --faults '/res*/lua/*:status=503' --screenshot '" + png +
                              "' --timeout 120 </dev/null";
  CommandResult run;
  for (int attempt = 0; attempt < 3; ++attempt) {
    run = RunCommand(command);
    if (run.output.find("Xvfb failed to start") == std::string::npos) break;
  }
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_NE(run.output.find("screenshot saved to"), std::string::npos) << run.output;
  // The dialog it stopped at is the retry offer; nothing answered it.
  EXPECT_NE(run.output.find("An update of 0 MB is ready"), std::string::npos) << run.output;

  Engine::PngImage img = Engine::ReadPng(png);
  ASSERT_GT(img.width, 0);
  // The dialog: its frame, its title caption and its button with a white caption.
  EXPECT_GT(CountNear(img, {0x25, 0x30, 0x3D}), 50'000) << "no dialog frame";
  EXPECT_GT(CountNear(img, {0xFF, 0xE0, 0x8A}, 40), 30) << "no title text drawn";
  EXPECT_GT(CountNear(img, {0x3A, 0x6E, 0xA5}), 1'000) << "no dialog button";
  // The launch window's two buttons at the top right carry captions: their rectangles, as
  // the launch UI package places them, hold more than their fill colour.
  for (const char* name : {"btnRepair", "btnAiHelper"}) {
    const nlohmann::json rect = LaunchButtonRect(name);
    ASSERT_FALSE(rect.is_null()) << name;
    std::set<std::uint32_t> colours;
    for (int y = rect[1].get<int>(); y < rect[1].get<int>() + rect[3].get<int>(); ++y)
      for (int x = rect[0].get<int>(); x < rect[0].get<int>() + rect[2].get<int>(); ++x) colours.insert(img.At(x, y));
    EXPECT_GT(colours.size(), 1u) << name << " is drawn as a blank box";
  }
  // The badge: its info, warning and error icons.
  EXPECT_GT(CountNear(img, {51, 115, 204}), 1'000) << "no info icon";
  EXPECT_GT(CountNear(img, {217, 179, 26}), 1'000) << "no warning icon";
  EXPECT_GT(CountNear(img, {204, 51, 51}), 1'000) << "no error icon";
}

// Runs of pixels close to `colour` along row y between x0 and x1: their lengths, left first.
std::vector<int> RunsAlong(const Engine::PngImage& img, int y, int x0, int x1, Rgb colour) {
  std::vector<int> runs;
  int length = 0;
  for (int x = x0; x < x1; ++x) {
    if (Near(At(img, static_cast<float>(x), static_cast<float>(y)), colour, 16)) {
      ++length;
    } else if (length > 0) {
      runs.push_back(length);
      length = 0;
    }
  }
  if (length > 0) runs.push_back(length);
  return runs;
}

// The sample's lobby in a window: the server list's rows, the area carousel with the card
// in its selection slot larger than its neighbour, and the title in the chosen language.
TEST(ScreenshotTest, T7DemoDrawsTheLobbyScreens) {
  std::string prefix;
  ASSERT_TRUE(DisplayPrefix(prefix)) << "no X display: xvfb-run is not installed (./dev setup installs xvfb) and "
                                        "DISPLAY is not set";

  t7test::TempDir work, persistent;
  const std::string png = (work / "lobby.png").string();
  const std::string command = std::string(kChildEnv) + " " + prefix + "'" T7_PROGRAM "' demo --work '" + work.str() +
                              "' --persistent '" + persistent.str() + "' --window --yes --screenshot '" + png +
                              "' --screenshot-of lobby --timeout 120 </dev/null";
  CommandResult run;
  for (int attempt = 0; attempt < 3; ++attempt) {
    run = RunCommand(command);
    if (run.output.find("Xvfb failed to start") == std::string::npos) break;
  }
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_NE(run.output.find("screenshot saved to"), std::string::npos) << run.output;
  Engine::PngImage img = Engine::ReadPng(png);
  ASSERT_EQ(img.width, 1280);

  // Positions as the sample's package "Lobby" places them (samples/demo/content/v1/bundles/ui).
  // The title, localized from its data, in its yellow.
  EXPECT_GT(CountNear(img, {240, 30, 800, 70}, {0xFF, 0xE0, 0x8A}), 200) << "no title text";
  // The server list: one band of the row colour per server (four), each with a white name.
  const Rgb row{0x2A, 0x47, 0x5E};
  int bands = 0;
  bool inside = false;
  for (int y = 140; y < 660; ++y) {
    bool here = Near(At(img, 60 + 500, static_cast<float>(y)), row, 16);
    if (here && !inside) ++bands;
    inside = here;
  }
  EXPECT_EQ(bands, 4) << "rows of the server list";
  EXPECT_GT(CountNear(img, {108, 140, 460, 4 * 64}, {0xFF, 0xFF, 0xFF}), 200) << "no server names";
  // The carousel: two area cards through their middle row; the one in the selection slot
  // (the right one: the carousel was swiped to the second area) is the wider.
  const Rgb card{59, 110, 166};
  auto cards = RunsAlong(img, 260 + 100, 640, 1240, card);
  ASSERT_EQ(cards.size(), 2u) << "area cards";
  EXPECT_GT(cards[1], cards[0] + 3) << "selected " << cards[1] << " px, neighbour " << cards[0] << " px";
  EXPECT_NEAR(cards[1], 150, 2);
}

// Spread of the brightness over a region (x, y, w, h), as a variance.
double Variance(const Engine::PngImage& img, int x0, int y0, int w, int h) {
  double sum = 0, sq = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      Rgb c = At(img, static_cast<float>(x), static_cast<float>(y));
      const double v = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
      sum += v;
      sq += v * v;
    }
  const double n = static_cast<double>(w) * h;
  return sq / n - (sum / n) * (sum / n);
}

// A window picture of the sample taken by `t7 demo --screenshot-of <of>`.
Engine::PngImage DemoPicture(const std::string& prefix, const std::string& of) {
  t7test::TempDir work, persistent;
  const std::string png = (work / (of + ".png")).string();
  const std::string command = std::string(kChildEnv) + " " + prefix + "'" T7_PROGRAM "' demo --work '" + work.str() +
                              "' --persistent '" + persistent.str() + "' --window --yes --screenshot '" + png +
                              "' --screenshot-of " + of + " --timeout 120 </dev/null";
  CommandResult run;
  for (int attempt = 0; attempt < 3; ++attempt) {
    run = RunCommand(command);
    if (run.output.find("Xvfb failed to start") == std::string::npos) break;
  }
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("screenshot saved to"), std::string::npos) << run.output;
  if (run.exitCode != 0) return {};
  return Engine::ReadPng(png);
}

// The sample's effects dialog: behind it the lobby as the window showed it, blurred (the
// server rows and their names smeared out), and the clip's decoded test picture in the
// dialog.
TEST(ScreenshotTest, T7DemoDrawsTheEffectsDialogOverABlurredLobby) {
  std::string prefix;
  ASSERT_TRUE(DisplayPrefix(prefix)) << "no X display: xvfb-run is not installed (./dev setup installs xvfb) and "
                                        "DISPLAY is not set";
  const Engine::PngImage lobby = DemoPicture(prefix, "lobby");
  const Engine::PngImage effects = DemoPicture(prefix, "effects");
  ASSERT_EQ(lobby.width, 1280);
  ASSERT_EQ(effects.width, 1280);

  // Positions as the package "Lobby" places them: the server rows and their names, left of
  // the dialog's panel (from x 390).
  const int x = 100, y = 140, w = 280, h = 240;
  const double sharp = Variance(lobby, x, y, w, h), blurred = Variance(effects, x, y, w, h);
  EXPECT_GT(sharp, 1000) << "the unblurred lobby has rows and names there";
  EXPECT_LT(blurred, sharp / 10) << "variance behind the dialog " << blurred << ", unblurred " << sharp;
  // Blurred, not blank: the rows' colour still shows through on average.
  double mean = 0;
  for (int yy = y; yy < y + h; yy += 4) mean += At(effects, x + w / 2.0f, static_cast<float>(yy)).b;
  EXPECT_GT(mean / (h / 4), 40) << "the backdrop is the lobby, not black";

  // The clip (the ffmpeg tool's test picture: bars of many colours) in its loader.
  EXPECT_GT(Variance(effects, 690, 220, 135, 240), 500) << "no decoded picture in the clip's loader";
  std::set<int> hues;
  for (int yy = 220; yy < 460; yy += 6)
    for (int xx = 690; xx < 825; xx += 6) {
      Rgb c = At(effects, static_cast<float>(xx), static_cast<float>(yy));
      hues.insert((c.r / 64) * 16 + (c.g / 64) * 4 + c.b / 64);
    }
  EXPECT_GE(hues.size(), 6u) << "the clip shows too few colours for the test picture";
}
#endif

TEST(ScreenshotTest, WithoutADisplayTheWindowFailsClearly) {
  CommandResult run = RunCommand(std::string(kChildEnv) + " SDL_VIDEODRIVER=x11 DISPLAY=:87654 '" T7_SCREENSHOT_APP "' --out /dev/null");
  EXPECT_EQ(run.exitCode, 2) << run.output;
  EXPECT_THAT(run.output, ::testing::HasSubstr("no window: cannot"));
}

}  // namespace
