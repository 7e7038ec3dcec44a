// Component versions, the component start-up, the error store and readiness, and the
// basic services' requests.
#include <gtest/gtest.h>

#include "ZQSDK_Package/ZQSDK_BasicLib.h"
#include "ZQSDK_Package/ZQSDK_MethodUtil.h"
#include "ZQSDK_Package/ZQSDK_Tool_Lib.h"
#include "tests/ZQSDK/SdkFixture.h"

namespace sdktest {
namespace {

using Engine::LogType;

TEST_F(SdkTest, VersionsCompareByTheirConcatenatedDigits) {
  struct Case {
    ZQSDK_Component_Version current, minimum;
    bool holds;
  };
  const std::vector<Case> cases = {
      {{"ZQSDK_Common", 0, 1, 15, 1}, {"ZQSDK_Common", 0, 1, 10, 0}, true},   // 1151 >= 1100
      {{"ZQSDK_Common", 0, 1, 15, 1}, {"ZQSDK_Common", 0, 1, 16, 0}, false},  // 1151 < 1160
      {{"ZQSDK_Common", 0, 2, 0, 0}, {"ZQSDK_Common", 0, 1, 15, 1}, false},   // 200 < 1151
      {{"ZQSDK_Common", 0, 1, 2, 0}, {"ZQSDK_Common", 0, 1, 2, 0}, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ZQSDK_Component_Version::judgeVersionDependence(c.current, c.minimum, "H"), c.holds)
        << c.current.getVersionString() << " vs " << c.minimum.getVersionString();
  EXPECT_EQ(ZQSDK_Component_Version::ConcatenatedDigits({0, 4, 15, 0}), 4150);
  EXPECT_EQ(ZQSDK_Component_Version::ConcatenatedDigits({99, 99, 99, 99}), 99999999);
  EXPECT_EQ(ZQSDK_Component_Version::ConcatenatedDigits({999, 999, 999, 999}), std::nullopt);
  // A version too large to compare fails with the reason, stored for the current tag.
  EXPECT_FALSE(ZQSDK_Component_Version::judgeVersionDependence({"ZQSDK_VK", 999, 999, 999, 999},
                                                               {"ZQSDK_Common", 0, 1, 0, 0}, "H"));
  EXPECT_EQ(ZQSDK_Tool_Lib::getComponentErrorMsg("ZQSDK_VK").rfind("H组件【ZQSDK_VK】依赖平台组件【ZQSDK_VK】失败。原因：", 0), 0u);
}

TEST_F(SdkTest, AShellSideRequirementNamesTheRequiringLibrary) {
  Start();
  EXPECT_FALSE(ZQSDK::g_Version.judgeVersionIsEnough(0, 1, 16, 0, "ZQSDK_Facebook"));
  const std::string msg =
      "【Engine_Dependence_Engine】组件【ZQSDK_Facebook】依赖组件【ZQSDK_Common】失败。当前【ZQSDK_Common】组件V："
      "0.1.15.1,最低要求【ZQSDK_Common】组件V：0.1.16.0";
  EXPECT_EQ(ZQSDK_Tool_Lib::getComponentErrorMsg("ZQSDK_Facebook"), msg);
  EXPECT_EQ(logic->errors, (std::vector<std::pair<std::int32_t, std::string>>{{10303, msg}}));
  EXPECT_TRUE(Logged(LogType::Error, ZQSDK::g_zqEngineSdk_error_logTag + msg));
  EXPECT_TRUE(ZQSDK::g_Version.judgeVersionIsEnough(0, 1, 12, 0, "ZQSDK_Business"));
}

TEST_F(SdkTest, NativeVersionTextsThatDoNotReadFailAndAreStored) {
  ZQSDK_Component_Version lib("ZQSDK_Facebook", 0, 3, 0, 0);
  EXPECT_TRUE(lib.judgePlatformDependenceVersionIsEnough("0.1.2.0.7", 0, 1, 2, 0)) << "the first four parts count";
  EXPECT_FALSE(lib.judgePlatformDependenceVersionIsEnough("0.1.2", 0, 1, 0, 0));
  EXPECT_FALSE(lib.judgePlatformDependenceVersionIsEnough("0.1.x.0", 0, 1, 0, 0));
  EXPECT_FALSE(lib.judgePlatformDependenceVersionIsEnough("9.99999.99999.9", 0, 1, 0, 0));
  const std::string stored = ZQSDK_Tool_Lib::getComponentErrorMsg("ZQSDK_Facebook");
  const std::string prefix = "【Engine_Dependence_Platform】组件【ZQSDK_Facebook】依赖平台组件【ZQSDK_Facebook】失败。原因：";
  ASSERT_EQ(std::count(stored.begin(), stored.end(), '\n'), 2) << stored;
  EXPECT_EQ(stored.rfind(prefix, 0), 0u);
  EXPECT_NE(stored.find("\n" + prefix), std::string::npos);

  // The readiness check reports every stored text, to the failure callback or the logic.
  std::vector<std::pair<std::int32_t, std::string>> failed;
  EXPECT_FALSE(ZQSDK_Tool_Lib::checkInitState("ZQSDK_Facebook", false,
                                              [&](std::int32_t c, const std::string& s) { failed.emplace_back(c, s); }));
  EXPECT_EQ(failed, (std::vector<std::pair<std::int32_t, std::string>>{{10002, stored}}));
  EXPECT_TRUE(ZQSDK_Tool_Lib::checkInitState("ZQSDK_Facebook", true, nullptr));
}

TEST_F(SdkTest, ReadinessWithoutAStoredErrorNamesTheTagAndGoesToTheLogic) {
  Start();
  EXPECT_FALSE(ZQSDK_Tool_Lib::checkInitState("ZQSDK_VK", false, nullptr));
  const std::string text = ZQSDK::g_zqEngineSdk_error_logTag +
                           "ZQSDK_VK init error(初始化异常）。可能原因：未集成对应平台组件/平台组件相关依赖失败";
  EXPECT_EQ(logic->errors, (std::vector<std::pair<std::int32_t, std::string>>{{10002, text}}));
}

TEST_F(SdkTest, TheBusinessGateDecidesOnItsFirstCheck) {
  EXPECT_TRUE(ZQSDK_BusinessLib::checkInitState(nullptr));
  EXPECT_TRUE(ZQSDK_BusinessLib::g_isInit);

  Engine::ResetProcessState({"ZQSDK_BusinessLib", "ZQSDK_Tool_Lib"});
  ZQSDK_Tool_Lib::setComponentErrorMsg("ZQSDK_Business", "stored earlier");
  std::vector<std::pair<std::int32_t, std::string>> failed;
  EXPECT_FALSE(ZQSDK_BusinessLib::checkInitState([&](std::int32_t c, const std::string& s) { failed.emplace_back(c, s); }));
  EXPECT_EQ(failed, (std::vector<std::pair<std::int32_t, std::string>>{{10002, "stored earlier"}}));
}

TEST_F(SdkTest, NativeVersionsAreCheckedAtStartUp) {
  ASSERT_TRUE(Start(R"("components": [{"tag": "ZQSDK_Engine", "version": "0.1.1.9"},
                                      {"tag": "ZQSDK_Common", "version": "0.2.4.0"}])"));
  ASSERT_EQ(logic->errors.size(), 1u);
  EXPECT_EQ(logic->errors[0].first, 10303);
  EXPECT_NE(logic->errors[0].second.find("【ZQSDK_Engine】组件V：0.1.1.9,最低要求【ZQSDK_Engine】组件V：0.1.2.0"),
            std::string::npos);
  EXPECT_EQ(initResults.size(), 1u);
  EXPECT_TRUE(initResults[0].first) << "a failed version check does not stop the start-up";
}

// A stand-in component library, entered the way the built libraries are.
struct FakeLibrary {
  std::vector<std::string> inits;
  bool throws = false;
  FakeLibrary() {
    auto& ops = ZQSDK_MethodUtil::Registry().Class("ZQSDK_Package.ZQSDK_TestPartLib");
    ops["init"] = [this](const std::any* arg, ZQSDK_AnyCallback, ZQSDK_FailCallback) {
      inits.push_back(std::any_cast<ZQSDK_Basic_ComponentInfo>(*arg).version);
      if (throws) throw std::runtime_error("no partner");
    };
  }
};

TEST_F(SdkTest, ComponentStartUpVisitsEveryEntry) {
  FakeLibrary lib;
  struct Case {
    std::string list;
    bool ok;
    std::string text;
  };
  const std::string common = R"({"tag": "ZQSDK_Common", "version": "0.2.4.0"}, {"tag": "ZQSDK_Basic_Android"},
                                {"tag": "ZQSDK_Engine", "version": "0.1.2.0"}, {"tag": "ZQSDK_Resource"})";
  const std::string part = R"({"tag": "ZQSDK_TestPart", "version": "1.0.0.0"})";
  const std::vector<Case> cases = {
      {common + ", " + part, true, "初始化Engine脚本库成功"},
      {common + R"(, {"tag": ""}, )" + part, false, "\n组件库初始化，未收到平台返回的标识符。请联系ZQ平台进行排查"},
      {R"({"tag": "ZQSDK_Business"}, )" + part, false,
       "\n组件库：ZQSDK_Business初始化失败.. error:在ZQSDK_Package.ZQSDK_BusinessLib组件库，未找到init协议"},
      {R"({"tag": "ZQSDK_Nope"}, {"tag": "ZQSDK_Gone"}, )" + part, false,
       "\n组件库：ZQSDK_Nope初始化失败.. error:未能找到ZQSDK_Package.ZQSDK_NopeLib"
       "\n组件库：ZQSDK_Gone初始化失败.. error:未能找到ZQSDK_Package.ZQSDK_GoneLib"},
  };
  // Replies reach the start-up only once the bridge runs: start it, then ask again.
  for (const auto& c : cases) {
    Engine::ResetProcessState();
    initResults.clear();
    lib.inits.clear();
    ASSERT_TRUE(Start(R"("components": [)" + c.list + "]"));
    EXPECT_EQ(initResults[0].first, c.ok);
    std::vector<std::pair<bool, std::string>> results;
    ZQSDK_Tool_Lib::initEngineLib([&](bool ok, const std::string& t) { results.emplace_back(ok, t); });
    Settle();
    EXPECT_EQ(results, (std::vector<std::pair<bool, std::string>>{{c.ok, c.text}})) << c.list;
    EXPECT_EQ(lib.inits, (std::vector<std::string>{"1.0.0.0", "1.0.0.0"})) << "started whatever came before";
    ASSERT_TRUE(ZQSDK_Tool_Lib::g_zq_componentInfo);
  }

  Engine::ResetProcessState();
  lib.throws = true;
  ASSERT_TRUE(Start(R"("components": [)" + part + "]"));
  std::vector<std::pair<bool, std::string>> results;
  ZQSDK_Tool_Lib::initEngineLib([&](bool ok, const std::string& t) { results.emplace_back(ok, t); });
  Settle();
  EXPECT_EQ(results, (std::vector<std::pair<bool, std::string>>{
                         {false, "\n组件库：ZQSDK_TestPart初始化失败.. error:no partner"}}));
  EXPECT_TRUE(Logged(LogType::Error, ZQSDK::g_zqEngineSdk_error_logTag + "\n组件库：ZQSDK_TestPart"));
}

TEST_F(SdkTest, BasicServicesSendTheirArgumentsOrRefuseMissingOnes) {
  Install(R"("info": {"lan": "ru"})");
  std::vector<std::pair<std::int32_t, std::string>> failed;
  auto fail = [&](std::int32_t c, const std::string& s) { failed.emplace_back(c, s); };
  std::vector<std::string> texts;
  auto ok = [&](const std::string& s) { texts.push_back(s); };
  ZQSDK_BasicLib::sys_vibrator(500, ok, fail);
  ZQSDK_BasicLib::sys_info("lan", ok, fail);
  ZQSDK_BasicLib::sys_openUrl("https://example.org/a?b=1", ok, fail);
  ZQSDK_BasicLib::sys_appStore("store://x", ok, fail);
  ZQSDK_BasicLib::sys_appQuit(ok, fail);
  ZQSDK_BasicLib::sys_info("", ok, fail);
  ZQSDK_BasicLib::sys_version("", nullptr, fail);
  ZQSDK_BasicLib::sys_appStore("", ok, fail);
  ZQSDK_BasicLib::sys_openUrl("", ok, fail);
  EXPECT_EQ(failed, (std::vector<std::pair<std::int32_t, std::string>>{
                        {10102, "sys_info --> Parameters are missing,_tag is null"},
                        {10102, "sys_version --> Parameters are missing,_componentTag is null"},
                        {10102, "sys_appStore --> Parameters are missing,app_store_url is null"},
                        {10102, "sys_openUrl --> Parameters are missing,_url is null"}}));
  std::vector<std::string> sent;
  for (auto& r : NativeSdk::Received()) sent.push_back(r.mainOrder + "/" + r.subOrder + " " + r.args);
  EXPECT_EQ(sent, (std::vector<std::string>{R"(sys/vibrator {"ms":"500"})", R"(sys/info {"tag":"lan"})",
                                            R"(sys/openUrl {"url":"https://example.org/a?b=1"})",
                                            R"(sys/appStore {"app_store_url":"store://x"})", "sys/appQuit "}));
}

}  // namespace
}  // namespace sdktest
