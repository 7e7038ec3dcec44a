// Package descriptions: the launch window's package, loaders, the registry, dependencies,
// the construction hooks, and the errors a malformed description gets.
#include <gmock/gmock.h>

#include "Engine/Core/Application.h"
#include "tests/EngineUI/UIFixture.h"

using namespace Engine::UI;
using ::testing::HasSubstr;

namespace {

// Turns JSON package descriptions into live objects and checks both the results and the refusals.
// A description comes from a file, a loader callback or a string; adding it checks it and enters
// it in a process-wide registry, where CreateObject later finds the item and builds it with its
// children. References into other packages are resolved at creation, so those packages may be
// added later, but before the build. A bad description throws PackageError, while asking for an
// unknown package or item gives null.
class PackageTest : public t7test::UITest {};

// One small package: a button item and a panel that uses it.
const char* kSmall = R"({
  "name": "Small", "id": "sm01",
  "dependencies": [{"id": "cm01", "name": "Common"}],
  "components": {
    "Btn": {"extension": "button", "size": [100, 40], "title": "OK",
            "children": [{"type": "text", "name": "title", "size": [100, 40]}]},
    "Panel": {"size": [300, 200], "data": {"lang": "Key_Title"},
              "controllers": [{"name": "c1", "pages": ["a", "b"]}],
              "children": [
                {"type": "button", "name": "ok", "src": "Btn", "xy": [10, 20], "title": "Go"},
                {"type": "label", "name": "caption", "children": [{"type": "text", "name": "title"}], "title": "Hi"},
                {"type": "text", "name": "t", "text": "plain", "data": [1, 2]}
              ]}
  }
})";

TEST_F(PackageTest, LaunchWindowPackageHasEveryNamedPart) {
  // Must come before AddPackage, which looks up the relative name under the second directory, the
  // sample's packaged data.
  Engine::Application::SetDirectories(persistent.str(), (t7test::SourceDir() / "samples/demo/packaged").string(),
                                      persistent.str());
  Package* pkg = Package::AddPackage("Loading/ui/EntranceLoading");
  ASSERT_NE(pkg, nullptr);
  EXPECT_EQ(pkg->name(), "EntranceLoading");

  struct Part {
    const char* path;
    const char* type;
  };
  struct Case {
    const char* component;
    std::vector<Part> children;
    std::vector<std::pair<const char*, int>> controllers;  // name, page count
  };
  // A dotted path such as content.txtContent goes into a nested component.
  const std::vector<Case> cases = {
      {"EntranceLoading",
       {{"processBar", "progressBar"}, {"sfx29011", "graph"}, {"sfx29012", "graph"}, {"btnRepair", "button"},
        {"btnAiHelper", "button"}, {"progressTxt", "text"}, {"tipsTxt", "text"}, {"n11", "image"}},
       {{"langCtrl", 2}}},
      {"RecommendedUpdate",
       {{"btnLater", "label"}, {"btnGoto", "label"}, {"txtCloseTip", "text"}, {"titleText", "richtext"},
        {"content.txtContent", "text"}, {"txtTips", "richtext"}},
       {{"ctrType", 2}}},
      {"CommonComfirm",
       {{"btnConfirm1", "button"}, {"btnConfirm2", "button"}, {"txtContent", "text"}, {"txtTitle", "label"}},
       {{"sizeCtrl", 3}, {"btnNum", 2}, {"maskClick", 2}}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.component);
    auto obj = pkg->CreateObject(c.component);
    auto* comp = obj ? obj->As<UIComponent>() : nullptr;
    ASSERT_NE(comp, nullptr);
    for (auto& part : c.children) {
      auto* child = comp->GetChildByPath(part.path);
      ASSERT_NE(child, nullptr) << part.path;
      EXPECT_STREQ(child->typeName(), part.type) << part.path;
    }
    for (auto& [name, pages] : c.controllers) {
      auto* ctrl = comp->GetController(name);
      ASSERT_NE(ctrl, nullptr) << name;
      EXPECT_EQ(ctrl->pageCount(), pages) << name;
    }
  }

  // The two button layouts of the confirm dialog: one centred button, or both.
  auto dialog = std::static_pointer_cast<UIComponent>(pkg->CreateObject("CommonComfirm"));
  auto* left = dialog->GetChild("btnConfirm1");
  auto* right = dialog->GetChild("btnConfirm2");
  // Selecting a page rearranges the dialog at once: page 0 hides the left button and puts the
  // centre of the right one at x = 640, page 1 brings the left one back.
  dialog->GetController("btnNum")->SetSelectedIndex(0);
  EXPECT_FALSE(left->visible());
  EXPECT_FLOAT_EQ(right->x() + right->width() / 2, 640);
  dialog->GetController("btnNum")->SetSelectedIndex(1);
  EXPECT_TRUE(left->visible());
}

TEST_F(PackageTest, BuildsObjectsWithTheirPropertiesAndData) {
  // The description names Common as a dependency, but Common is not added here. Panel uses items
  // of its own package alone, so it builds, and the entry is merely recorded.
  Package* pkg = Package::AddPackageFromText(kSmall, "small.json");
  EXPECT_EQ(pkg->id(), "sm01");
  ASSERT_EQ(pkg->dependencies().size(), 1u);
  EXPECT_EQ(pkg->dependencies()[0].at("name"), "Common");

  // static_pointer_cast makes no check at run time; it is right here because Panel is a component
  // without an extension.
  auto panel = std::static_pointer_cast<UIComponent>(Package::CreateObject("Small", "Panel"));
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->size(), (Engine::Vector2{300, 200}));
  EXPECT_EQ(panel->data["lang"], "Key_Title");
  ASSERT_TRUE(panel->sourceItem());
  EXPECT_EQ(panel->sourceItem()->packageId, "sm01");

  auto* ok = panel->GetChild<Button>("ok");
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->xy(), (Engine::Vector2{10, 20}));
  // The instance gives no size, so it takes the 100 by 40 of its item Btn.
  EXPECT_EQ(ok->size(), (Engine::Vector2{100, 40}));
  EXPECT_EQ(ok->title(), "Go");  // the instance's title wins over the item's
  EXPECT_EQ(ok->GetTextField()->text(), "Go");
  EXPECT_EQ(panel->GetChild<Label>("caption")->GetTextField()->text(), "Hi");
  EXPECT_EQ(panel->GetChild("t")->data, nlohmann::json::array({1, 2}));

  // The URL names the package by id and the item by name. With no instance to override it, the
  // item's own "OK" stays.
  EXPECT_EQ(Package::CreateObjectFromURL("ui://sm01/Btn")->text(), "OK");
  EXPECT_EQ(Package::CreateObject("Small", "Nope"), nullptr);
  EXPECT_EQ(Package::CreateObject("Nope", "Btn"), nullptr);
}

TEST_F(PackageTest, RegistryAddsOnceAndRemovesByNameOrId) {
  Package* a = Package::AddPackageFromText(kSmall, "one");
  // The same description under another source name gives back the package already held, and the
  // registry still has one entry.
  EXPECT_EQ(Package::AddPackageFromText(kSmall, "two"), a);
  EXPECT_EQ(Package::GetById("sm01"), a);
  EXPECT_EQ(Package::GetPackages().size(), 1u);
  // Removal by id also takes away the entry by name, so the second call finds nothing.
  EXPECT_TRUE(Package::RemovePackage("sm01"));
  EXPECT_FALSE(Package::RemovePackage("Small"));
  EXPECT_EQ(Package::GetByName("Small"), nullptr);

  Package::AddPackageFromText(kSmall, "one");
  Package::AddPackageFromText(R"({"name": "Other", "components": {}})", "other");
  Package::RemoveAllPackages();
  EXPECT_TRUE(Package::GetPackages().empty());
}

TEST_F(PackageTest, LoaderIsAskedForTheDescriptionByName) {
  std::vector<std::string> asked;
  auto load = [&](const std::string& name) -> std::optional<std::string> {
    asked.push_back(name);
    if (name == "ui/Small/desc.json") return std::string(kSmall);
    return std::nullopt;
  };
  // AddPackage appends .json to the name before it asks the loader, and asks once. A nullopt from
  // the loader becomes a PackageError that names the asset.
  Package* pkg = Package::AddPackage("ui/Small/desc", load);
  EXPECT_EQ(pkg->name(), "Small");
  EXPECT_EQ(asked, std::vector<std::string>{"ui/Small/desc.json"});
  try {
    Package::AddPackage("ui/Missing/desc", load);
    FAIL() << "a missing asset was accepted";
  } catch (const PackageError& e) {
    EXPECT_THAT(e.what(), HasSubstr("ui/Missing/desc.json"));
  }
  EXPECT_THROW(Package::AddPackage("no/such/file"), PackageError);
}

TEST_F(PackageTest, ComponentsOfAnotherPackageNeedItAdded) {
  // Adding succeeds although Small is absent. The reference is followed when Screen is built, so
  // the error comes from CreateObject and carries the full URL. Once Small is there, Uses works
  // without being added again.
  Package::AddPackageFromText(R"({"name": "Uses", "dependencies": [{"name": "Small"}], "components": {
      "Screen": {"children": [{"type": "component", "name": "b", "src": "ui://Small/Btn"}]}}})",
                              "uses");
  try {
    Package::CreateObject("Uses", "Screen");
    FAIL() << "built without its dependency";
  } catch (const PackageError& e) {
    EXPECT_THAT(e.what(), HasSubstr("ui://Small/Btn"));
  }
  Package::AddPackageFromText(kSmall, "small");
  auto screen = std::static_pointer_cast<UIComponent>(Package::CreateObject("Uses", "Screen"));
  // The item's extension decides the kind of a plain "component" use.
  EXPECT_NE(screen->GetChild<Button>("b"), nullptr);
}

TEST_F(PackageTest, HooksSeeConstructionTitlesAndDisposal) {
  Package::AddPackageFromText(kSmall, "small");
  std::vector<std::string> constructed, setup, titled, disposed;
  // The hooks are process-wide and these lambdas refer to local vectors, so they must not be
  // called after the test returns.
  auto& h = Package::hooks();
  // Called for components built from a package item, so sourceItem() is set; the inline caption is
  // not reported. Btn comes before Panel because a component counts as constructed after its
  // children.
  h.onComponentConstructed = [&](UIComponent* c) { constructed.push_back(c->sourceItem()->itemName); };
  h.onComponentDisposed = [&](UIComponent* c) { disposed.push_back(c->name); };
  h.onObjectSetup = [&](UIObject* o) { setup.push_back(o->name); };
  // Returning true means the hook has set the title itself and the description's is skipped; false
  // lets "Hi" through for the caption.
  h.trySetTitle = [&](UIObject* o) {
    titled.push_back(o->name);
    if (o->name != "ok") return false;
    o->SetText("localized");
    return true;
  };
  auto panel = std::static_pointer_cast<UIComponent>(Package::CreateObject("Small", "Panel"));
  EXPECT_EQ(constructed, (std::vector<std::string>{"Btn", "Panel"}));
  // Children are set up before their owner: the title inside Btn, then ok, the title inside the
  // label, then caption. The root Panel is not in the list.
  EXPECT_EQ(setup, (std::vector<std::string>{"title", "ok", "title", "caption", "t"}));
  EXPECT_EQ(titled, (std::vector<std::string>{"ok", "caption"}));
  EXPECT_EQ(panel->GetChild("ok")->text(), "localized");
  EXPECT_EQ(panel->GetChild("caption")->text(), "Hi");
  panel->Dispose();
  // Disposal is reported the other way round, from the owner down.
  EXPECT_EQ(disposed, (std::vector<std::string>{"Panel", "ok"}));
}

TEST_F(PackageTest, MalformedDescriptionsNameTheirFault) {
  struct Case {
    const char* json;
    const char* message;
  };
  // These faults are found when the package is added, before anything is built. Messages can
  // locate the fault by path, as in components.A.children[0] "x".color. 1e20 is valid JSON and
  // fails the range check, while 1e999 is too large for a double and is refused as JSON.
  const Case cases[] = {
      {"{ not json", "not valid JSON"},
      {R"({"components": {}})", "member \"name\" is missing"},
      {R"({"name": "P"})", "member \"components\" is missing"},
      {R"({"name": "P", "components": {}, "extra": 1})", "unknown member \"extra\""},
      {R"({"name": "P", "components": {"A": {"children": [{"type": "blob", "name": "x"}]}}})", "unknown type \"blob\""},
      {R"({"name": "P", "components": {"A": {"children": [{"type": "graph", "name": "x", "title": "t"}]}}})",
       "unknown member \"title\" for a graph"},
      {R"({"name": "P", "components": {"A": {"children": [{"type": "graph", "name": "x", "color": "red"}]}}})",
       "components.A.children[0] \"x\".color: \"red\" is not a colour"},
      {R"({"name": "P", "components": {"A": {"children": [{"type": "text", "name": "x", "size": [1]}]}}})",
       "expected [number, number]"},
      {R"({"name": "P", "components": {"A": {"children": [{"type": "text", "name": "x",
          "gears": {"display": {"controller": "c", "pages": [0]}}}]}}})",
       "the component has no controller \"c\""},
      {R"({"name": "P", "components": {"A": {"controllers": [{"name": "c", "pages": ["a"]}],
          "children": [{"type": "text", "name": "x", "gears": {"xy": {"controller": "c", "pages": {"3": [0, 0]}}}}]}}})",
       "has no page 3"},
      {R"({"name": "P", "components": {"A": {"children": [{"type": "button", "name": "x", "src": "Missing"}]}}})",
       "\"Missing\", which the package does not have"},
      {R"({"name": "P", "components": {"A": {"controllers": [{"name": "c", "pages": []}]}}})", "at least one page"},
      {R"({"name": "P", "components": {"A": {"extension": "slider"}}})", "\"slider\" is not one of"},
      {R"({"name": "P", "components": {"A": {"size": [1e20, 10]}}})", "number out of range"},
      {R"({"name": "P", "components": {"A": {"size": [1e999, 10]}}})", "not valid JSON"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      Package::AddPackageFromText(c.json, "bad.json");
      // ADD_FAILURE lets the remaining rows run, where FAIL would end the test.
      ADD_FAILURE() << "accepted";
    } catch (const PackageError& e) {
      EXPECT_THAT(e.what(), HasSubstr("bad.json"));
      EXPECT_THAT(e.what(), HasSubstr(c.message));
    }
  }
  // A refused description must leave nothing behind in the registry.
  EXPECT_TRUE(Package::GetPackages().empty());
}

TEST_F(PackageTest, ComponentContainingItselfIsRefused) {
  // A uses B by src and B leads back to A by a loader's URL, so the loop passes through two kinds
  // of reference. Adding is allowed; building A has to notice the loop, or it would recurse
  // without end.
  Package::AddPackageFromText(R"({"name": "Loop", "components": {
      "A": {"children": [{"type": "component", "name": "b", "src": "B"}]},
      "B": {"children": [{"type": "loader", "name": "l", "url": "ui://Loop/A"}]}}})",
                              "loop");
  try {
    Package::CreateObject("Loop", "A");
    FAIL() << "built an endless component";
  } catch (const PackageError& e) {
    EXPECT_THAT(e.what(), HasSubstr("contains itself"));
  }
}

}  // namespace
