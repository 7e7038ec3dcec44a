#pragma once
// `t7 dev DIR` as a function: a game engineer's inner loop over a folder that `t7 new`
// made. Each run packs DIR/content, publishes it as the served tree, starts the local
// servers, installs the packaged game (DIR/launch, the launch language table and
// DIR/entrance.json, but no bundles) and boots it through the hot update into a persistent
// folder kept under DIR, so each later run downloads only the bundles that changed.
//
// DIR/.t7/ holds what the runs make: content.key / content.pub (the signing key pair, made
// once), stage/ (the content with its language databases), packaged/ and game/ (the
// packaged game), www/ (the served tree) and persistent/.
#include <filesystem>
#include <string>

#include "apps/shell/DemoRun.h"

namespace t7demo {

struct DevOptions {
  std::string dir;  // the game folder
  bool window = false;
  bool yes = false;
  bool quiet = false;
  double fps = 60;
  double timeoutSeconds = 300;
  std::string httpFaults;
  bool debugLog = false;
  std::string screenshot;
  bool fresh = false;  // empty the persistent folder first: everything downloads again
};

// What a new game's scripts log with this prefix is shown in the summary.
inline constexpr const char* kGamePrefix = "[game] ";

DemoResult RunDev(const DevOptions& options);

}  // namespace t7demo
