// A language switch reaches the customer-service component on phone release builds only,
// with the service's language code.
#include <gtest/gtest.h>

#include "Engine/Core/Application.h"
#include "T7Framework/launch/ShellWiring.h"
#include "tests/support/LanguageFixture.h"
#include "tools/nativesdk/NativeSdk.h"
#include "ZQSDK_Package/ZQSDK.h"
#include "ZQSDK_Package/ZQSDK_ComponentLibs.h"

namespace {

using Tools::NativeSdk::NativeSdk;
using namespace T7Framework;

// Brings the whole chain up before each test: two language tables, a simulated native SDK with the
// customer-service component, and last the wiring that links a language switch to that component.
class CustomerServiceLanguageTest : public t7test::LanguageTest {
 protected:
  void SetUp() override {
    LanguageTest::SetUp();
    Downloaded("en", {{"en", {{"k", "english"}}}});
    // Three spellings meet here: the download is named "zh_cn", the table inside it "zh_CN", and
    // the tests switch with "zh-CN".
    Downloaded("zh_cn", {{"zh_CN", {{"k", "中文"}}}});
    NativeSdk::Install(Tools::NativeSdk::Profile::Parse(
        R"({"components": [{"tag": "ZQSDK_Common", "version": "0.2.4.0"}, {"tag": "ZQSDK_Engine", "version": "0.1.2.0"},
                           {"tag": "ZQSDK_AIHelp", "version": "0.1.0.6"}]})",
        "profile"));
    ZQSDK_Package::ZQSDK::init(std::make_shared<ZQSDK_Package::ZQSDK_DealLogic>(), [](bool, const std::string&) {});
    // Initialisation finishes over several frames. If the component were still down, the assertion
    // below would end SetUp and gtest would skip the test body.
    Frames(6);
    ASSERT_TRUE(ZQSDK_Package::ZQSDK_AIHelpLib::g_isInit());
    WireCustomerServiceLanguage();
  }
  // Filters the native layer's log down to the language updates, keeping their raw JSON arguments
  // in arrival order.
  std::vector<std::string> UpdateLanSent() {
    std::vector<std::string> out;
    for (auto& r : NativeSdk::Received())
      if (r.mainOrder == "aihelp" && r.subOrder == "updateLan") out.push_back(r.args);
    return out;
  }
};

TEST_F(CustomerServiceLanguageTest, APhoneReleaseSwitchSendsTheServiceCode) {
  Engine::Application::setPlatform(Engine::RuntimePlatform::android);
  GameConfig::BuildType = EnumBuildType::Release;
  Language::SwitchLanguage("zh-CN");
  EXPECT_EQ(Language::Get("k"), "中文");
  EXPECT_EQ(UpdateLanSent(), std::vector<std::string>{R"({"lan":"zh-CN"})"});
  // A switch that fails tells the component nothing.
  EXPECT_ANY_THROW(Language::SwitchLanguage("de"));
  // The log is cumulative, so one entry means the failed switch to "de" added nothing to the
  // earlier "zh-CN".
  EXPECT_EQ(UpdateLanSent().size(), 1u);
}

TEST_F(CustomerServiceLanguageTest, DesktopAndDebugBuildsKeepItToThemselves) {
  // Each pair breaks just one of the two conditions: pc with Release has the wrong platform,
  // android with Debug the wrong build.
  for (auto [platform, build] : {std::pair{Engine::RuntimePlatform::pc, EnumBuildType::Release},
                                 std::pair{Engine::RuntimePlatform::android, EnumBuildType::Debug}}) {
    Engine::Application::setPlatform(platform);
    GameConfig::BuildType = build;
    Language::SwitchLanguage("zh-CN");
    Language::SwitchLanguage("en");
  }
  EXPECT_TRUE(UpdateLanSent().empty());
}

}  // namespace
