// The sample game booted against local servers through every path of the launch that a
// player can meet: the full launch with its hot update, nothing to update, a host or a
// document that fails once, client update prompts, the free download limit, a broken
// first resource root, a failed language download and the in-game update check. Each
// checks the launch's step reports and progress in order, what the scripts reported and
// what ended up installed.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <sstream>

#include "Engine/Core/Application.h"
#include "Engine/Core/FrameLoop.h"
#include "Engine/Net/Reachability.h"
#include "Engine/Storage/Settings.h"
#include "T7Framework/Config/SDKTool.h"
#include "T7Framework/ForScript/LuaManager.h"
#include "T7Framework/launch/EntranceLoading.h"
#include "T7Framework/launch/UpdatePrompt.h"
#include "tools/nativesdk/NativeSdk.h"
#include "audio/SoundAgent.h"
#include "tests/support/LaunchFixture.h"
#include "tests/support/RunCommand.h"
#include "tests/support/WebFixture.h"
#include "tools/serve/HttpServer.h"

namespace {

using demotest::LaunchTest;
namespace fs = std::filesystem;
using Steps = std::vector<int>;

// What every launch does before the bundle stage, and the stage itself for a small update.
const Steps kToBundleStage = {10, 200, 201, 300, 301, 801, 911};
const Steps kSmallUpdate = {912, 913, 916, 924};

Steps Concat(std::initializer_list<Steps> parts) {
  Steps out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

constexpr std::int64_t kOfflineLimit = 10485760;  // the free limit without a reported connection

class LaunchFlowsTest : public LaunchTest {
 protected:
  // The background directory fetch ran to its end, in its own order.
  void ExpectDirectoryFetched(const t7app::RunReport& r) {
    EXPECT_EQ(StepsIn(r, 400, 506), (Steps{400, 401, 500, 501, 504, 505}));
  }
  // The scripts that ran were those of the published version, and they got to the end.
  void ExpectPublishedScriptsRan(const t7app::RunReport& r) {
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.entryScriptStarted);
    EXPECT_TRUE(ScriptSaid("content 2 (hot update)"));
    EXPECT_TRUE(ScriptSaid("ready"));
    // Every boot that got ready heard its quit through the scripts' frame loops.
    const auto lines = ScriptLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](auto& l) { return l.rfind("quit: heard by the scripts' loops", 0) == 0; }),
              std::count(lines.begin(), lines.end(), "ready"));
  }
  // Download marks: 917 first, one per 10 %, rising.
  void ExpectDownloadMarks(const t7app::RunReport& r) {
    auto marks = DownloadMarks(r);
    ASSERT_FALSE(marks.empty());
    EXPECT_EQ(marks.front(), 917);
    for (std::size_t i = 1; i < marks.size(); ++i) EXPECT_EQ(marks[i], marks[i - 1] + 1);
  }
  std::size_t CountRequests(const std::string& prefix) {
    auto all = Requests();
    return static_cast<std::size_t>(std::count_if(all.begin(), all.end(), [&](auto& r) { return r.rfind(prefix, 0) == 0; }));
  }
};

TEST_F(LaunchFlowsTest, FullLaunchDownloadsTheUpdateAndRunsItsScripts) {
  Install();
  const auto r = Boot();

  EXPECT_EQ(MainSteps(r), Concat({kToBundleStage, kSmallUpdate}));
  ExpectDirectoryFetched(r);
  ExpectDownloadMarks(r);
  // 5, 15 and 20 before the update, 100 once it fits the free limit, the download between
  // 20 and 90, 90 at the end of the bundle stage, the language download up to 100.
  ASSERT_GE(r.progressMarks.size(), 5u);
  EXPECT_EQ(std::vector<int>(r.progressMarks.begin(), r.progressMarks.begin() + 4), (std::vector<int>{5, 15, 20, 100}));
  EXPECT_EQ(r.progressMarks.back(), 100);
  EXPECT_NE(std::find(r.progressMarks.begin(), r.progressMarks.end(), 90), r.progressMarks.end());
  EXPECT_TRUE(r.dialogs.empty());

  EXPECT_EQ(r.downloadedBundles, 5);
  EXPECT_EQ(r.downloadBytes, ChangedBytes());
  ExpectPublishedScriptsRan(r);
  for (const char* line : {"language en", "texts: texts of the hot update", "2 servers open in Dawnlands",
                           "0 servers open in Frostmarch", "  server 201 Cinder Peak (maintenance, recommended)",
                           "event: The winter festival has begun!", "event art: snowman.prefab"})
    EXPECT_TRUE(ScriptSaid(line)) << line;
  EXPECT_TRUE(ScriptSaid("Welcome back to the sample, traveller: this is the updated content."));

  // The installed manifest now records the published bundles, the language file its version.
  Engine::Settings::Open(persistent.str());
  EXPECT_EQ(Engine::Settings::GetString("LOCAL_CACHE_LANGUAGE_VER_en"), t7demo::kUpdatePath);
  EXPECT_TRUE(fs::exists(persistent / "languages" / "en"));
  EXPECT_EQ(t7demo::ReadText(persistent / "internal.json").find("lua/events") != std::string::npos, true);
}

TEST_F(LaunchFlowsTest, SocketServersAreReachedFromTheScripts) {
  Install();
  // The marker file turns the protocol traffic view on, so the scripts' messages are kept.
  t7demo::WriteText(persistent / "debugLog", "");
  T7Framework::ForScript::LuaManager::protocolList.clear();
  const auto r = Boot();
  ExpectPublishedScriptsRan(r);
  const auto lines = ScriptLines();
  ASSERT_EQ(std::find(lines.begin(), lines.end(), "login: this shell has no socket clients; skipped"), lines.end())
      << "no socket clients bound for scripts";
  EXPECT_TRUE(ScriptSaid("login: user 10001 on area 1"));
  auto trip = std::find_if(lines.begin(), lines.end(), [](auto& l) { return l.rfind("game: player10001 entered", 0) == 0; });
  ASSERT_NE(trip, lines.end());
  EXPECT_NE(trip->find("pushed \"the sample's push\""), std::string::npos) << *trip;

  std::vector<std::string> watched;
  for (auto& info : T7Framework::ForScript::LuaManager::protocolList)
    watched.push_back((info.sendOrRecv ? "sent " : "received ") + info.protocolName + " " + info.mainId + "/" + info.subId);
  EXPECT_EQ(watched, (std::vector<std::string>{
                         "sent R_001_001_Login 001/001", "received A_001_001_Login 001/001",
                         "sent R_002_001_Enter 002/001", "received A_002_001_Enter 002/001",
                         "received N_002_009_Notice 002/009", "sent R_002_004_PushLater 002/004",
                         "received N_002_009_Notice 002/009"}));
}

// The area's main login address refuses connections (a socket bound but not listening):
// the scripts go on to its standby address.
TEST_F(LaunchFlowsTest, LoginFallsBackToTheStandbyAddress) {
  Install();
  const int dead = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(dead, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof at;
  ASSERT_EQ(::bind(dead, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  ASSERT_EQ(::getsockname(dead, reinterpret_cast<sockaddr*>(&at), &len), 0);
  const std::string deadPort = std::to_string(ntohs(at.sin_port));
  const std::string live = addresses.lsHost + ":" + std::to_string(addresses.lsPort);

  int patched = 0;
  for (auto& f : fs::directory_iterator(www.path() / "cdn/login_server/7/1")) {
    auto doc = nlohmann::json::parse(t7demo::ReadText(f.path()));
    doc["config"]["loginServerPort"] = deadPort;
    doc["config"]["loopLSIpList"] = addresses.lsHost;
    doc["config"]["loopLSPortList"] = std::to_string(addresses.lsPort);
    t7demo::WriteText(f.path(), doc.dump());
    ++patched;
  }
  ASSERT_GT(patched, 0);
  const auto r = Boot();
  ::close(dead);
  ExpectPublishedScriptsRan(r);
  ASSERT_FALSE(ScriptSaid("login: this shell has no socket clients; skipped")) << "no socket clients bound for scripts";
  EXPECT_TRUE(ScriptSaid("login: " + addresses.lsHost + ":" + deadPort + " did not answer"));
  EXPECT_TRUE(ScriptSaid("login: reached standby address 1 (" + live + ")"));
  EXPECT_TRUE(ScriptSaid("login: user 10001 on area 1"));
}

TEST_F(LaunchFlowsTest, SecondStartWithTheSameDataDownloadsNothing) {
  Install();
  ASSERT_EQ(Boot().exitCode, 0);
  const std::size_t before = CountRequests("GET /res1/");

  demotest::ResetShell();
  const auto r = Boot();
  EXPECT_EQ(MainSteps(r), Concat({kToBundleStage, kSmallUpdate}));
  EXPECT_TRUE(DownloadMarks(r).empty());
  EXPECT_EQ(r.downloadBytes, 0);
  EXPECT_EQ(r.downloadedBundles, 0);
  ExpectPublishedScriptsRan(r);
  // Only the published manifest, its signature and the audio manifest were read again: no
  // bundle, no language file, and the voice line and the streamed file come from their caches.
  EXPECT_EQ(CountRequests("GET /res1/"), before + 3);
}

TEST_F(LaunchFlowsTest, HostThatFailsFirstIsPickedAgainAfterTheDialog) {
  Install();
  SetFaults("/cdn/checkspeed.txt:status=503,times=1");
  const auto r = Boot();
  EXPECT_EQ(MainSteps(r), Concat({{10, 200, 202, 203, 200, 201, 300, 301, 801, 911}, kSmallUpdate}));
  EXPECT_EQ(r.dialogs, std::vector<std::string>{Text("Common_Txt_RemoteProblem")});
  ExpectPublishedScriptsRan(r);
}

TEST_F(LaunchFlowsTest, ClientConfigurationThatFailsMovesToTheNextFrontEnd) {
  // A second front end on the same files; the first wins the pick (the second answers its
  // probe only once the pick has been reported), and its client configuration fails once.
  std::mutex mutex;
  std::vector<std::string> secondRequests;
  std::promise<void> picked;
  bool pickedSet = false;
  const int pickObserver = T7Framework::SDKTool::AddObserver([&](const T7Framework::SDKTool::StepReport& report) {
    if (report.stepId == 201 && !pickedSet) {
      pickedSet = true;
      picked.set_value();
    }
  });
  Tools::Serve::ServerOptions o;
  o.root = www.path();
  o.log = [&](const std::string& line) {
    std::lock_guard lock(mutex);
    secondRequests.push_back(line);
  };
  Tools::Serve::HttpServer second(o);
  second.AddRoute("/cdn/checkspeed.txt", [held = picked.get_future().share()](const Tools::Serve::HttpServer::Request& req)
                                             -> std::optional<Tools::Serve::HttpServer::Response> {
    // Bounded, so that a launch that never picks fails instead of hanging the server.
    held.wait_for(std::chrono::seconds(120));
    Tools::Serve::HttpServer::Response res{boost::beast::http::status::ok, req.version()};
    res.body() = "ok\n";
    res.prepare_payload();
    return res;
  });
  second.Start();
  const std::string first = servers->addresses().http;
  const std::string other = "127.0.0.1:" + std::to_string(second.port());
  Install({}, {first, other});
  SetFaults("/cdn/client_config/*:status=500,times=1");

  const auto r = Boot();
  T7Framework::SDKTool::RemoveObserver(pickObserver);
  if (!pickedSet) picked.set_value();
  EXPECT_EQ(MainSteps(r), Concat({{10, 200, 201, 300, 100, 302, 303, 300, 301, 801, 911}, kSmallUpdate}));
  EXPECT_EQ(StepExtras(201), std::vector<std::string>{"http://" + first + "/cdn"});
  EXPECT_EQ(StepExtras(302), std::vector<std::string>{"http://" + first + "/cdn"});
  EXPECT_EQ(r.dialogs, std::vector<std::string>{Text("Common_Txt_RemoteProblem")});
  ExpectPublishedScriptsRan(r);
  second.Stop();
  auto asked = [&](const std::string& part) {
    return std::any_of(secondRequests.begin(), secondRequests.end(), [&](auto& l) { return l.find(part) != std::string::npos; });
  };
  EXPECT_TRUE(asked("/cdn/client_config/")) << "the retried query went to the next front end";
  EXPECT_TRUE(asked("/cdn/area_map/")) << "and so did the directory";
}

TEST_F(LaunchFlowsTest, ForcedClientUpdateHoldsTheLaunch) {
  Install();
  PatchClientConfig({{"clientUpdateType", 1}, {"newClientVersion", "1.0.4"}});
  // The store button is all there is to press; after many frames of it the launch has
  // still not moved on, and the run is ended from outside.
  int promptFrames = 0;
  const int hook = Engine::FrameLoop::Main().Add(Engine::FramePhase::EndOfFrame, [&] {
    auto prompt = T7Framework::RecommendedUpdate::instance;
    if (prompt && prompt->isShowing() && ++promptFrames == 200) Engine::Application::Quit(0);
  });
  const auto r = Boot();
  Engine::FrameLoop::Main().Remove(hook);
  EXPECT_EQ(promptFrames, 200);
  EXPECT_FALSE(r.entryScriptStarted);
  EXPECT_EQ(MainSteps(r), (Steps{10, 200, 201, 300, 301, 801}));
  ASSERT_FALSE(r.dialogs.empty());
  EXPECT_EQ(r.dialogs.front(), "client update available");
  EXPECT_EQ(CountRequests("HEAD /res1/") + CountRequests("GET /res1/"), 0u);
}

TEST_F(LaunchFlowsTest, RecommendedClientUpdateIsDismissedAndTheLaunchGoesOn) {
  Install();
  PatchClientConfig({{"clientUpdateType", 3}, {"newClientVersion", "1.0.4"}});
  const auto r = Boot();
  EXPECT_EQ(r.dialogs, std::vector<std::string>{"client update available"});
  EXPECT_EQ(MainSteps(r), Concat({kToBundleStage, kSmallUpdate}));
  ExpectPublishedScriptsRan(r);
}

// What the client update stage makes of the update type next to a newer client version:
// an unreadable or missing type is offered as a recommended (dismissable) update, and
// type 2 offers nothing.
struct UpdateTypeCase {
  const char* name;
  nlohmann::json type;  // null: the member is left out
  bool prompted;
};

class ClientUpdateTypeTest : public LaunchFlowsTest, public ::testing::WithParamInterface<UpdateTypeCase> {};

TEST_P(ClientUpdateTypeTest, DecidesWhetherTheLaunchAsks) {
  Install();
  nlohmann::json members = {{"newClientVersion", "1.0.4"}};
  if (!GetParam().type.is_null()) members["clientUpdateType"] = GetParam().type;
  PatchClientConfig(members);
  if (GetParam().type.is_null()) {
    // The published document has a type; take it out.
    const fs::path dir = www.path() / "cdn/client_config/common/1.0.1003/pc";
    for (auto& f : fs::directory_iterator(dir)) {
      auto doc = nlohmann::json::parse(t7demo::ReadText(f.path()));
      doc["config"].erase("clientUpdateType");
      t7demo::WriteText(f.path(), doc.dump());
    }
  }
  const auto r = Boot();
  EXPECT_EQ(r.dialogs, GetParam().prompted ? std::vector<std::string>{"client update available"}
                                           : std::vector<std::string>{});
  EXPECT_EQ(MainSteps(r), Concat({kToBundleStage, kSmallUpdate}));
  ExpectPublishedScriptsRan(r);
}

INSTANTIATE_TEST_SUITE_P(Types, ClientUpdateTypeTest,
                         ::testing::Values(UpdateTypeCase{"NotANumber", "soon", true},
                                           UpdateTypeCase{"Missing", nullptr, true},
                                           UpdateTypeCase{"NoPrompt", 2, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(LaunchFlowsTest, UpdateOverTheFreeLimitDeclinedKeepsThePackagedContent) {
  Install();
  Engine::Net::SetReachabilityOverride(Engine::Net::Reachability::NotReachable);
  AddPublishedBundle("art/music", kOfflineLimit - ChangedBytes() + 1);
  Answer("n\n");
  const auto r = Boot();
  EXPECT_EQ(MainSteps(r), Concat({kToBundleStage, {912, 914}}));
  ASSERT_EQ(r.dialogs.size(), 1u);
  EXPECT_EQ(r.dialogs[0].rfind("An update of 10", 0), 0u) << r.dialogs[0];
  EXPECT_EQ(r.downloadBytes, 0);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(ScriptSaid("content 1 (packaged with the client)"));
  EXPECT_TRUE(ScriptSaid("texts: texts of the hot update")) << "the language download is separate";
}

TEST_F(LaunchFlowsTest, UpdateOverTheFreeLimitAcceptedIsDownloaded) {
  Install();
  Engine::Net::SetReachabilityOverride(Engine::Net::Reachability::NotReachable);
  AddPublishedBundle("art/music", kOfflineLimit - ChangedBytes() + 1);
  const auto r = Boot();
  EXPECT_EQ(MainSteps(r), Concat({kToBundleStage, {912, 915, 916, 924}}));
  EXPECT_EQ(r.dialogs.size(), 1u);
  ExpectDownloadMarks(r);
  EXPECT_EQ(r.downloadBytes, kOfflineLimit + 1);
  EXPECT_EQ(r.downloadedBundles, 6);
  ExpectPublishedScriptsRan(r);
}

TEST_F(LaunchFlowsTest, UpdateOfExactlyTheFreeLimitNeedsNoPrompt) {
  Install();
  Engine::Net::SetReachabilityOverride(Engine::Net::Reachability::NotReachable);
  AddPublishedBundle("art/music", kOfflineLimit - ChangedBytes());
  const auto r = Boot();
  EXPECT_EQ(MainSteps(r), Concat({kToBundleStage, kSmallUpdate}));
  EXPECT_TRUE(r.dialogs.empty());
  EXPECT_EQ(r.downloadBytes, kOfflineLimit);
  ExpectPublishedScriptsRan(r);
}

TEST_F(LaunchFlowsTest, ManifestMissingOnTheFirstResourceRootMovesToTheNext) {
  Install();
  SetFaults("/res1/*:status=404");
  const auto r = Boot();
  EXPECT_EQ(MainSteps(r), Concat({kToBundleStage, {104, 911}, kSmallUpdate}));
  EXPECT_TRUE(r.dialogs.empty()) << "a failed comparison moves on without asking";
  EXPECT_GE(CountRequests("GET /res2/2/pc/lua/core"), 1u);
  EXPECT_EQ(r.downloadBytes, ChangedBytes());
  ExpectPublishedScriptsRan(r);
}

TEST_F(LaunchFlowsTest, LanguageDownloadThatFailsIsRetriedAfterTheDialog) {
  Install();
  SetFaults("/res1/2/pc/languages/en:status=500,times=1");
  const auto r = Boot();
  std::string asked = Text("Tips_DownFailure");
  asked.replace(asked.find("{0}"), 3, "1");
  EXPECT_EQ(r.dialogs, std::vector<std::string>{asked});
  EXPECT_EQ(MainSteps(r), Concat({kToBundleStage, kSmallUpdate}));
  EXPECT_EQ(r.progressMarks.back(), 100);
  EXPECT_GE(CountRequests("GET /res2/2/pc/languages/en"), 1u) << "the retry used the next resource root";
  ExpectPublishedScriptsRan(r);
  EXPECT_TRUE(ScriptSaid("texts: texts of the hot update"));
}

TEST_F(LaunchFlowsTest, ShippedLanguageVersionEndingInALineBreakEqualsTheSameRemoteVersion) {
  Install();
  t7demo::WriteText(game / "languages" / "version.txt", std::string(t7demo::kUpdatePath) + "\n");
  const auto r = Boot();
  ExpectPublishedScriptsRan(r);
  const std::string v = t7demo::kUpdatePath;
  EXPECT_TRUE(Logged(Engine::LogType::Log, "remote language version:" + v + ", local language version:" + v));
  EXPECT_FALSE(Logged(Engine::LogType::Log, "language version no equal"));
  // Equal versions: only the missing file is fetched.
  EXPECT_TRUE(Logged(Engine::LogType::Log, "language file no exist:"));
}

TEST_F(LaunchFlowsTest, InGameUpdateCheckDownloadsWhatWasPublishedMeanwhileAndRunsTheEntryAgain) {
  Install();
  Engine::Settings::Open(persistent.str());
  Engine::Settings::SetString("Demo.UpdateCheck", "once");
  Engine::Settings::Close();
  // While the game runs, a newer build of the core scripts is published; the scripts'
  // update check is what finds it.
  // The sound agent of the first run goes with the launch window's reopening.
  Engine::Ref<T7Framework::Audio::SoundAgent> firstAgent;
  bool agentGoneBeforeRerun = false;
  const int sub = Engine::Debug::Subscribe([&](const std::string& text, const std::string&, Engine::LogType) {
    if (text == std::string(t7demo::kScriptPrefix) + "checking for content updates") {
      firstAgent = T7Framework::Audio::SoundAgent::Existing();
      RepublishAsset("lua/core", "version.lua.txt",
                     "return { content = \"3\", label = \"in-game update\", extras = { \"events/winter\" } }\n");
    }
    if (text == std::string(t7demo::kScriptPrefix) + "content 3 (in-game update)") agentGoneBeforeRerun = !firstAgent;
  });
  const auto r = Boot();
  Engine::Debug::Unsubscribe(sub);
  ASSERT_FALSE(ScriptSaid("update check: the launch window is not reachable from scripts"))
      << "the launch window is not bound for scripts";

  EXPECT_TRUE(ScriptSaid("checking for content updates"));
  // The restart begins at the bundle stage and hands over to a fresh environment.
  EXPECT_EQ(MainSteps(r), Concat({kToBundleStage, kSmallUpdate, {911}, kSmallUpdate}));
  const auto lines = ScriptLines();
  const auto first = std::find(lines.begin(), lines.end(), "content 2 (hot update)");
  ASSERT_NE(first, lines.end());
  EXPECT_NE(std::find(first, lines.end(), "content 3 (in-game update)"), lines.end());
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "ready"), 1);
  // The teardown forgot the screens' script contracts: the fresh environment's own
  // "screenbinder" binds the lobby's components the second time.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "areas: the carousel stopped at Frostmarch (item 1)"), 2);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(agentGoneBeforeRerun);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "sound: music playing"), 2);
}

// A phone release build whose device language cannot be read: two attempts, then the
// launch goes on with the default language's tables and reaches the entry script.
TEST_F(LaunchFlowsTest, PhoneReleaseWhoseLanguageQueryFailsTwiceGoesOnWithTheDefaultLanguage) {
  Install();
  options.platform = "android";
  options.select = 1;  // the sample's phone release configuration
  options.sdkProfile = (persistent / "lan-fails.json").string();
  t7demo::WriteText(options.sdkProfile,
                    R"({"info": {"device_id": "d-1"},
                        "rules": [{"request": "sys/info", "tag": "lan", "fail": {"code": 5, "message": "no"}}]})");
  const auto r = Boot();
  EXPECT_EQ(StepsIn(r, 70, 72), (Steps{70, 72, 70, 72}));
  EXPECT_TRUE(Logged(Engine::LogType::Error, "尝试2次无法从SDK获取设备语言"));
  ExpectPublishedScriptsRan(r);
  EXPECT_TRUE(ScriptSaid("language en"));
  Engine::Settings::Open(persistent.str());
  EXPECT_EQ(Engine::Settings::GetString("LS_KEY_LANGUAGE_TYPE"), "") << "the next start asks the device again";
  EXPECT_EQ(Engine::Settings::GetString("LOCAL_CACHE_LANGUAGE_VER_en"), t7demo::kUpdatePath);
}

// The launch's customer-service and attribution side queries on a phone release build:
// the customer-service component comes up at its second attempt, attribution never does,
// and the launch window's button then opens the screen with the device as the user.
TEST_F(LaunchFlowsTest, PhoneReleaseRetriesTheSideQueriesAndTheButtonOpensCustomerService) {
  using Tools::NativeSdk::NativeSdk;
  Install();
  options.platform = "android";
  options.select = 1;
  options.sdkProfile = (persistent / "side-queries.json").string();
  t7demo::WriteText(options.sdkProfile,
                    R"({"components": [{"tag": "ZQSDK_Engine", "version": "0.1.2.0"},
                                       {"tag": "ZQSDK_Common", "version": "0.2.4.0"},
                                       {"tag": "ZQSDK_AIHelp", "version": "0.1.0.6"},
                                       {"tag": "ZQSDK_Appsflyer", "version": "0.1.0.3"}],
                        "info": {"lan": "en", "device_id": "d-42"},
                        "rules": [{"request": "aihelp/init", "fail": {"code": 80102, "message": "not yet"}, "times": 1},
                                  {"request": "appsflyer/uid", "fail": {"code": 60302, "message": "no"}}]})");
  // Presses the button once the window knows the component is up, and keeps what the
  // customer-service component received (the layer forgets it when the run ends).
  std::map<std::int64_t, Tools::NativeSdk::ReceivedRequest> aihelp;
  std::string serverAtClick;
  bool clicked = false;
  const int hook = Engine::FrameLoop::Main().Add(Engine::FramePhase::EndOfFrame, [&] {
    if (!NativeSdk::Installed()) return;
    for (auto& r : NativeSdk::Received())
      if (r.mainOrder == "aihelp") aihelp.emplace(r.callbackId, r);
    auto window = T7Framework::EntranceLoading::instance;
    if (!clicked && window && window->isAIHelperInit) {
      clicked = true;
      serverAtClick = std::to_string(Engine::Settings::GetInt("PHP.LastServerId", -1));
      window->BtnAiHelperOnClick();
      window->BtnAiHelperOnClick();  // the second press is ignored while the first runs
    }
  });
  const auto r = Boot();
  Engine::FrameLoop::Main().Remove(hook);
  ExpectPublishedScriptsRan(r);
  EXPECT_EQ(StepsIn(r, 30, 32), (Steps{30, 32, 30, 31}));
  EXPECT_EQ(StepsIn(r, 40, 42), (Steps{40, 42, 40, 42}));
  EXPECT_TRUE(Logged(Engine::LogType::Error, "尝试2次无法初始化Appsflyer"));
  EXPECT_FALSE(Logged(Engine::LogType::Error, "尝试2次无法初始化AIHelper"));
  EXPECT_EQ(T7Framework::SDKTool::AF_Id, "");
  ASSERT_TRUE(clicked) << "the customer-service component never came up";
  std::vector<std::string> sent;
  for (auto& [id, req] : aihelp) sent.push_back(req.subOrder + " " + req.args);
  EXPECT_EQ(sent, (std::vector<std::string>{
                      "init ", "init ",
                      R"(setUserInfo {"user_name":"d-42","user_id":"d-42","server_id":")" + serverAtClick +
                          R"(","userTags":"","customData":""})",
                      R"(showRPA {"entranceId":"E001","welcomeMsg":""})"}));
}

// The phone release path as `t7 run --platform android` takes it against the desktop
// native SDK layer, with the sample's profile or one given with --sdk.
class PhoneCommandTest : public LaunchFlowsTest {
 protected:
  t7test::CommandOutcome RunPhone(const std::string& profileText = {}) {
    std::string command = "'" + (t7test::BinDir() / "apps" / "t7" / "t7").string() + "' run --game '" + game.str() +
                          "' --persistent '" + runPersistent.str() +
                          "' --platform android --select 1 --fps 0 --yes --timeout 60";
    if (!profileText.empty()) {
      const fs::path profile = www.path() / "profile.json";
      t7demo::WriteText(profile, profileText);
      command += " --sdk '" + profile.string() + "'";
    }
    return t7test::RunCommand(command);
  }
  // The SDK steps among those the scripts saw traced, in order.
  static Steps SdkSteps(const std::string& output) {
    Steps out;
    const std::string mark = "[demo] sdk steps: ";
    auto at = output.find(mark);
    if (at == std::string::npos) return out;
    std::istringstream in(output.substr(at + mark.size(), output.find('\n', at) - at - mark.size()));
    std::string item;
    while (std::getline(in, item, ','))
      if (int step = std::stoi(item); step >= 20 && step < 100) out.push_back(step);
    return out;
  }
  static bool Has(const t7test::CommandOutcome& r, const std::string& text) {
    return r.output.find(text) != std::string::npos;
  }
  t7test::TempDir runPersistent;
};

TEST_F(PhoneCommandTest, ReleaseLaunchRunsTheSdkStepsAndTheScriptsHearTheSdk) {
  Install();
  const auto r = RunPhone();
  ASSERT_EQ(r.code, 0) << r.output;
  // The three side queries start together; their answers come in the order they were asked.
  EXPECT_EQ(SdkSteps(r.output), (Steps{20, 21, 70, 71, 50, 30, 40, 51, 31, 41})) << r.output;
  EXPECT_TRUE(Has(r, "its support language, set language：en")) << r.output;
  EXPECT_TRUE(Has(r, "[demo] language en"));
  EXPECT_TRUE(Has(r, R"([demo] sdk message: demo-hello {"n":1})")) << r.output;
  EXPECT_TRUE(Has(r, "[demo] ready"));
}

TEST_F(PhoneCommandTest, LanguageFailingTwiceUsesTheDefault) {
  Install();
  const auto r = RunPhone(R"({"info": {"device_id": "d-7"},
                              "rules": [{"request": "sys/info", "tag": "lan", "fail": {"code": 3, "message": "no"}}]})");
  ASSERT_EQ(r.code, 0) << r.output;
  // This profile lists no customer-service or attribution component: both fail at once, twice.
  EXPECT_EQ(SdkSteps(r.output), (Steps{20, 21, 70, 72, 70, 72, 50, 30, 32, 30, 32, 40, 42, 40, 42, 51})) << r.output;
  EXPECT_TRUE(Has(r, "尝试2次无法从SDK获取设备语言"));
  EXPECT_TRUE(Has(r, "[demo] language en"));
  EXPECT_TRUE(Has(r, "[demo] ready"));
}

TEST_F(PhoneCommandTest, AComponentWithoutALibraryFailsTheStartUpAndTheLaunchGoesOn) {
  Install();
  const auto r = RunPhone(R"({"components": [{"tag": "ZQSDK_Common", "version": "0.2.4.0"},
                                             {"tag": "ZQSDK_Engine", "version": "0.1.2.0"},
                                             {"tag": "ZQSDK_Nope", "version": "1.0.0.0"}],
                              "info": {"lan": "en", "device_id": "d-8"}})");
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_TRUE(Has(r, "组件库：ZQSDK_Nope初始化失败.. error:未能找到ZQSDK_Package.ZQSDK_NopeLib")) << r.output;
  EXPECT_EQ(SdkSteps(r.output), (Steps{20, 21, 70, 71, 50, 30, 32, 30, 32, 40, 42, 40, 42, 51}));
  EXPECT_TRUE(Has(r, "[demo] ready"));
}

TEST_F(PhoneCommandTest, ABadProfileIsRefusedNamingItsField) {
  Install();
  const auto r = RunPhone(R"({"rules": [{"request": "sys/info", "delay": -1}]})");
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(Has(r, "profile.json: field rules[0].delay: ")) << r.output;
}

// A device language that is never answered holds the launch at its language step, as the
// shell sets no time limit; the frames go on and nothing fails.
TEST_F(LaunchFlowsTest, UnansweredLanguageQueryHoldsTheLaunchWithoutFailing) {
  Install();
  options.platform = "android";
  options.select = 1;
  options.maxFrames = 300;
  options.sdkProfile = (persistent / "silent.json").string();
  t7demo::WriteText(options.sdkProfile, R"({"rules": [{"request": "sys/info", "tag": "lan", "answer": "none"}]})");
  const auto r = Boot();
  EXPECT_EQ(r.steps.back(), 70);
  EXPECT_EQ(StepsIn(r, 70, 72), Steps{70});
  EXPECT_FALSE(r.entryScriptStarted);
  EXPECT_EQ(r.exitCode, 0);
}

// The published content on a plain static web server: t7 serve only stands in for the
// login and game servers there.
TEST_F(LaunchFlowsTest, FullLaunchAgainstNginx) {
  std::string why;
  auto nginx = webtest::Nginx::Start(www.path(), why);
  ASSERT_TRUE(nginx) << why;
  Install("127.0.0.1:" + std::to_string(nginx->port()));
  const auto r = Boot();
  EXPECT_EQ(MainSteps(r), Concat({kToBundleStage, kSmallUpdate}));
  ExpectDirectoryFetched(r);
  EXPECT_EQ(r.downloadBytes, ChangedBytes());
  ExpectPublishedScriptsRan(r);
  EXPECT_EQ(servers->http().requestCount(), 0u) << "every request went to nginx";
}

}  // namespace
