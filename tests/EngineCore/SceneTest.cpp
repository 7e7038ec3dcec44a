/*
 * Drives a scene frame by frame and checks when component callbacks run, when handles turn null,
 * what a copied tree contains, what survives a scene change, and how objects and transforms are
 * found. Probe components write their callbacks to a journal owned by the test, and comparing the
 * whole journal catches missing, extra and misordered calls alike. Callbacks are recorded only
 * once a test has set the probe's pointer, so the expected lists start from that point. The last
 * test covers layer names and masks and needs no scene.
 */
#include <gtest/gtest.h>

#include "Engine/Core/Scene.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

// Records its lifecycle calls in one shared journal so the order across objects shows.
struct Probe : CopyableComponent<Probe> {
  // Null until a test sets it; Note drops the calls made before that.
  std::vector<std::string>* journal = nullptr;
  std::string id;
  void Note(const char* what) {
    if (journal) journal->push_back(id + ":" + what);
  }
  void Awake() override { Note("awake"); }
  void OnEnable() override { Note("enable"); }
  void Start() override { Note("start"); }
  void Update() override { Note("update"); }
  void LateUpdate() override { Note("late"); }
  void OnDisable() override { Note("disable"); }
  void OnDestroy() override { Note("destroy"); }
};

class SceneTest : public t7test::EngineTest {
 protected:
  std::vector<std::string> j;  // outlives the objects, which TearDown destroys
};

TEST_F(SceneTest, LifecycleOrderAcrossAFrameAndDestroy) {
  auto* go = GameObject::Create("a");
  auto* p = go->AddComponent<Probe>();
  p->journal = &j;  // Awake/OnEnable ran inside AddComponent, before the journal was set
  p->id = "a";
  // Start runs once, ahead of the first Update; the second frame adds only update and late.
  Frames(2);
  // Destroy calls OnDisable and then OnDestroy before it returns: the journal is compared with no
  // further frame in between.
  Scene::Destroy(go);
  EXPECT_EQ(j, (std::vector<std::string>{"a:start", "a:update", "a:late", "a:update", "a:late", "a:disable",
                                         "a:destroy"}));
}

TEST_F(SceneTest, DestroyedObjectsCompareAsNullAtOnce) {
  auto* go = GameObject::Create("x");
  auto* child = GameObject::Create("child");
  child->transform()->SetParent(go->transform());
  Ref<GameObject> ref(go);
  Ref<GameObject> childRef(child);
  Ref<Transform> tr(go->transform());
  ASSERT_TRUE(ref);
  // Only the parent is destroyed, yet handles to its child and its transform must read as null
  // too.
  Scene::Destroy(go);
  EXPECT_TRUE(ref == nullptr);
  EXPECT_TRUE(childRef == nullptr);
  EXPECT_TRUE(tr == nullptr);
  Frames(1);  // memory released at the end of the frame; the handles stay null
  EXPECT_TRUE(ref == nullptr);
  EXPECT_EQ(Scene::Active().ObjectCount(), 0u);
}

TEST_F(SceneTest, DeactivatingAParentDisablesChildrenAndStopsTheirUpdates) {
  auto* parent = GameObject::Create("p");
  auto* child = GameObject::Create("c");
  child->transform()->SetParent(parent->transform());
  auto* probe = child->AddComponent<Probe>();
  probe->journal = &j;
  probe->id = "c";
  Frames(1);
  // Only the parent's own flag changes. The child keeps activeSelf but loses activeInHierarchy,
  // and its probe gets OnDisable.
  parent->SetActive(false);
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  // This frame must add nothing to the journal; after reactivation the probe gets OnEnable but no
  // second Start.
  Frames(1);
  parent->SetActive(true);
  Frames(1);
  EXPECT_EQ(j, (std::vector<std::string>{"c:start", "c:update", "c:late", "c:disable", "c:enable", "c:update",
                                         "c:late"}));
}

TEST_F(SceneTest, InstantiateCopiesTreeComponentsAndWakesThem) {
  auto* tmpl = GameObject::Create("enemy");
  tmpl->tag = "Enemy";
  tmpl->setLayer(8);
  auto* arm = GameObject::Create("arm");
  arm->transform()->SetParent(tmpl->transform());
  arm->transform()->localPosition = {1, 2, 3};
  auto* probe = arm->AddComponent<Probe>();
  probe->journal = &j;
  probe->id = "arm";
  tmpl->SetActive(false);  // a template that sits inactive in the scene
  // Deactivating the template has just noted arm:disable; clearing it leaves the journal to the
  // copy's calls alone.
  j.clear();

  auto* copy = Scene::Instantiate(tmpl);
  EXPECT_EQ(copy->name, "enemy (Clone)");
  EXPECT_EQ(copy->tag, "Enemy");
  EXPECT_EQ(copy->layer(), 8);
  EXPECT_FALSE(copy->activeSelf());
  Transform* copiedArm = copy->transform()->Find("arm");
  ASSERT_NE(copiedArm, nullptr);
  EXPECT_EQ(copiedArm->localPosition, (Vector3{1, 2, 3}));
  ASSERT_NE(copiedArm->gameObject()->GetComponent<Probe>(), nullptr);
  // The copy takes over the inactive flag, so nothing wakes yet. Its probe carries the same
  // journal pointer and id, which is why its later calls show up here as arm.
  EXPECT_TRUE(j.empty());
  copy->SetActive(true);
  EXPECT_EQ(j, (std::vector<std::string>{"arm:awake", "arm:enable"}));
}

TEST_F(SceneTest, SceneChangeKeepsOnlySurvivors) {
  auto* keep = GameObject::Create("keep");
  auto* keepChild = GameObject::Create("keepChild");
  keepChild->transform()->SetParent(keep->transform());
  Scene::DontDestroyOnLoad(keepChild);  // marks its root
  Ref<GameObject> gone(GameObject::Create("gone"));
  Scene::LoadScene("Next");
  EXPECT_TRUE(gone == nullptr);
  EXPECT_EQ(Scene::Active().Find("keep"), keep);
  EXPECT_EQ(Scene::Active().Find("keepChild"), keepChild);
  EXPECT_EQ(Scene::Active().name(), "Next");
}

TEST_F(SceneTest, FindComponentsAndTransforms) {
  auto* a = GameObject::Create("a");
  auto* b = GameObject::Create("b");
  b->transform()->SetParent(a->transform());
  auto* c = GameObject::Create("c");
  c->transform()->SetParent(b->transform());
  a->AddComponent<Probe>();
  c->AddComponent<Probe>();
  GameObject::Create("inactive")->AddComponent<Probe>()->gameObject()->SetActive(false);

  EXPECT_EQ(Scene::Active().FindObjectsOfType<Probe>().size(), 2u);
  EXPECT_EQ(Scene::Active().FindObjectsOfType<Probe>(true).size(), 3u);
  EXPECT_EQ(a->GetComponentsInChildren<Probe>().size(), 2u);
  EXPECT_EQ(a->transform()->Find("b/c"), c->transform());
  EXPECT_EQ(a->transform()->Find("b/x"), nullptr);
  // c sits below a, so this would close a loop in the hierarchy.
  EXPECT_THROW(a->transform()->SetParent(c->transform()), std::invalid_argument);

  a->transform()->localPosition = {10, 0, 0};
  a->transform()->localScale = {2, 2, 2};
  b->transform()->localPosition = {1, 0, 0};
  // Parent position plus scaled local position: 10 + 2 * 1 = 12.
  EXPECT_EQ(b->transform()->position(), (Vector3{12, 0, 0}));
  b->transform()->SetParent(nullptr);  // keeps its world position
  EXPECT_EQ(b->transform()->localPosition, (Vector3{12, 0, 0}));
}

TEST_F(SceneTest, ExceptionInOneComponentDoesNotStopOthers) {
  struct Thrower : Component {
    void Update() override { throw std::runtime_error("boom"); }
  };
  struct Counter : Component {
    int n = 0;
    void Update() override { ++n; }
  };
  // The throwing object is created first and throws in each of the three frames, while the counter
  // must still reach 3.
  GameObject::Create("t")->AddComponent<Thrower>();
  auto* c = GameObject::Create("c")->AddComponent<Counter>();
  Frames(3);
  EXPECT_EQ(c->n, 3);
  EXPECT_TRUE(Logged(LogType::Exception, "boom"));
}

TEST(LayerMaskTest, ProjectLayers) {
  EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
  EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
  EXPECT_GE(LayerMask::NameToLayer("Ground"), 8);
  EXPECT_GE(LayerMask::NameToLayer("HIDDEN_LAYER"), 8);
  EXPECT_EQ(LayerMask::NameToLayer("nope"), -1);
  EXPECT_EQ(LayerMask::GetMask("UI"), 1 << 5);
  // A mask gives each layer one bit of an int, so 31 is the last index that fits.
  EXPECT_THROW(LayerMask::SetLayerName(32, "x"), std::out_of_range);
}

}  // namespace
