#pragma once
// Booting a game the way the phone would: the entry object on a fresh scene, the launch
// window with its sequence, the entry script, then frames until the scripts quit.
// `t7 run` and `t7 demo` both go through RunGame.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace t7app {

struct RunOptions {
  std::string gameDir;          // packaged data: entrance.json, internal.json, bundles, languages/
  std::string persistentDir;    // empty: a fresh temporary directory
  std::optional<int> select;    // overrides entrance.json's selectIndex
  std::string platform = "pc";  // pc | android | ios
  bool window = false;          // SDL2 window instead of the terminal view
  bool audio = false;           // the sound card (SDL2) instead of the null output
  std::uint64_t maxFrames = 0;  // 0: until the scripts quit
  double fps = 60;              // 0: as fast as possible
  bool yes = false;             // answer every dialog with its confirming button
  bool quiet = false;           // no terminal progress view
  // Real seconds after which a boot that has not quit is stopped with exit code 2 (0: none).
  double timeoutSeconds = 0;
  // Switches on the on-screen log console and the protocol traffic view, as the "debugLog"
  // marker in the persistent directory does on a device.
  bool debugLog = false;
  // With a window: saves it as a PNG once the first confirm dialog has settled on screen,
  // then quits (exit code 0); a run that shows no dialog fails.
  std::string screenshot;
};

// What a run went through, for summaries and tests.
struct RunReport {
  int exitCode = 0;
  std::vector<int> steps;        // launch step reports, in order
  std::vector<int> progressMarks;  // distinct progress bar targets, in order
  std::vector<std::string> dialogs;  // contents of the dialogs shown, in order
  std::int64_t downloadBytes = 0;    // bytes the hot update downloaded
  int downloadedBundles = 0;
  bool entryScriptStarted = false;
  bool screenshotTaken = false;
  double seconds = 0;  // real time from start to quit
};

RunReport RunGame(const RunOptions& options);

}  // namespace t7app
