// Material copies per clipping group and the dissolve filter.
#include <gmock/gmock.h>

#include "Engine/UI/UI.h"
#include "T7Framework/ForScreen/DissolveFilter.h"
#include "T7Framework/ForScreen/GoWrapperMaterialsManager.h"
#include "T7Framework/ForScreen/ScreenImageDissolve.h"
#include "Engine/Core/Application.h"
#include "Engine/UI/Panel.h"
#include <filesystem>
#include <fstream>
#include "tests/ForScreen/ScreenAssetsFake.h"
#include "tests/support/EngineFixture.h"

using namespace Engine::UI;
using T7Framework::ForScreen::DissolveFilter;
using T7Framework::ForScreen::GoWrapperMaterialsManager;

namespace {

// Checks which material copies an effect's renderers receive, per effect id and clipping group,
// and how a dissolve filter drives the material of a display object. The first fixture builds
// effects in the scene and passes their renderers, paired with the original materials, to one
// shared manager. That manager compares frame numbers to decide between making new copies and
// handing on idle ones, so each Frames call is part of what is tested. One test reaches the
// manager through drawn UI instead of calling it. The dissolve fixture keeps a single target and
// watches the filter cache, the painting flags and the material's floats.
class MaterialsTest : public t7test::EngineTest {
 protected:
  // An effect with `n` renderers of one material each.
  Engine::GameObject* Effect(int n) {
    auto* go = Engine::Scene::Active().CreateObject("sfx");
    for (int i = 0; i < n; ++i) {
      auto* child = Engine::Scene::Active().CreateObject("part");
      // The parts hang under the effect's root because Infos collects renderers through the
      // hierarchy.
      child->transform()->SetParent(go->transform());
      auto* r = child->AddComponent<Engine::Renderer>();
      // Every renderer gets a material object of its own, so comparing pointers is enough to tell
      // an original from a copy and one part from another.
      r->sharedMaterials = {std::make_shared<Engine::Material>("Particles/Add")};
    }
    return go;
  }
  // Remembers each renderer's materials as they are now. The manager later replaces the list on
  // the renderer, while the one stored here keeps the originals to compare with.
  std::vector<RendererInfo> Infos(Engine::GameObject* go) {
    std::vector<RendererInfo> out;
    for (auto* r : go->GetComponentsInChildren<Engine::Renderer>(true)) out.push_back({r, r->sharedMaterials});
    return out;
  }
  // The manager is a single shared instance, so each test uses effect ids of its own and does not
  // meet another test's groups.
  GoWrapperMaterialsManager& m = GoWrapperMaterialsManager::Instance();
};

TEST_F(MaterialsTest, GroupsGetTheirOwnCopiesAndIdleGroupsHandThemOver) {
  auto* a = Effect(1);
  auto* b = Effect(1);
  auto ra = Infos(a), rb = Infos(b);
  const auto original = ra[0].materials[0];
  // The arguments are the effect id, the clipping group and the renderers. Both calls use id 7 but
  // different groups, so both land in one entry.
  m.getSfxMat(7, 100, ra);
  m.getSfxMat(7, 200, rb);
  auto& entry = m.goWrapperMats.at(7);
  ASSERT_EQ(entry.groups.size(), 2u) << "two groups in one frame: two sets of copies";
  // Held on to so that the same copy can be recognised on another effect further down.
  auto copyA = ra[0].renderer->sharedMaterials[0];
  EXPECT_NE(copyA, original);
  EXPECT_NE(copyA, rb[0].renderer->sharedMaterials[0]);
  EXPECT_EQ(copyA->shader(), "Particles/Add");

  // Neither is drawn again. Two frames after their last frame, a new group takes over the
  // copies of the first one found.
  Frames(2);
  auto* c = Effect(1);
  auto rc = Infos(c);
  m.getSfxMat(7, 300, rc);
  // The count stays at 2 because the idle group was renamed from 100 to 300 in place. A group that
  // was added instead would make it 3.
  EXPECT_EQ(entry.groups.size(), 2u);
  EXPECT_EQ(rc[0].renderer->sharedMaterials[0], copyA);
  EXPECT_EQ(entry.groups[0].group, 300u);
}

// The other side of the two-frame limit: after a single frame group 100 keeps its copies and group
// 300 gets new ones, which makes two groups. A takeover would leave one.
TEST_F(MaterialsTest, AGroupIdleForOneFrameIsNotTakenOver) {
  auto ra = Infos(Effect(1)), rc = Infos(Effect(1));
  m.getSfxMat(9, 100, ra);
  Frames(1);
  m.getSfxMat(9, 300, rc);
  EXPECT_EQ(m.goWrapperMats.at(9).groups.size(), 2u);
}

// The flag describes the latest request. It is true for the first one of group 1, false for a
// repeat in the same frame, and true again once a frame has passed.
TEST_F(MaterialsTest, TheFirstRequestOfAGroupInAFrameIsReported) {
  auto ra = Infos(Effect(1));
  m.getSfxMat(5, 1, ra);
  EXPECT_TRUE(m.firstMaterialInFrame);
  m.getSfxMat(5, 1, ra);
  EXPECT_FALSE(m.firstMaterialInFrame);
  Frames(1);
  m.getSfxMat(5, 1, ra);
  EXPECT_TRUE(m.firstMaterialInFrame);
}

TEST_F(MaterialsTest, OnlyRenderersWithCopiesChange) {
  auto two = Infos(Effect(2));
  // Registers id 11 with two renderers. As the second call for the same id is ignored, there are
  // copies for two renderers only, and the third renderer of the larger effect has nothing to
  // receive.
  m.addSfx(11, two);
  m.addSfx(11, Infos(Effect(3)));  // a known id: kept as it was
  auto three = Infos(Effect(3));
  // A copy of the list taken before the request, so it can show that the third renderer was left
  // alone.
  auto third = three[2].renderer->sharedMaterials;
  m.getSfxMat(11, 1, three);
  // The lists hold shared pointers, so they differ when the material objects differ, even if
  // shader and values are equal.
  EXPECT_NE(three[0].renderer->sharedMaterials, three[0].materials);
  EXPECT_NE(three[1].renderer->sharedMaterials, three[1].materials);
  EXPECT_EQ(three[2].renderer->sharedMaterials, third);
  // Id 0 is an effect without copies.
  m.getSfxMat(0, 1, three);
  // No entry is created for id 0 either, so later lookups do not find an empty one.
  EXPECT_EQ(m.goWrapperMats.count(0), 0u);
}

TEST_F(MaterialsTest, WrappersInsideClippingListsAskPerList) {
  auto& root = Root::Instance();
  auto makeHolder = [&](float x) {
    auto list = std::make_shared<List>();  // lists clip
    list->SetXY(x, 0);
    list->SetSize(100, 100);
    auto graph = std::make_shared<Graph>();
    // Both holders wrap effects with the same id, 42. Only the list around them differs, so that
    // alone must separate their copies.
    graph->SetNativeObject(std::make_shared<SceneObjectWrapper>(Effect(1), 42));
    list->AddChild(graph);
    root.AddChild(list);
    return std::make_pair(list, graph);
  };
  auto [l1, g1] = makeHolder(0);
  auto [l2, g2] = makeHolder(200);
  // Drawing is what assigns the clipping group and asks for the materials, so nothing can be
  // checked before a frame has run.
  Frames(1);
  EXPECT_EQ(g1->nativeObject()->clippingGroup(), l1->id());
  EXPECT_EQ(g2->nativeObject()->clippingGroup(), l2->id());
  EXPECT_EQ(m.goWrapperMats.at(42).groups.size(), 2u);
}

// Keeps one component as the filter's target, along with in-memory assets that hold no bundles.
// The target is never put on stage, so the filter has to advance with the frames alone.
class DissolveTest : public t7test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    target = std::make_shared<UIComponent>();
    T7Framework::ForScreen::InstallScreenAssets(std::make_shared<t7test::MemoryScreenAssets>());
  }
  // Null while the target has no painting graphics. The tests call it afresh each time, since
  // enabling and disabling change what is drawn with, and a kept pointer could be out of date.
  Engine::Material* Mat() {
    auto* pg = target->displayObject().paintingGraphics();
    return pg ? pg->material.get() : nullptr;
  }
  std::shared_ptr<UIComponent> target;
};

TEST_F(DissolveTest, AmountRisesOverTheDurationThenCompletes) {
  int started = 0, completed = 0;
  // The arguments are target, duration, start callback and completion callback. Each callback
  // counts its calls, so a second call within one run would show.
  DissolveFilter::Enable(target.get(), 0.5f, [&] { ++started; }, [&] { ++completed; });
  ASSERT_EQ(DissolveFilter::cache.size(), 1u);
  ASSERT_NE(Mat(), nullptr);
  EXPECT_EQ(Mat()->shader(), ShaderConfig::imageDissolveShader);
  EXPECT_TRUE(target->displayObject().paintingFlags() & DissolveFilter::kRequester);
  Frames(2);
  EXPECT_EQ(started, 1);
  EXPECT_EQ(Mat()->GetFloat("_LineWidth"), 0.6f);
  float earlier = Mat()->GetFloat("_Amount").value_or(-1);
  Frames(5);
  float later = Mat()->GetFloat("_Amount").value_or(-1);
  // Two readings within one run must rise and stay below 1, which tells a gradual change from a
  // jump to the end value.
  EXPECT_GT(later, earlier);
  EXPECT_LT(later, 1);
  EXPECT_EQ(completed, 0);
  Frames(40);
  EXPECT_EQ(completed, 1);
  EXPECT_FLOAT_EQ(*Mat()->GetFloat("_Amount"), 1);

  // Enabled again: the same filter replays, keeping its callbacks.
  DissolveFilter::Enable(target.get(), 9, nullptr, nullptr);
  EXPECT_EQ(DissolveFilter::cache.size(), 1u);
  // Seven frames did not finish the run of 0.5 above, so 60 could not finish one of 9. The second
  // completion therefore shows that the first duration was kept as well as the callbacks.
  Frames(60);
  EXPECT_EQ(started, 2);
  EXPECT_EQ(completed, 2);

  DissolveFilter::Disable(target.get());
  EXPECT_TRUE(DissolveFilter::cache.empty());
  EXPECT_FALSE(target->displayObject().paintingMode());
  // The painting graphics still exist after painting mode has ended, so the normal image shader
  // must be back on their material.
  EXPECT_EQ(Mat()->shader(), ShaderConfig::imageShader);
  DissolveFilter::Disable(target.get());  // none left: nothing happens
}

TEST_F(DissolveTest, AmountIsClamped) {
  DissolveFilter f(target, 1, nullptr, nullptr);
  // The filter is built directly here and not through Enable, so the test has to enter painting
  // mode and supply the material that SetAmount writes to.
  target->displayObject().EnterPaintingMode(DissolveFilter::kRequester, {});
  target->displayObject().paintingGraphics()->material = std::make_shared<Engine::Material>();
  f.SetAmount(3);
  EXPECT_EQ(f.Amount(), 1);
  f.SetAmount(-1);
  EXPECT_EQ(*Mat()->GetFloat("_Amount"), 0);
}

TEST_F(DissolveTest, PanelComponentPreparesDependenciesAndDropsTheFilterWhenSwitchedOff) {
  namespace fs = std::filesystem;
  // Shared gets a description file where the component looks for it, while Gone gets none. One
  // dependency can be added and the other cannot.
  fs::create_directories(streaming / "Assets/PackAssets/internal/ui");
  std::ofstream(streaming / "Assets/PackAssets/internal/ui/Shared.json")
      << R"({"name": "Shared", "components": {"X": {"size": [1, 1]}}})";
  Engine::Application::SetDirectories(persistent.str(), streaming.str(), persistent.str());
  Package::AddPackageFromText(
      R"({"name": "Panel", "dependencies": [{"name": "Shared"}, {"name": "Gone"}], "components": {"P": {"size": [10, 10]}}})",
      "panel");

  auto* go = Engine::Scene::Active().CreateObject("panel");
  // The object stays inactive until both components are added and the panel's fields are filled
  // in, so that activation finds them complete.
  go->SetActive(false);
  auto* panel = go->AddComponent<UIPanel>();
  panel->packageName = "Panel";
  panel->ui = target;
  auto* dissolve = go->AddComponent<T7Framework::ForScreen::ScreenImageDissolve>();
  go->SetActive(true);
  // Activation only finds the panel. The dependencies are prepared in the next frame, which is why
  // inited is still false here.
  EXPECT_EQ(dissolve->uiPanel, panel);
  EXPECT_FALSE(dissolve->inited);
  Frames(1);
  EXPECT_TRUE(dissolve->inited);
  EXPECT_NE(Package::GetByName("Shared"), nullptr);
  int errors = 0;
  for (auto& l : logs)
    if (l.type == Engine::LogType::Error && l.condition.find("Gone") != std::string::npos) ++errors;
  EXPECT_EQ(errors, 1) << "a missing dependency is logged, the others added";

  // The target is also the panel's UI, so switching the component off has to find this filter
  // through the panel and remove it.
  DissolveFilter::Enable(target.get(), 1, nullptr, nullptr);
  dissolve->setEnabled(false);
  EXPECT_TRUE(DissolveFilter::cache.empty());
  EXPECT_FALSE(target->displayObject().paintingMode());
}

}  // namespace
