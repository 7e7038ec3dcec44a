#include <gtest/gtest.h>

#include "Engine/Core/Application.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Time.h"
#include "T7Framework/Config/GameConfig.h"
#include "T7Framework/launch/LayerStatic.h"
#include "T7Framework/launch/MonoConfig.h"
#include "T7Framework/Config/SDKTool.h"
#include "tests/support/EngineFixture.h"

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
  EXPECT_EQ(SDKTool::lastTraceTime, SDKTool::firstTraceTime);
  EXPECT_EQ(sent, 0);
}

TEST_F(StepTraceTest, OnlyMobileReleaseBuildsSend) {
  std::vector<SDKTool::StepReport> sent;
  SDKTool::sender = [&](const SDKTool::StepReport& r) { sent.push_back(r); };
  Engine::Application::setPlatform(Engine::RuntimePlatform::android);
  GameConfig::BuildType = EnumBuildType::Debug;
  SDKTool::TraceGameStep("-1", -1, 20);
  GameConfig::BuildType = EnumBuildType::Release;
  // Traces at 0.5 s and 2 s: the mark is (now - previous) - (now - first), whenever now is.
  SDKTool::firstTraceTime = 0.5f;
  SDKTool::lastTraceTime = 2.0f;
  const auto before = static_cast<float>(Engine::Time::realtimeSinceStartup());
  SDKTool::TraceGameStep("u1", 42, 30, "x");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].stepId, 30);
  EXPECT_EQ(sent[0].uid, "u1");
  EXPECT_EQ(sent[0].pid, 42);
  EXPECT_EQ(sent[0].extend, "x");
  EXPECT_NEAR(std::stod(sent[0].mark2), -1.5, 0.0015) << sent[0].mark2;
  EXPECT_EQ(SDKTool::firstTraceTime, 0.5f);
  EXPECT_GE(SDKTool::lastTraceTime, before) << "the previous trace is now this one";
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
  EXPECT_EQ(cfg->GetString("nope"), std::nullopt);
  EXPECT_EQ(cfg->GetInt("count"), 3);
  EXPECT_EQ(cfg->GetInt("nope"), 0);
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
  Engine::Scene::Destroy(target);
  EXPECT_EQ(inj->Get("hero"), nullptr);
}

TEST_F(StepTraceTest, LayersAndSetLayerDownTheTree) {
  EXPECT_EQ(LayerStatic::UI(), 5);
  EXPECT_EQ(LayerStatic::MASK_UI(), 1 << 5);
  EXPECT_EQ(LayerStatic::MASK_HIDDEN_LAYER(), 1 << LayerStatic::HIDDEN_LAYER());
  auto* root = Engine::GameObject::Create("root");
  auto* child = Engine::GameObject::Create("child");
  auto* grandchild = Engine::GameObject::Create("grandchild");
  child->transform()->SetParent(root->transform());
  grandchild->transform()->SetParent(child->transform());
  LayerStatic::SetLayer(root, LayerStatic::UI(), false);
  EXPECT_EQ(child->layer(), 0);
  LayerStatic::SetLayer(root, LayerStatic::Ground(), true);
  EXPECT_EQ(grandchild->layer(), LayerStatic::Ground());
  LayerStatic::SetLayer(nullptr, 1, true);  // nothing happens
}

}  // namespace
