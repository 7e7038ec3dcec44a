#pragma once
// `t7 demo` as a function: the local servers on free loopback ports, the sample published
// for them, the packaged copy installed with their addresses, one boot through RunGame,
// and a summary of what the launch went through.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "apps/shell/DemoContent.h"
#include "apps/shell/RunGame.h"

namespace Tools::Serve {
class AccountService;
class HttpServer;
class WsGameServers;
}  // namespace Tools::Serve

namespace t7demo {

// The servers of one run: the HTTP stand-in for the web front end, its CDN and the
// resource roots (serving `www`), and the sample's login and game servers. All listen on
// 127.0.0.1 from construction until destruction.
class DemoServers {
 public:
  struct Options {
    std::string httpFaults;  // tools/serve/Faults.h
    std::string lsFaults, gsFaults;
    bool webSockets = true;
    // Fill the servers' addresses into the CDN documents as they are served
    // (tools/serve/Placeholders.h), for a tree published with its placeholders.
    bool fillDocuments = false;
    // One line per request; called on the server threads.
    std::function<void(const std::string&)> log;
    // The account service's SQLite file: when given, the HTTP server also answers the
    // desktop native layer's web API calls (/api/), as `t7 serve --accounts` does.
    std::string accountsDb;
  };
  DemoServers(const fs::path& www, const Options& options);
  ~DemoServers();
  DemoServers(const DemoServers&) = delete;
  DemoServers& operator=(const DemoServers&) = delete;

  Addresses addresses() const;
  Tools::Serve::HttpServer& http() { return *http_; }
  // Null when started without them.
  Tools::Serve::WsGameServers* webSockets() { return ws_.get(); }

 private:
  std::unique_ptr<Tools::Serve::HttpServer> http_;
  std::unique_ptr<Tools::Serve::WsGameServers> ws_;
  std::unique_ptr<Tools::Serve::AccountService> accounts_;
};

// The persistent directory of a run. Without `keep` it is emptied first, but only when it
// is empty already or an earlier run made it: a folder of someone else's files is refused
// with a DemoError rather than wiped.
void PreparePersistent(const fs::path& dir, bool keep);

// Where the demo keeps its build of the sample and its default persistent directory: the
// "demo" folder of the build tree the program runs from, else one in the temp folder.
fs::path DefaultWorkDir();

struct DemoOptions {
  std::string sample;      // empty: FindSample()
  std::string work;        // empty: DefaultWorkDir()
  std::string persistent;  // empty: <work>/persistent
  bool keep = false;
  bool window = false;
  bool audio = false;
  bool yes = false;
  bool quiet = false;
  double fps = 60;
  double timeoutSeconds = 300;
  std::string httpFaults;
  bool debugLog = false;
  std::string screenshot;  // as t7 run's --screenshot
  std::string platform = "pc";  // android or ios: the sample's Release configuration, the native SDK layer
  std::string screenshotOf = "dialog";  // as t7 run's --screenshot-of
};

struct DemoResult {
  std::string title;  // the summary's first words: which command, which game
  std::string dataNote;  // after the persistent folder: how to use it again
  const char* repackedNote = " (after packing the sample)";
  t7app::RunReport report;
  Addresses addresses;
  fs::path persistent;
  fs::path accountsDb;  // empty when the run had no account service
  bool repacked = false;
  std::vector<std::string> scriptLines;  // what the sample's scripts reported, in order
  std::vector<std::string> errors;       // errors in the engine log
  // Installed bundles whose size and MD5 match the published manifest, and those that
  // do not (downloads that were installed damaged).
  int verifiedBundles = 0;
  std::vector<std::string> damagedBundles;
  int exitCode = 0;
};

DemoResult RunDemo(const DemoOptions& options);
// The boot both commands share: `game` (installed, naming servers that are up) booted into
// result.persistent with `options`' view and answers; lines the scripts log with
// `scriptPrefix` are kept, every installed bundle is checked against the manifest of
// `published`, and `result` gets the report and the exit code.
void BootInstalled(const DemoOptions& options, const fs::path& game, const fs::path& published,
                   const std::string& scriptPrefix, DemoResult& result);
// The closing summary: steps, progress, downloads, time.
void PrintSummary(const DemoResult& result, std::ostream& out);

// The sample's report lines carry this prefix in the engine log.
inline constexpr const char* kScriptPrefix = "[demo] ";

}  // namespace t7demo
