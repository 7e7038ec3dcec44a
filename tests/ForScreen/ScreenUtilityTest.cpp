// The screen helpers: position conversions against hand-computed points, UI packages from
// bundles with their dependencies, the alpha mask and its material cache, title
// localization per component kind, the colour markup helper and the game's colours.
#include <gmock/gmock.h>

#include "Engine/Core/Application.h"
#include "Engine/Render/Camera.h"
#include "Engine/UI/UI.h"
#include "T7Framework/ForScreen/GameColor.h"
#include "T7Framework/ForScreen/T7ScreenUtility.h"
#include "T7Framework/ForScreen/TextfieldHelper.h"
#include "tests/ForScreen/ScreenAssetsFake.h"
#include "tests/support/LanguageFixture.h"

using namespace Engine::UI;
using T7Framework::ForScreen::GameColor;
using T7Framework::ForScreen::T7ScreenUtility;
using T7Framework::ForScreen::TextfieldHelper;

namespace {

// Checks the screen helpers against results worked out by hand: positions, package loading, alpha
// masks, localized titles and colours. The fixture loads two English texts and installs an
// in-memory asset service that it also keeps, so a test can add bundles after the installation and
// read back which ones were opened. The mask tests extend it with a material bundle and a loader.
// The title tests read their objects from a package text in which keys, gears and missing parts
// are laid out case by case.
class ScreenUtilityTest : public t7test::LanguageTest {
 protected:
  void SetUp() override {
    LanguageTest::SetUp();
    // btn_go has a short text of its own, so a title that took its key from the object's data can
    // be told from one that was passed lobby_title.
    Downloaded("en", {{"en", {{"lobby_title", "Choose a world"}, {"btn_go", "Go"}}}});
    assets = std::make_shared<t7test::MemoryScreenAssets>();
    T7Framework::ForScreen::InstallScreenAssets(assets);
  }
  template <class T>
  std::shared_ptr<T> Make(float x, float y, float w, float h) {
    auto o = std::make_shared<T>();
    o->SetXY(x, y);
    o->SetSize(w, h);
    return o;
  }
  std::shared_ptr<t7test::MemoryScreenAssets> assets;
};

// ---- conversions ----

TEST_F(ScreenUtilityTest, GlobalPositionSumsPositionsAndPivotsUpToTheRoot) {
  auto& root = Root::Instance();
  // The factor takes no part in positions of objects under the root. It matters for the object
  // that is not on stage, at the end of the test.
  root.SetContentScaleFactor(2);
  auto outer = Make<UIComponent>(100, 50, 400, 300);
  auto middle = Make<UIComponent>(30, 40, 200, 100);
  middle->SetPivot(0.5f, 0.5f, true);  // (x, y) is where its centre is: its box starts 100, 50 earlier
  auto inner = Make<UIComponent>(5, 6, 40, 20);
  inner->SetPivot(0.25f, 1, false);  // a pivot that is not the anchor moves nothing
  root.AddChild(outer);
  auto* m = outer->AddChild(middle)->As<UIComponent>();
  auto* in = m->AddChild(inner);

  // inner (5, 6) + middle (30 - 100, 40 - 50) + outer (100, 50) + the local point (1, 2).
  EXPECT_EQ(T7ScreenUtility::GetGlobalPosByChildObj(in, {1, 2}), (Engine::Vector3{36, 48, 0}));
  // The same sum without the local point: 5 - 70 + 100 = 35 and 6 - 10 + 50 = 46.
  EXPECT_EQ(T7ScreenUtility::ConvertToRootPos(in), (Engine::Vector2{35, 46}));
  // On the root directly: only its position, without a pivot correction at that level.
  middle->RemoveFromParent();
  root.AddChild(middle);
  EXPECT_EQ(T7ScreenUtility::GetGlobalPosByChildObj(middle.get(), {0, 0}), (Engine::Vector3{30, 40, 0}));
  // Not on stage at all: its own transform of (0, 0) in screen pixels.
  auto loose = Make<UIComponent>(7, 9, 10, 10);
  // Only the object's own position is scaled, 7 * 2 = 14 and 9 * 2 = 18. The local point is added
  // as it is.
  EXPECT_EQ(T7ScreenUtility::GetGlobalPosByChildObj(loose.get(), {1, 1}), (Engine::Vector3{1 + 14, 1 + 18, 0}));
}

TEST_F(ScreenUtilityTest, WorldPositionGoesThroughTheScreenWithYFlipped) {
  auto& root = Root::Instance();
  // 1280 x 720 pixels at a scale factor of 2 make the root 640 x 360 units, which puts its centre
  // at (320, 180).
  root.SetScreenSize(1280, 720);
  root.SetContentScaleFactor(2);
  auto* go = Engine::Scene::Active().CreateObject("ui camera");
  auto* cam = go->AddComponent<Engine::Camera>();
  cam->orthographic = true;
  // The orthographic size is half the view's height, so the view reaches 5 up and down and 5 * 16
  // / 9, about 8.89, to each side. The corner's expected values come from this.
  cam->orthographicSize = 5;
  cam->aspect = 16.0f / 9.0f;
  auto centre = Make<UIComponent>(320, 180, 10, 10);
  auto corner = Make<UIComponent>(0, 0, 10, 10);
  root.AddChild(centre);
  root.AddChild(corner);
  // (320, 180) in the root is the screen's centre, the middle of the view.
  auto w = T7ScreenUtility::ConvertToWorldPos(centre.get(), cam, {0, 0});
  EXPECT_NEAR(w.x, 0, 1e-4);
  EXPECT_NEAR(w.y, 0, 1e-4);
  // The root's top left is the view's top left: y up in the world.
  w = T7ScreenUtility::ConvertToWorldPos(corner.get(), cam, {0, 0});
  EXPECT_NEAR(w.x, -5 * 16.0f / 9.0f, 1e-4);
  EXPECT_NEAR(w.y, 5, 1e-4);
  EXPECT_EQ(w.z, 0);
  // Without a camera the UI camera is used.
  T7ScreenUtility::uiCamera = cam;
  EXPECT_NEAR(T7ScreenUtility::ConvertToWorldPos(corner.get(), nullptr, {0, 0}).y, 5, 1e-4);
}

TEST_F(ScreenUtilityTest, PointerOverUiIsTheObjectUnderTheTouch) {
  auto& root = Root::Instance();
  auto panel = Make<UIComponent>(100, 100, 200, 200);
  // The panel has no children that could be hit, so its own area has to take the touch.
  panel->opaque = true;
  root.AddChild(panel);
  EXPECT_EQ(T7ScreenUtility::GetPointerOverUIObject(), nullptr) << "no touch";
  // The panel covers 100 to 300 on both axes: (150, 150) lies inside and (50, 50) outside.
  root.SetPointerPosition(Engine::Vector2{150, 150});
  EXPECT_EQ(T7ScreenUtility::GetPointerOverUIObject(), panel.get());
  root.SetPointerPosition(Engine::Vector2{50, 50});
  EXPECT_EQ(T7ScreenUtility::GetPointerOverUIObject(), nullptr) << "the touch is not on UI";
}

// ---- packages ----

std::string PackageText(const std::string& name, const std::string& deps) {
  // Builds a one-item package description. The id is the name followed by "id", so Common becomes
  // "Commonid", and deps is inserted as ready JSON, where an empty string gives an empty list.
  return R"({"name": ")" + name + R"(", "id": ")" + name + R"(id", "dependencies": [)" + deps +
         R"(], "components": {"Main": {"size": [10, 10]}}})";
}

TEST_F(ScreenUtilityTest, PackagesComeFromBundlesWithTheirDependencies) {
  assets->AddBundle("ui/lobby/desc", {{"Lobby.json", PackageText("Lobby", R"({"id": "Commonid", "name": "Common"})")}});
  // The content need not be a real image: the test asks whether resources are attached, and
  // nothing decodes them.
  assets->AddBundle("ui/lobby/res", {{"bg.png", "not really"}});
  assets->AddBundle("ui/common/desc", {{"Common.json", PackageText("Common", "")}});
  assets->AddBundle("ui/common/res", {{"x.png", "x"}}, /*installed=*/false);

  Package* lobby = T7ScreenUtility::AddPackage("Lobby");
  ASSERT_NE(lobby, nullptr);
  EXPECT_TRUE(lobby->hasResources());
  ASSERT_NE(Package::GetByName("Common"), nullptr) << "the dependency is added too";
  EXPECT_FALSE(Package::GetByName("Common")->hasResources()) << "its /res bundle is not installed";
  // The order shows how loading proceeds: the description first, then the package's own resources,
  // then the dependency. There is no "ui/Common/res", because a bundle that is not installed is
  // not even tried. The names keep the caller's case and still match, since the fake folds them.
  EXPECT_THAT(assets->loads, ::testing::ElementsAre("ui/Lobby/desc", "ui/Lobby/res", "ui/Common/desc"));

  // Already held: returned as it is, nothing opened.
  assets->loads.clear();
  // The same pointer must come back, as a second instance would split the package's users between
  // two copies.
  EXPECT_EQ(T7ScreenUtility::AddPackage("Lobby"), lobby);
  EXPECT_TRUE(assets->loads.empty());

  T7ScreenUtility::RemovePackage("Lobby");
  EXPECT_EQ(Package::GetByName("Lobby"), nullptr);
}

TEST_F(ScreenUtilityTest, AFailingDependencyDoesNotStopThePackage) {
  // The missing dependency stands first on purpose. If loading stopped there, Common would never
  // be added.
  assets->AddBundle("ui/shop/desc", {{"Shop.json", PackageText("Shop", R"({"name": "Gone"}, {"name": "Common"})")}});
  assets->AddBundle("ui/common/desc", {{"Common.json", PackageText("Common", "")}});
  EXPECT_NE(T7ScreenUtility::AddPackage("Shop"), nullptr);
  EXPECT_NE(Package::GetByName("Common"), nullptr) << "the dependency after the missing one";
  EXPECT_EQ(T7ScreenUtility::AddPackage("Nowhere"), nullptr);
  // A description that does not read names itself in the log and adds nothing.
  assets->AddBundle("ui/broken/desc", {{"Broken.json", "{\"name\": 3}"}});
  EXPECT_EQ(T7ScreenUtility::AddPackage("Broken"), nullptr);
  // Exactly one error must name the file, so the failure is neither silent nor reported twice.
  EXPECT_EQ(CountLogs(Engine::LogType::Error, "Broken.json"), 1);
}

TEST_F(ScreenUtilityTest, LocalResourcesModeReadsTheProjectPath) {
  // In this mode the description is read as a plain file below the project path. The empty load
  // list at the end proves that the asset service was not asked.
  T7Framework::GameConfig::AssetLoadMode = T7Framework::EnumAssetLoadMode::LocalResources;
  std::filesystem::create_directories(streaming / "Assets/SCUI/ui");
  std::ofstream(streaming / "Assets/SCUI/ui/Local.json") << PackageText("Local", "");
  Engine::Application::SetDirectories(persistent.str(), streaming.str(), persistent.str());
  EXPECT_NE(T7ScreenUtility::AddPackage("Local"), nullptr);
  EXPECT_TRUE(assets->loads.empty());
}

// ---- alpha mask ----

class AlphaMaskTest : public ScreenUtilityTest {
 protected:
  void SetUp() override {
    ScreenUtilityTest::SetUp();
    // The shared material that the helpers load from the "shaders" bundle. Its shader name is
    // checked again on the copy.
    assets->AddBundle("shaders", {{"AlphaMask.mat", R"({"shader": "UI/AlphaMask", "floats": {"_Cutoff": 0.5}})"}});
    loader = std::make_shared<Loader>();
    loader->texture = std::make_shared<UiTexture>();
    // Four values that are not the whole texture, so that the mask's _UVRect must really come from
    // the texture and cannot match a default.
    loader->texture->uvRect = {0.25f, 0.5f, 0.5f, 0.25f};
  }
  // Also null when the painting graphics exist but are switched off, so a loader whose mask was
  // removed reads the same as one that never had a mask.
  Engine::Material* Painting() {
    auto* pg = loader->displayObject().paintingGraphics();
    return pg && pg->enabled ? pg->material.get() : nullptr;
  }
  std::shared_ptr<Loader> loader;
};

TEST_F(AlphaMaskTest, ClonedTwiceKeepsOneCopyAndTheSharedMaterialSurvives) {
  T7ScreenUtility::EnableAlphaMask(loader.get(), true);
  // This shared pointer keeps the first copy's object alive after the cache has let go of it, so
  // destroyed() can still be asked.
  auto first = T7ScreenUtility::mCache.at(loader.get());
  T7ScreenUtility::EnableAlphaMask(loader.get(), true);
  ASSERT_EQ(T7ScreenUtility::mCache.size(), 1u);
  auto second = T7ScreenUtility::mCache.at(loader.get());
  EXPECT_NE(first, second);
  EXPECT_TRUE(first->destroyed()) << "the earlier copy is destroyed";
  EXPECT_EQ(Painting(), second.get());
  EXPECT_TRUE(loader->displayObject().paintingFlags() & T7ScreenUtility::kAlphaMaskRequester);
  EXPECT_EQ(second->GetVector("_UVRect"), (Engine::Vector4{0.25f, 0.5f, 0.5f, 0.25f}));
  EXPECT_EQ(second->shader(), "UI/AlphaMask");

  // The copies were made from this material. It serves every masked loader, so removing one
  // loader's mask must destroy the copy and leave this one usable.
  auto shared = T7ScreenUtility::SharedMaterial(T7ScreenUtility::kAlphaMaskMaterial);
  T7ScreenUtility::DisableAlphaMask(loader.get());
  EXPECT_EQ(Painting(), nullptr);
  EXPECT_TRUE(second->destroyed());
  EXPECT_TRUE(T7ScreenUtility::mCache.empty());
  EXPECT_FALSE(shared->destroyed());
}

TEST_F(AlphaMaskTest, WithoutCloningTheSharedMaterialIsUsedAndNeverDestroyed) {
  T7ScreenUtility::EnableAlphaMask(loader.get(), true);
  auto copy = T7ScreenUtility::mCache.at(loader.get());
  // Going from a copy to the shared material has to clean up after the first call: the copy is
  // destroyed and its cache entry removed. If the entry stayed, a later disable would find a
  // material that is no longer in use.
  T7ScreenUtility::EnableAlphaMask(loader.get(), false);
  EXPECT_TRUE(copy->destroyed());
  EXPECT_TRUE(T7ScreenUtility::mCache.empty());
  auto shared = T7ScreenUtility::SharedMaterial(T7ScreenUtility::kAlphaMaskMaterial);
  EXPECT_EQ(Painting(), shared.get());
  T7ScreenUtility::DisableAlphaMask(loader.get());
  EXPECT_FALSE(shared->destroyed());

  // A loader that never had a mask: nothing happens.
  auto other = std::make_shared<Loader>();
  T7ScreenUtility::DisableAlphaMask(other.get());
  EXPECT_EQ(other->displayObject().paintingGraphics(), nullptr);
}

TEST_F(AlphaMaskTest, AMissingMaterialLeavesTheLoaderAsItWas) {
  // Replaces the service that SetUp installed with an empty one before the mask is first used, so
  // the material cannot be loaded.
  T7Framework::ForScreen::InstallScreenAssets(std::make_shared<t7test::MemoryScreenAssets>());
  T7ScreenUtility::EnableAlphaMask(loader.get(), true);
  // Painting mode must not have been entered, or the loader would be drawn off screen with no
  // material to show it.
  EXPECT_FALSE(loader->displayObject().paintingMode());
  EXPECT_EQ(CountLogs(Engine::LogType::Error, "shaders/AlphaMask.mat"), 1);
}

// ---- titles ----

const char* kTitles = R"({
  "name": "Titles",
  "components": {
    "Btn": {"extension": "button", "size": [100, 40],
            "children": [{"type": "text", "name": "title", "size": [100, 40]}]},
    "Screen": {"size": [400, 300], "controllers": [{"name": "c", "pages": ["a", "b"]}],
      "children": [
        {"type": "button", "name": "btn", "src": "Btn", "title": "[color=#ff0000]old[/color]", "data": {"lang": "btn_go"}},
        {"type": "label", "name": "lbl", "children": [{"type": "text", "name": "title"}], "title": "x"},
        {"type": "comboBox", "name": "combo", "children": [{"type": "text", "name": "title"}], "items": ["a"]},
        {"type": "text", "name": "txt", "text": "#abc and #DEF"},
        {"type": "text", "name": "geared", "text": "plain",
         "gears": {"text": {"controller": "c", "pages": {"b": "[color=#00ff00]b-text[/color]"}}}},
        {"type": "image", "name": "img"},
        {"type": "component", "name": "box"},
        {"type": "label", "name": "bare"},
        {"type": "button", "name": "badData", "src": "Btn", "data": {"lang": 5}},
        {"type": "button", "name": "noLang", "src": "Btn", "data": {"other": "x"}}
      ]}
  }
})";

TEST_F(ScreenUtilityTest, TitlesAreLocalizedPerComponentKind) {
  Package::AddPackageFromText(kTitles, "titles");
  auto screen = std::static_pointer_cast<UIComponent>(Package::CreateObject("Titles", "Screen"));
  // An empty key means that the object's own data should supply one under "lang". That is why the
  // btn, badData and noLang rows pass "".
  struct Case {
    const char* child;
    const char* key;
    bool localized;
    const char* text;  // what the object shows afterwards
  } cases[] = {
      {"btn", "", true, "[color=#ff0000]Go[/color]"},  // the key from its data, the colour kept
      {"lbl", "lobby_title", true, "Choose a world"},
      {"combo", "lobby_title", true, "Choose a world"},
      {"txt", "btn_go", true, "[color=#abc,#DEF]Go[/color]"},
      {"img", "btn_go", false, ""},
      {"box", "btn_go", false, ""},
      {"bare", "btn_go", false, ""},  // a label without a title object
      {"badData", "", false, ""},     // data that is not text to text
      {"noLang", "", false, ""},
      {"lbl", "", false, "Choose a world"},  // no key at all: unchanged
  };
  for (auto& c : cases) {
    UIObject* o = screen->GetChild(c.child);
    ASSERT_NE(o, nullptr) << c.child;
    // Taken before the call because a failed attempt must leave the text exactly as it was.
    std::string before = o->text();
    EXPECT_EQ(T7ScreenUtility::TrySetTitleLanguage(o, c.key), c.localized) << c.child;
    // The text column counts only in rows marked as localized. In the others the object is
    // compared with its earlier text, so the last lbl row expects what the second row wrote.
    EXPECT_EQ(o->text(), c.localized ? std::string(c.text) : before) << c.child;
    // Labels, buttons and combo boxes keep a title apart from the text object that draws it. Both
    // must agree, or the screen would show the old words.
    if (auto* t = o->As<TitledComponent>(); t && t->GetTextField()) {
      EXPECT_EQ(t->GetTextField()->text(), o->text()) << c.child << ": the title object shows the title";
    }
  }
  EXPECT_FALSE(T7ScreenUtility::TrySetTitleLanguage(nullptr, "btn_go"));
}

TEST_F(ScreenUtilityTest, EveryStateOfTheTextGearIsLocalized) {
  Package::AddPackageFromText(kTitles, "titles");
  auto screen = std::static_pointer_cast<UIComponent>(Package::CreateObject("Titles", "Screen"));
  UIObject* geared = screen->GetChild("geared");
  // One call has to rewrite both pages of the gear, although only page a is showing. Otherwise
  // switching the controller would bring the old text back.
  ASSERT_TRUE(T7ScreenUtility::TrySetTitleLanguage(geared, "btn_go"));
  EXPECT_EQ(geared->text(), "Go") << "page a: the plain text had no colours";
  screen->GetController("c")->SetSelectedIndex(1);
  EXPECT_EQ(geared->text(), "[color=#00ff00]Go[/color]") << "page b keeps its own colour";

  // The button's title gear: every stored state follows its data's key.
  auto* title = screen->GetChild<Button>("btn")->GetTextField();
  // Plants an outdated text in a state that is not showing. It contains no colour, so it must come
  // back as plain "Go", and the empty key makes the button take btn_go from its data.
  title->GetGearText().pages[1] = "stale";
  ASSERT_TRUE(T7ScreenUtility::TrySetTitleLanguage(screen->GetChild("btn"), ""));
  EXPECT_EQ(title->GetGearText().pages[1], "Go");
}

TEST_F(ScreenUtilityTest, ColourMarkupAroundLocalizedTexts) {
  // The result is filled in even when no colour is found, so callers can show it in either case;
  // the return value only says whether colours were kept. Several colours are joined with commas
  // in the order they appear, whether they stood in tags or alone, and "#xyz" does not count
  // because its letters are not hex digits.
  struct Case {
    const char* src;
    bool found;
    const char* result;
  } cases[] = {
      {"", false, "Go"},
      {"no colours # here #xyz", false, "Go"},
      {"[color=#ff0000]a[/color][color=#00ff00]b[/color]", true, "[color=#ff0000,#00ff00]Go[/color]"},
      {"#abc then #DEF", true, "[color=#abc,#DEF]Go[/color]"},
  };
  for (auto& c : cases) {
    std::string result;
    EXPECT_EQ(TextfieldHelper::ReplaceContentBetweenUBBColor(c.src, "btn_go", result), c.found) << c.src;
    EXPECT_EQ(result, c.result) << c.src;
  }
}

// ---- colours ----

TEST_F(ScreenUtilityTest, GameColoursAndGradientsByName) {
  // "gold" appears twice with different values to show which entry wins. The gradient runs from
  // opaque blue to transparent white.
  assets->AddBundle("scriptable", {{"GameColorConfig.asset", R"({
    "colors": [{"name": "gold", "color": [1, 0.8, 0.2, 1]}, {"name": "gold", "color": [0, 0, 0, 1]}],
    "gradientColors": [{"name": "sky", "color": {"colorKeys": [{"color": [0, 0, 1, 1], "time": 0},
                                                             {"color": [1, 1, 1, 1], "time": 1}],
                                               "alphaKeys": [{"alpha": 1, "time": 0}, {"alpha": 0, "time": 1}]}}]})"}});
  // The bundle is already there, but nothing is read before Init, so even a configured name gives
  // the default.
  EXPECT_EQ(GameColor::GetColor("gold"), (Engine::ColorRGBA{1, 1, 1, 1})) << "before Init: white";
  GameColor::Init();
  EXPECT_EQ(GameColor::GetColor("gold"), (Engine::ColorRGBA{1, 0.8f, 0.2f, 1})) << "the first of a name wins";
  EXPECT_EQ(GameColor::GetColor("unknown"), (Engine::ColorRGBA{1, 1, 1, 1}));
  // Halfway between the keys red is (0 + 1) / 2 = 0.5, blue is 1 at both ends, and alpha falls
  // from 1 to 0.5.
  auto mid = GameColor::GetGradientColor("sky").Evaluate(0.5f);
  EXPECT_NEAR(mid.r, 0.5f, 1e-5);
  EXPECT_NEAR(mid.b, 1.0f, 1e-5);
  EXPECT_NEAR(mid.a, 0.5f, 1e-5);
  // An unknown gradient is white at any time, like an unknown colour, so callers need no null
  // check.
  EXPECT_EQ(GameColor::GetGradientColor("none").Evaluate(0.3f), (Engine::ColorRGBA{1, 1, 1, 1}));

  // A later configuration with no gradients keeps the earlier gradients.
  T7Framework::ForScreen::InstallScreenAssets(std::make_shared<t7test::MemoryScreenAssets>());
  auto next = std::make_shared<t7test::MemoryScreenAssets>();
  next->AddBundle("scriptable", {{"GameColorConfig.asset", R"({"colors": [{"name": "red", "color": [1, 0, 0, 1]}]})"}});
  T7Framework::ForScreen::InstallScreenAssets(next);
  // The second Init replaces the colours completely, so gold turns white again. The gradients
  // stay: sky still ends with alpha 0, where an unknown gradient would give 1.
  GameColor::Init();
  EXPECT_EQ(GameColor::GetColor("gold"), (Engine::ColorRGBA{1, 1, 1, 1}));
  EXPECT_EQ(GameColor::GetColor("red"), (Engine::ColorRGBA{1, 0, 0, 1}));
  EXPECT_NEAR(GameColor::GetGradientColor("sky").Evaluate(1).a, 0, 1e-5);
}

}  // namespace
