/*
 * Checks how SDKTool::TraceGameStep times a launch step and hands a StepReport to the replaceable
 * SDKTool::sender, which here happens only on an android release build. Some tests install a
 * lambda as the sender; one installs SendStepTrace, which passes the report through the SDK bridge
 * to a simulated native layer whose received requests are read back. Platform, build type and the
 * two trace clocks are static state, set before the trace whose outcome depends on them. The
 * remaining tests cover MonoConfig and MonoInjection lookups and LayerStatic, and share only the
 * engine fixture.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Engine/Core/Application.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Time.h"
#include "T7Framework/Config/GameConfig.h"
#include "T7Framework/launch/LayerStatic.h"
#include "T7Framework/launch/MonoConfig.h"
#include "T7Framework/Config/SDKTool.h"
#include "T7Framework/launch/ShellWiring.h"
#include "Engine/Storage/Settings.h"
#include "tests/support/EngineFixture.h"
#include "tools/nativesdk/NativeSdk.h"
#include "ZQSDK_Package/ZQSDK.h"

using namespace T7Framework;

namespace {

class StepTraceTest : public t7test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
  }
};

TEST_F(StepTraceTest, DesktopSendsNothingButTheClockStarts) {
  int sent = 0;
  SDKTool::sender = [&](const SDKTool::StepReport&) { ++sent; };
  SDKTool::TraceGameStep("-1", -1, 10);
  EXPECT_GE(SDKTool::firstTraceTime, 0);
  // The first trace sets both clocks to the same reading, so timing starts even where nothing is
  // sent.
  EXPECT_EQ(SDKTool::lastTraceTime, SDKTool::firstTraceTime);
  EXPECT_EQ(sent, 0);
}

TEST_F(StepTraceTest, OnlyMobileReleaseBuildsSend) {
  std::vector<SDKTool::StepReport> sent;
  SDKTool::sender = [&](const SDKTool::StepReport& r) { sent.push_back(r); };
  Engine::Application::setPlatform(Engine::RuntimePlatform::android);
  GameConfig::BuildType = EnumBuildType::Debug;
  // Right platform but wrong build type: this trace must leave the list empty, which is why
  // exactly one report is expected after the release trace below.
  SDKTool::TraceGameStep("-1", -1, 20);
  GameConfig::BuildType = EnumBuildType::Release;
  // Traces at 0.5 s and 2 s: the mark is (now - previous) - (now - first), whenever now is.
  SDKTool::firstTraceTime = 0.5f;
  SDKTool::lastTraceTime = 2.0f;
  // Read before the trace, so it is a lower bound for the time the trace stores as lastTraceTime.
  const auto before = static_cast<float>(Engine::Time::realtimeSinceStartup());
  SDKTool::TraceGameStep("u1", 42, 30, "x");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].stepId, 30);
  EXPECT_EQ(sent[0].uid, "u1");
  EXPECT_EQ(sent[0].pid, 42);
  EXPECT_EQ(sent[0].extend, "x");
  // With now at 3 s the mark is (3 - 2) - (3 - 0.5) = 1 - 2.5 = -1.5, and any other now cancels
  // out the same way. The mark travels as text, so the tolerance leaves room for rounding.
  EXPECT_NEAR(std::stod(sent[0].mark2), -1.5, 0.0015) << sent[0].mark2;
  EXPECT_EQ(SDKTool::firstTraceTime, 0.5f);
  EXPECT_GE(SDKTool::lastTraceTime, before) << "the previous trace is now this one";
}

// The report as the maker's step trace gets it, through the SDK bridge; a refused one is
// only a warning.
TEST_F(StepTraceTest, APhoneReleaseTraceGoesOutThroughTheBridgeWithEveryField) {
  using Tools::NativeSdk::NativeSdk;
  Engine::Application::setPlatform(Engine::RuntimePlatform::android);
  Engine::Application::setVersion("1.0.3");
  Engine::Settings::Open(persistent.str());
  // The bridge report takes its server_id from this saved setting, not from an argument of the
  // trace; it comes back below as the text "201".
  Engine::Settings::SetInt("PHP.LastServerId", 201);
  GameConfig::BuildType = EnumBuildType::Release;
  GameConfig::ChannelId = "1000";
  SDKTool::AF_Id = "af-1";
  SDKTool::sender = &SendStepTrace;
  // The rule sets no limit on how often it applies, so both traces below are refused and each must
  // log its own warning.
  NativeSdk::Install(Tools::NativeSdk::Profile::Parse(
      R"({"rules": [{"request": "trace/gameStep", "fail": {"code": 30301, "message": "refused"}}]})", "profile"));
  ZQSDK_Package::ZQSDK::init(std::make_shared<ZQSDK_Package::ZQSDK_DealLogic>(), [](bool, const std::string&) {});
  // Start-up completes over frames, and the traces need the SDK to be up before they are sent.
  Frames(5);
  ASSERT_TRUE(ZQSDK_Package::ZQSDK::isInit());

  SDKTool::TraceGameStep("-1", -1, 20);
  SDKTool::TraceGameStep("u7", 42, 201, "http://cdn");
  // Gives the refusals time to come back, as the warnings checked at the end are logged from those
  // answers.
  Frames(3);
  std::vector<nlohmann::json> sent;
  for (auto& r : NativeSdk::Received())
    if (r.mainOrder == "trace" && r.subOrder == "gameStep") sent.push_back(nlohmann::json::parse(r.args));
  ASSERT_EQ(sent.size(), 2u);
  const std::vector<std::string> order = {"platform_id", "area_id", "server_id", "sdkId", "step_info", "extend",
                                          "mark2", "mark3", "support_gpu_instancing", "login_tag"};
  std::vector<std::string> members;
  for (auto& r : NativeSdk::Received())
    if (r.subOrder == "gameStep") {
      // Plain nlohmann::json sorts its keys, so the member order can only be checked on an ordered
      // parse. One request is enough, hence the break.
      auto ordered = nlohmann::ordered_json::parse(r.args);
      for (auto it = ordered.begin(); it != ordered.end(); ++it) members.push_back(it.key());
      break;
    }
  EXPECT_EQ(members, order);
  const auto& first = sent[0];
  EXPECT_EQ(first["platform_id"], "-1");
  EXPECT_EQ(first["area_id"], "-1");
  EXPECT_EQ(first["server_id"], "201");
  EXPECT_EQ(first["sdkId"], "af-1");
  // The tag joins the application version and the channel with a dot: "1.0.3" and "1000" give
  // "1.0.3.1000".
  EXPECT_EQ(first["login_tag"], "1.0.3.1000");
  EXPECT_EQ(first["extend"], "");
  EXPECT_EQ(first["support_gpu_instancing"], "0");
  EXPECT_EQ(first["step_info"]["uid"], "-1");
  EXPECT_EQ(first["step_info"]["cid"], "-1");
  // The step number stays a JSON number, while the player id passed as -1 arrives as the text
  // "-1".
  EXPECT_EQ(first["step_info"]["step_id"], 20);
  EXPECT_FALSE(first["step_info"]["op_time"].get<std::string>().empty());
  EXPECT_EQ(sent[1]["extend"], "http://cdn");
  EXPECT_EQ(sent[1]["step_info"]["cid"], "42");
  EXPECT_TRUE(Logged(Engine::LogType::Warning, "埋点失败：20 : refused"));
  EXPECT_TRUE(Logged(Engine::LogType::Warning, "埋点失败：201 : refused"));
}

TEST_F(StepTraceTest, MonoConfigLookupsAndDefaults) {
  auto* go = Engine::GameObject::Create("cfg");
  go->SetActive(false);
  auto* cfg = go->AddComponent<MonoConfig>();
  cfg->stringItems = std::vector<ConfigItem<std::string>>{{"title", "Hello"}};
  cfg->intItems = std::vector<ConfigItem<int>>{{"count", 3}};
  cfg->vec3Items = std::vector<ConfigItem<Engine::Vector3>>{{"pos", {1, 2, 3}}};
  go->SetActive(true);  // vec2Items and floatItems stay absent
  EXPECT_EQ(cfg->GetString("title"), "Hello");
  // A missing text is told apart from an empty one by returning no value. The numeric and vector
  // getters fall back to zero, so their callers cannot tell a missing entry from a stored zero.
  EXPECT_EQ(cfg->GetString("nope"), std::nullopt);
  EXPECT_EQ(cfg->GetInt("count"), 3);
  EXPECT_EQ(cfg->GetInt("nope"), 0);
  // The float list was never set, so this covers an absent list, whereas GetInt("nope") above
  // searches a list that lacks the name.
  EXPECT_EQ(cfg->GetFloat("nope"), 0.0f);
  EXPECT_EQ(cfg->GetVec3("pos"), (Engine::Vector3{1, 2, 3}));
  EXPECT_EQ(cfg->GetVec2("nope"), (Engine::Vector2{}));
}

TEST_F(StepTraceTest, MonoInjectionMapsNamesToObjects) {
  auto* target = Engine::GameObject::Create("target");
  auto* go = Engine::GameObject::Create("inj");
  go->SetActive(false);
  auto* inj = go->AddComponent<MonoInjection>();
  inj->injections = {{"hero", Engine::Ref<Engine::GameObject>(target)}};
  go->SetActive(true);
  EXPECT_EQ(inj->Get("hero"), target);
  EXPECT_EQ(inj->Get("villain"), nullptr);
  // The injection holds an engine reference, not a plain pointer, so the name stays in the list
  // but yields null once its object is destroyed.
  Engine::Scene::Destroy(target);
  EXPECT_EQ(inj->Get("hero"), nullptr);
}

TEST_F(StepTraceTest, LayersAndSetLayerDownTheTree) {
  EXPECT_EQ(LayerStatic::UI(), 5);
  // A layer is an index and a mask is the bit at that index: layer 5 gives 1 << 5 = 32.
  EXPECT_EQ(LayerStatic::MASK_UI(), 1 << 5);
  EXPECT_EQ(LayerStatic::MASK_HIDDEN_LAYER(), 1 << LayerStatic::HIDDEN_LAYER());
  auto* root = Engine::GameObject::Create("root");
  auto* child = Engine::GameObject::Create("child");
  auto* grandchild = Engine::GameObject::Create("grandchild");
  child->transform()->SetParent(root->transform());
  grandchild->transform()->SetParent(child->transform());
  LayerStatic::SetLayer(root, LayerStatic::UI(), false);
  // Without the recursive flag only the root changes, and the child keeps layer 0.
  EXPECT_EQ(child->layer(), 0);
  LayerStatic::SetLayer(root, LayerStatic::Ground(), true);
  // Two levels below the root, so this proves that the recursive call goes further than the direct
  // children.
  EXPECT_EQ(grandchild->layer(), LayerStatic::Ground());
  LayerStatic::SetLayer(nullptr, 1, true);  // nothing happens
}

}  // namespace
