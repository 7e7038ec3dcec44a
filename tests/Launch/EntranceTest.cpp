/*
 * Tests the launch's entry component against a demo Loading package copied into the streaming
 * folder. JSON text goes through EntranceFile::Parse, Make hands the selected index and the
 * configurations to an Entrance, and waking it fills the static GameConfig and reports a step. Its
 * routine then runs over later frames and opens the launch window. The results land in shared
 * state, so the tests read GameConfig, EntranceLoading::instance and the observed steps rather
 * than a return value. Further tests cover closing the window, parse errors and enum names.
 */
#include <gtest/gtest.h>

#include "Engine/Core/Application.h"
#include <chrono>
#include <filesystem>

#include "BRXGame/ProtocolsListener.h"
#include "Engine/UI/Root.h"
#include "T7Framework/Utils/EngineLogListener.h"
#include "T7Framework/launch/Entrance.h"
#include "T7Framework/launch/EntranceLoading.h"
#include "T7Framework/Config/SDKTool.h"
#include "tests/support/EngineFixture.h"

using namespace T7Framework;

namespace {

class EntranceTest : public t7test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The launch window's package, as the game ships it.
    std::filesystem::copy(t7test::SourceDir() / "samples/demo/packaged/Loading", streaming / "Loading",
                          std::filesystem::copy_options::recursive);
    streaming.Write("internal.json", R"({"bundleVersions": []})");
    // The lambda captures this fixture, so TearDown has to remove the observer before the fixture
    // object goes away.
    observer = SDKTool::AddObserver([this](const SDKTool::StepReport& r) { steps.push_back(r.stepId); });
  }
  void TearDown() override {
    // The window and the observer go first, while the engine that the base class tears down is
    // still up.
    EntranceLoading::Close();
    SDKTool::RemoveObserver(observer);
    EngineTest::TearDown();
  }
  // Activating the object wakes the component at once, so GameConfig is already filled when this
  // returns, while the routine is still waiting. Tests can therefore check the two stages apart.
  Entrance* Make(int index, std::optional<std::vector<Config>> configs) {
    // Fields are set in the editor before the component wakes, so build it inactive.
    auto* go = Engine::GameObject::Create("Entrance");
    go->SetActive(false);
    auto* e = go->AddComponent<Entrance>();
    e->selectIndex = index;
    e->configs = std::move(configs);
    go->SetActive(true);
    return e;
  }
  // The manifest analysis reads packaged files through the request layer, which takes a
  // few frames.
  void UntilDone(Entrance* e) {
    // The limit is wall-clock time, so a stuck routine cannot hang the test run. Reaching it
    // raises no failure here, so a caller that needs the routine finished has to check IsDone
    // itself.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!e->routine().IsDone() && std::chrono::steady_clock::now() < until) Frames(1);
  }
  std::vector<int> steps;
  int observer = 0;
};

// Index 1 selects the second entry, "test". Enum fields may be stored as a name, like "Develop",
// or as a number, like AssetLoadMode 1, which reads as AssetBundle.
const char* kFile = R"({
  "selectIndex": 1,
  "applicationVersion": "1.2.3",
  "configs": [
    {"Name": "store", "ChannelId": "1000", "PHPUrls": ["a.example:80"]},
    {"Name": "test", "ChannelId": "2000", "GameId": "g7", "Version": "v2", "DefaultLanguage": "ru",
     "PHPUrls": ["127.0.0.1:1", "127.0.0.1:2"], "APIUrls": ["api.local"], "RuntimeEnvironment": "android",
     "BuildType": "Develop", "AssetLoadMode": 1}
  ]
})";

TEST_F(EntranceTest, CopiesTheSelectedConfigurationAndReportsStepTen) {
  auto file = EntranceFile::Parse(kFile);
  EXPECT_EQ(file.applicationVersion, "1.2.3");
  auto* e = Make(file.selectIndex, file.configs);
  EXPECT_EQ(GameConfig::ChannelId, "2000");
  EXPECT_EQ(GameConfig::GameId, "g7");
  EXPECT_EQ(GameConfig::Version, "v2");
  EXPECT_EQ(GameConfig::DefaultLanguage, EnumLanguage::ru);
  EXPECT_EQ(GameConfig::DefaultVoiceLanguage, EnumLanguage::zh_CN);  // untouched field keeps its default
  EXPECT_EQ(GameConfig::RuntimeEnvironment, EnumRuntimeEnvironment::android);
  EXPECT_EQ(GameConfig::BuildType, EnumBuildType::Develop);
  EXPECT_EQ(GameConfig::AssetLoadMode, EnumAssetLoadMode::AssetBundle);
  ASSERT_TRUE(GameConfig::PHPUrls);
  EXPECT_EQ(GameConfig::PHPUrls.get(), (*e->configs)[1].PHPUrls.get());  // shared, not copied
  // The selected entry has no "Ports" member, and an absent list stays null instead of becoming an
  // empty one.
  EXPECT_FALSE(GameConfig::Ports);
  EXPECT_EQ(Engine::Application::sleepTimeout(), -1);
  // Only the work done on waking has run so far, as no frame has passed since Make.
  EXPECT_EQ(steps, (std::vector<int>{10}));
  EXPECT_FALSE(e->routine().IsDone());  // waits one frame before the launch window
  EXPECT_FALSE(EntranceLoading::instance);
  UntilDone(e);
  ASSERT_TRUE(e->routine().IsDone());
  e->routine().Result();
  ASSERT_TRUE(EntranceLoading::instance);
  EXPECT_TRUE(EntranceLoading::instance->isShowing());
  EXPECT_FALSE(Utils::EngineLogListener::enabled);  // no "debugLog" marker
}

TEST_F(EntranceTest, TheDebugLogMarkerSwitchesOnCaptureAndTheTrafficView) {
  // The file is empty, so its presence alone acts as the switch. It has to exist before the
  // component wakes and its routine starts.
  persistent.Write("debugLog", "");
  auto file = EntranceFile::Parse(kFile);
  auto* e = Make(file.selectIndex, file.configs);
  UntilDone(e);
  e->routine().Result();
  EXPECT_TRUE(Utils::EngineLogListener::enabled);
  EXPECT_TRUE(BRXGame::ProtocolsListener::enabled);
}

TEST_F(EntranceTest, ABadIndexDoesNothing) {
  // The file holds two configurations, so 0 and 1 are valid and these two values lie just outside
  // either end.
  for (int index : {-1, 2}) {
    auto file = EntranceFile::Parse(kFile);
    Make(index, file.configs);
    EXPECT_TRUE(GameConfig::ChannelId.empty()) << index;
    EXPECT_NE(Engine::Application::sleepTimeout(), -1);
  }
  // Here the index would be fine, but there is no list at all to select from.
  Make(0, std::nullopt);
  EXPECT_TRUE(GameConfig::ChannelId.empty());
  EXPECT_TRUE(steps.empty());
}

TEST_F(EntranceTest, LaunchWindowButtonsHaveCaptionsFromTheStart) {
  EntranceLoading::Open(false);
  auto& w = *EntranceLoading::instance;
  EXPECT_EQ(w.btnRepair->title(), "Repair");
  EXPECT_EQ(w.btnAiHelper->title(), "Support");
}

TEST_F(EntranceTest, LaunchWindowCloseFadesOutBeforeItGoes) {
  EntranceLoading::Open(false);
  // Close clears the static instance at once, so the test keeps its own handle to follow the old
  // window through its fade.
  auto w = EntranceLoading::instance;
  w->hideAnimationDuration = 0.2;
  EntranceLoading::Close();
  EXPECT_EQ(EntranceLoading::instance, nullptr) << "a later Open makes a new window";
  EXPECT_TRUE(w->isShowing() && w->isHiding()) << "still on screen, fading";
  EXPECT_NE(w->progressBar, nullptr);
  // These frames must span the 0.2 s fade set above; a longer animation would need more of them.
  Frames(30);
  EXPECT_FALSE(w->isShowing());
  EXPECT_EQ(w->progressBar, nullptr) << "disposed once hidden";

  // Without an animation, or when not on screen, it goes at once.
  EntranceLoading::Open(false);
  // This is a new window, so the 0.2 s set on the previous one does not carry over and Close hides
  // and disposes it in the same call.
  w = EntranceLoading::instance;
  EntranceLoading::Close();
  EXPECT_FALSE(w->isShowing());
  EXPECT_EQ(w->progressBar, nullptr);
}

TEST_F(EntranceTest, MalformedFilesNameTheFault) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"{", "not valid JSON"},
      {"[]", "must be a JSON object"},
      {R"({"selectIndex": "0"})", "\"selectIndex\" must be an integer"},
      {R"({"configs": [{"DefaultLanguage": "xx"}]})", "configs[0]: field \"DefaultLanguage\": unknown EnumLanguage name \"xx\""},
      {R"({"configs": [{"BuildType": 9}]})", "\"BuildType\" must be a EnumBuildType name"},
      {R"({"configs": [{"PHPUrls": "a"}]})", "\"PHPUrls\" must be an array of text"},
  };
  // The expected text is matched as a part of the message, which leaves the parser free to put a
  // file name in front. A text that parses without an error is reported and the loop goes on to
  // the next case.
  for (auto& c : cases) {
    try {
      EntranceFile::Parse(c.text, "entrance.json");
      ADD_FAILURE() << c.text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(EnumsTest, NamesAreTheStoredSpellings) {
  EXPECT_EQ(EnumName(EnumLanguage::zh_CN), "zh_CN");
  EXPECT_EQ(EnumName(EnumLanguage::tl), "tl");
  // The numeric value is pinned too, because configuration files may store an enum as a number;
  // inserting a language before this one would change what such files mean.
  EXPECT_EQ(static_cast<int>(EnumLanguage::ru), 6);
  EXPECT_EQ(ParseEnum<EnumLanguage>("zh_TW"), EnumLanguage::zh_TW);
  EXPECT_EQ(ParseEnum<EnumRuntimeEnvironment>("ios"), EnumRuntimeEnvironment::ios);
  // Matching is case-sensitive: the stored spelling is "Release", so the lower-case form gives no
  // value.
  EXPECT_FALSE(ParseEnum<EnumBuildType>("release"));
  // A value without a name comes back as its decimal digits.
  EXPECT_EQ(EnumName(static_cast<EnumLanguage>(99)), "99");
}

}  // namespace
