// GCC 12 in C++20 mode needs <utility> ahead of Asio.
#include <utility>

#include "apps/shell/DemoRun.h"

#include <signal.h>

#include <fmt/format.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>

#include "Engine/Core/Log.h"
#include "T7Framework/Utils/MD5Helper.h"
#include "T7Framework/launch/Entrance.h"
#include "tools/serve/AccountService.h"
#include "tools/serve/HttpServer.h"
#include "tools/serve/Placeholders.h"
#include "tools/serve/WsGameServers.h"

namespace t7demo {
namespace {

// Runs one demo boot from start to finish and reports on it. RunDemo prepares the persistent
// folder, builds or reuses the packed sample under a lock, starts the servers, writes their
// addresses into a per-run web root and game copy, and hands over to BootInstalled. BootInstalled
// collects log lines while the shell runs, then checks the installed bundles against the published
// manifest; PrintSummary prints the DemoResult they filled. The servers must be up before anything
// is published, because their ports go into the documents. The marker file named here is how a
// later run recognises a persistent folder it may empty.
constexpr const char* kMarker = ".t7-demo";

// A folder removed with everything in it at scope end.
struct ScopedDir {
  // The destructor uses the error_code overload, so a failed removal is ignored instead of
  // throwing during unwinding.
  fs::path path;
  ~ScopedDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Pairs each bundle's relative path with a copy of its whole manifest entry, in manifest order.
// Parsing runs without exceptions, so malformed JSON and a document lacking bundleVersions end in
// the same DemoError; an entry without relativePath throws from the JSON library instead.
std::vector<std::pair<std::string, nlohmann::json>> ManifestEntries(const fs::path& file) {
  std::vector<std::pair<std::string, nlohmann::json>> out;
  auto doc = nlohmann::json::parse(ReadText(file), nullptr, false);
  if (doc.is_discarded() || !doc.contains("bundleVersions")) throw DemoError(file.string() + ": not a bundle manifest");
  for (auto& e : doc.at("bundleVersions")) out.emplace_back(e.at("relativePath").get<std::string>(), e);
  return out;
}

// Every bundle of the published manifest that sits in the persistent directory must be
// the published file: the shell checks each download before it records it, and this
// says so independently.
void VerifyInstalled(const fs::path& published, const fs::path& persistent, DemoResult& result) {
  for (auto& [path, entry] : ManifestEntries(published / "internal.json")) {
    const fs::path file = persistent / path;
    std::error_code ec;
    // A bundle that is not installed is neither verified nor damaged, so the two counts can add up
    // to less than the manifest lists.
    if (!fs::is_regular_file(file, ec)) continue;
    // The size is compared first, so a truncated file is rejected without being read for its MD5.
    const bool same = static_cast<std::int64_t>(fs::file_size(file, ec)) == entry.at("size").get<std::int64_t>() &&
                      T7Framework::Utils::MD5Helper::FileMD5(file.string()) == entry.at("md5").get<std::string>();
    if (same)
      ++result.verifiedBundles;
    else
      result.damagedBundles.push_back(path);
  }
}

// "run-<pid>" folders whose process is gone.
void RemoveAbandonedRuns(const fs::path& work) {
  std::error_code ec;
  for (auto it = fs::directory_iterator(work, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind("run-", 0) != 0) continue;
    char* end = nullptr;
    const long pid = std::strtol(name.c_str() + 4, &end, 10);
    // The whole rest of the name must be a positive number: "run-412" gives 412, while "run-412x"
    // stops at the x and "run-" gives 0, and both are left alone. Zero and negative values must
    // not reach kill, where they address process groups.
    if (pid <= 0 || *end != '\0') continue;
    // Signal 0 delivers nothing and only tests whether the process exists. Only ESRCH proves it is
    // gone; a process of another user gives EPERM, and its folder stays.
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
      std::error_code ignored;
      fs::remove_all(it->path(), ignored);
    }
  }
}

// The installed native layer's profile, pointed at the account service: its web API calls
// go there, and it lists the components that use it (the web API, the Google store and the
// Facebook account the sample binds), which a phone's layer has when its game logs in and sells.
void ConnectAccounts(const fs::path& profile, const std::string& url) {
  // A game copy without a profile is left as it is, and no profile is created. With one,
  // ordered_json keeps the file's key order when it is written back.
  std::error_code ec;
  if (!fs::exists(profile, ec)) return;
  auto doc = nlohmann::ordered_json::parse(ReadText(profile), nullptr, false);
  if (!doc.is_object()) throw DemoError(profile.string() + ": not a JSON object");
  doc["webApi"] = url;
  // This reference points into doc, whose ordered object stores its members in a vector. Adding
  // another top-level key while it is in use could move them, so webApi is set before it is taken.
  // A missing key appears here as null and becomes an array below.
  auto& list = doc["components"];
  if (!list.is_array()) list = nlohmann::ordered_json::array();
  for (auto [tag, version] : {std::pair{"ZQSDK_PhpApi_Common", "0.1.3.0"},
                              {"ZQSDK_Google", "0.1.2.0"},
                              {"ZQSDK_Facebook", "0.1.1.5"}}) {
    // A component already listed under the same tag keeps its own version and status, so repeating
    // the call adds no duplicates.
    bool listed = false;
    for (const auto& c : list) listed = listed || (c.is_object() && c.value("tag", "") == tag);
    if (!listed) list.push_back({{"tag", tag}, {"version", version}, {"status", "1"}});
  }
  WriteText(profile, doc.dump(2) + "\n");
}

// Space-separated numbers, so 10 and 200 give "10 200"; an empty list gives "-" to keep the
// summary line from looking cut off.
std::string Joined(const std::vector<int>& values) {
  std::string s;
  for (int v : values) s += (s.empty() ? "" : " ") + std::to_string(v);
  return s.empty() ? "-" : s;
}

}  // namespace

// Everything that hangs on the HTTP server, the placeholders and the account service, is attached
// before it starts at the end, so the first request already finds it. The game servers start
// earlier because their login port is read for the placeholders.
DemoServers::DemoServers(const fs::path& www, const Options& options) {
  Tools::Serve::ServerOptions http;
  http.root = www;
  http.faults = Tools::Serve::FaultSet::Parse(options.httpFaults);
  http.log = options.log;
  http_ = std::make_unique<Tools::Serve::HttpServer>(std::move(http));
  if (options.webSockets) {
    Tools::Serve::WsServeOptions ws;
    ws.lsFaults = options.lsFaults;
    ws.gsFaults = options.gsFaults;
    ws_ = std::make_unique<Tools::Serve::WsGameServers>(ws, options.log);
    ws_->Start();
  }
  if (options.fillDocuments) {
    std::map<std::string, std::string> known;
    if (ws_) known = {{"LS_HOST", ws_->login().host()}, {"LS_PORT", std::to_string(ws_->login().port())}};
    // The lambda holds its own copy of the map, since the local one is gone when requests arrive.
    Tools::Serve::ServeDocumentPlaceholders(*http_, www, [known] { return known; });
  }
  if (!options.accountsDb.empty()) {
    Tools::Serve::AccountServiceOptions accounts;
    accounts.database = options.accountsDb;
    accounts_ = std::make_unique<Tools::Serve::AccountService>(std::move(accounts));
    accounts_->Attach(*http_);
  }
  http_->Start();
}

// Both servers are stopped before any member is destroyed. Members go in reverse order, so the
// account service attached to the HTTP server is destroyed first and must no longer be receiving
// requests by then.
DemoServers::~DemoServers() {
  if (ws_) ws_->Stop();
  http_->Stop();
}

Addresses DemoServers::addresses() const {
  Addresses a;
  a.http = "127.0.0.1:" + std::to_string(http_->port());
  if (ws_) {
    a.lsHost = ws_->login().host();
    a.lsPort = ws_->login().port();
  }
  return a;
}

void PreparePersistent(const fs::path& dir, bool keep) {
  std::error_code ec;
  if (!keep && fs::exists(dir, ec)) {
    // A plain file at this path does not count as empty and cannot hold the marker, so it is
    // refused like a folder of foreign files.
    const bool empty = fs::is_directory(dir, ec) && fs::directory_iterator(dir, ec) == fs::directory_iterator();
    if (!empty && !fs::exists(dir / kMarker, ec))
      throw DemoError(dir.string() +
                      ": holds files that t7 demo did not make; choose another persistent folder, or pass --keep to "
                      "boot with its contents as they are");
    fs::remove_all(dir, ec);
    if (ec) throw DemoError(fmt::format("{}: cannot be emptied ({})", dir.string(), ec.message()));
  }
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) throw DemoError(dir.string() + ": cannot be created");
  // Emptying the folder removed the marker too, so it is written again; without it the next run
  // would refuse the folder once it holds data.
  if (!fs::exists(dir / kMarker, ec)) WriteText(dir / kMarker, "persistent data of t7 demo; emptied by each run without --keep\n");
}

// Walks up from the executable to the nearest folder with a CMakeCache.txt: /src/build/apps/t7
// tries /src/build/apps, then /src/build, and yields /src/build/demo. The root itself is not
// tried. The fallback carries the user id, so users sharing a temp folder get separate ones.
fs::path DefaultWorkDir() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec)
    for (fs::path dir = self.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path())
      if (fs::exists(dir / "CMakeCache.txt", ec)) return dir / "demo";
  return fs::temp_directory_path() / ("t7-demo-" + std::to_string(::getuid()));
}

DemoResult RunDemo(const DemoOptions& options) {
  DemoResult result;
  result.title = "t7 demo: the sample game";
  const fs::path sample = FindSample(options.sample);
  const fs::path work = fs::absolute(options.work.empty() ? DefaultWorkDir() : fs::path(options.work));
  fs::create_directories(work);
  result.persistent = fs::absolute(options.persistent.empty() ? work / "persistent" : fs::path(options.persistent));
  // Done before the build, so a refused folder ends the run before any packing.
  PreparePersistent(result.persistent, options.keep);
  result.dataNote = fmt::format("(again with --keep --persistent {}: nothing to download)", result.persistent.string());

  BuiltSample built;
  {
    // Two demos sharing a work folder must not build the sample into it at once.
    FileLock lock(work / ".lock");
    // The lock is released at the end of this block, so other demos wait only for the build and
    // not for the whole boot.
    built = BuildSampleCached(sample, work / "sample", &result.repacked);
  }

  // This run's served folder and game copy; the sample build above is shared. Those of
  // runs that were stopped before they could clean up go first.
  RemoveAbandonedRuns(work);
  // Declared before the servers and therefore destroyed after them: the served tree is removed
  // only once they have stopped, also when a later step throws.
  ScopedDir runDir{work / ("run-" + std::to_string(::getpid()))};
  const fs::path www = runDir.path / "www";
  const fs::path game = runDir.path / "game";
  DemoServers::Options serverOptions;
  serverOptions.httpFaults = options.httpFaults;
  if (options.platform != "pc") {
    // A phone build logs in: the accounts live beside the client's data, so that --keep
    // keeps the user whose token the client cached.
    result.accountsDb = result.persistent / ".t7-demo-accounts.db";
    serverOptions.accountsDb = result.accountsDb.string();
  }
  DemoServers servers(www, serverOptions);
  result.addresses = servers.addresses();
  Publish(sample, built, www, result.addresses);
  InstallGame(sample, built, game, result.addresses);
  // Has to follow InstallGame, which replaces the game folder and with it the profile edited here.
  if (!result.accountsDb.empty()) ConnectAccounts(game / "nativesdk.json", "http://" + result.addresses.http);
  BootInstalled(options, game, built.published, kScriptPrefix, result);
  return result;
}

void BootInstalled(const DemoOptions& options, const fs::path& game, const fs::path& published,
                   const std::string& scriptPrefix, DemoResult& result) {
  // The shell's own log stays off the terminal (the progress view owns it); what the
  // scripts report and every error are kept for the summary.
  const bool console = Engine::Debug::ConsoleEnabled();
  Engine::Debug::SetConsoleEnabled(false);
  // The callback writes into result by reference, so it must be unsubscribed before this function
  // is left. A line that has the prefix and is also an error lands in both lists, with the prefix
  // cut off only in scriptLines.
  const int sub = Engine::Debug::Subscribe([&](const std::string& text, const std::string&, Engine::LogType type) {
    if (text.rfind(scriptPrefix, 0) == 0) result.scriptLines.push_back(text.substr(scriptPrefix.size()));
    if (type == Engine::LogType::Error || type == Engine::LogType::Exception) result.errors.push_back(text);
  });

  t7app::RunOptions run;
  run.gameDir = game.string();
  run.persistentDir = result.persistent.string();
  run.window = options.window;
  run.audio = options.audio;
  run.fps = options.fps;
  run.yes = options.yes;
  run.quiet = options.quiet;
  run.timeoutSeconds = options.timeoutSeconds;
  run.debugLog = options.debugLog;
  run.screenshot = options.screenshot;
  run.platform = options.platform;
  if (options.platform != "pc") {
    // A phone boots the sample's release configuration: the path with the platform SDK.
    auto entrance = T7Framework::EntranceFile::Load((game / T7Framework::EntranceFile::kFileName).string());
    const auto& configs = entrance.configs.value_or(std::vector<T7Framework::Config>{});
    // The first Release configuration in file order is taken, by its index.
    for (std::size_t i = 0; i < configs.size(); ++i)
      if (configs[i].BuildType == T7Framework::EnumBuildType::Release) {
        run.select = static_cast<int>(i);
        break;
      }
    if (!run.select) throw DemoError("the sample has no Release configuration for a phone run");
  }
  run.screenshotOf = options.screenshotOf;
  try {
    result.report = t7app::RunGame(run);
  } catch (...) {
    // A throwing boot must undo the subscription and the console setting as well, or the log would
    // go on calling a lambda whose references are dead.
    Engine::Debug::Unsubscribe(sub);
    Engine::Debug::SetConsoleEnabled(console);
    throw;
  }
  Engine::Debug::Unsubscribe(sub);
  Engine::Debug::SetConsoleEnabled(console);

  VerifyInstalled(published, result.persistent, result);
  result.exitCode = result.report.exitCode;
  // Damaged bundles turn a successful boot into exit code 1, while a failure code from the launch
  // itself is kept.
  if (result.exitCode == 0 && !result.damagedBundles.empty()) result.exitCode = 1;
}

// Only formats what result already holds. The damaged and accounts lines appear only when there is
// something to show, and a time of 1.234 prints as "1.23 s".
void PrintSummary(const DemoResult& r, std::ostream& out) {
  const auto& rep = r.report;
  out << fmt::format("{} against http://{} (login server ws://{}:{})\n", r.title, r.addresses.http,
                     r.addresses.lsHost, r.addresses.lsPort);
  for (auto& line : r.scriptLines) out << "  script  " << line << "\n";
  for (auto& line : r.errors) out << "  error   " << line << "\n";
  for (auto& d : rep.dialogs) out << "  dialog  " << d << "\n";
  out << fmt::format("  steps     {}\n", Joined(rep.steps));
  out << "            (10 entry, 20-72 platform SDK on a phone, 200s front end, 300s client configuration, 801 notice,\n"
         "             400-506 server directory, 911-926 bundle update, 100-104 a failed fetch)\n";
  out << fmt::format("  progress  {}\n", Joined(rep.progressMarks));
  if (rep.downloadedBundles > 0 || rep.downloadBytes > 0)
    out << fmt::format("  update    {} bundles downloaded, {} bytes; {} installed bundles match the published manifest\n",
                       rep.downloadedBundles, rep.downloadBytes, r.verifiedBundles);
  else
    out << fmt::format("  update    nothing to download; {} installed bundles match the published manifest\n",
                       r.verifiedBundles);
  for (auto& d : r.damagedBundles) out << "  DAMAGED   " << d << " differs from the published file\n";
  out << fmt::format("  entry     {}\n", rep.entryScriptStarted ? "core/entrance ran" : "the entry script was not reached");
  out << fmt::format("  time      {:.2f} s{}\n", rep.seconds, r.repacked ? r.repackedNote : "");
  out << fmt::format("  data      {}  {}\n", r.persistent.string(), r.dataNote);
  if (!r.accountsDb.empty())
    out << fmt::format("  accounts  http://{}/api/ (t7 serve --accounts {})\n", r.addresses.http, r.accountsDb.string());
  out << fmt::format("  exit      {}\n", r.exitCode);
}

}  // namespace t7demo
