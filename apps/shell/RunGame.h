#pragma once
// Booting a game the way the phone would: the entry object on a fresh scene, the launch
// window with its sequence, the entry script, then frames until the scripts quit.
// `t7 run` and `t7 demo` both go through RunGame.
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>
#include <filesystem>

#include "tools/nativesdk/Profile.h"

namespace t7app {

// What a boot's exit code says; the scripts' own quit code passes through otherwise.
enum ExitCode : int {
  kExitOk = 0,
  kExitFailed = 1,      // the launch or a script failed
  kExitTimedOut = 2,    // --timeout passed before the scripts quit
  kExitBadGame = 3,     // the game's files are missing or malformed (entrance.json, the launch window's files)
  kExitUnanswered = 4,  // a dialog asked a question and standard input ended (use --yes)
};
// The table above for --help.
inline constexpr const char* kExitCodesHelp =
    "exit codes: 0 the scripts quit with 0 (or their own quit code), 1 the launch or a script failed, "
    "2 --timeout passed, 3 the game's files are missing or malformed, 4 a question was left unanswered "
    "(standard input ended; use --yes)";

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
  // Asked after every frame: true stops the boot as the time-out does. For callers that
  // wait on something the boot does rather than on the clock.
  std::function<bool()> stopWhen;
  // Switches on the on-screen log console and the protocol traffic view, as the "debugLog"
  // marker in the persistent directory does on a device.
  bool debugLog = false;
  // With a window: saves it as a PNG once the first confirm dialog has settled on screen,
  // then quits (exit code 0); a run that shows no dialog fails.
  std::string screenshot;
  // The desktop native SDK layer's profile. On a phone platform the layer is always there:
  // with this profile, else the game directory's "nativesdk.json", else one that answers
  // every request with an empty success.
  std::string sdkProfile;
  // What the picture waits for: "dialog" (the first confirm dialog) or "lobby" (the sample's
  // lobby screen, once its carousel has settled).
  std::string screenshotOf = "dialog";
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
  // Why the launch could not start (its window's files, say); empty when it started.
  std::string startFailure;
  bool unanswered = false;  // standard input ended while a dialog asked
  double seconds = 0;  // real time from start to quit
};

// The game directory or its entrance.json is missing or malformed (exit code 3).
struct BadGameError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Throws BadGameError for a game that cannot be booted at all, std::runtime_error for
// other faults of the options.
RunReport RunGame(const RunOptions& options);

// The game directory's own profile for the desktop native layer.
inline constexpr const char* kDefaultSdkProfile = "nativesdk.json";
// The profile at `path`, else the game directory's, else the empty one. Throws
// Tools::NativeSdk::ProfileError naming the file and field of a bad profile.
Tools::NativeSdk::Profile NativeProfile(const std::string& path, const std::filesystem::path& gameDir);

}  // namespace t7app
