/*
 * Connects UI components to their script tables, loads UI packages with their dependencies,
 * localises titles, converts positions and masks image loaders. InstallHooks routes the toolkit's
 * callbacks here, and those meant for scripts go on to the binders that Init obtains from the
 * script host. Packages come through AddPackage, which picks project files or Load's bundles and
 * then repeats itself for each named dependency. All state is static: the binders, the material
 * caches and the UI camera, which ResetState drops together.
 */
#include "T7Framework/ForScreen/T7ScreenUtility.h"

#include <optional>

#include "Engine/Lua/Value.h"
#include "Engine/Render/Camera.h"
#include "Engine/UI/Root.h"
#include "T7Framework/Config/GameConfig.h"
#include "T7Framework/ForScreen/Language.h"
#include "T7Framework/ForScreen/ScreenAssets.h"
#include "T7Framework/ForScreen/TextfieldHelper.h"
#include "T7Framework/ScriptContracts/ScriptHost.h"
#include "T7Framework/Utils/Log.h"

namespace T7Framework::ForScreen {

using Engine::UI::Button;
using Engine::UI::ComboBox;
using Engine::UI::Label;
using Engine::UI::Loader;
using Engine::UI::Package;
using Engine::UI::Root;
using Engine::UI::TextField;
using Engine::UI::UIComponent;
using Engine::UI::UIObject;

namespace {

std::shared_ptr<UIObject> Share(UIObject* o) { return o ? o->shared_from_this() : nullptr; }
std::shared_ptr<UIComponent> ShareComponent(UIComponent* c) {
  return c ? std::static_pointer_cast<UIComponent>(c->shared_from_this()) : nullptr;
}

// Every dependency entry's "name", added in turn; one that fails does not stop the others.
void AddDependencies(const Package& pkg) {
  // Runs after the package itself has been added. AddPackage calls back into this function, and
  // its early return for a package already held keeps shared dependencies from being loaded twice.
  auto deps = pkg.dependencies();
  for (auto& entry : deps) {
    auto it = entry.find("name");
    if (it == entry.end() || it->second.empty()) continue;
    T7ScreenUtility::AddPackage(it->second);
  }
}

std::map<std::string, std::shared_ptr<Engine::Material>>& SharedMaterials() {
  static auto* m = new std::map<std::string, std::shared_ptr<Engine::Material>>();
  return *m;
}

}  // namespace

std::shared_ptr<Engine::Material> T7ScreenUtility::SharedMaterial(const std::string& fullName) {
  auto& cache = SharedMaterials();
  // A cached material that has since been destroyed is not handed out; the asset is read again and
  // replaces the entry.
  if (auto it = cache.find(fullName); it != cache.end() && !it->second->destroyed()) return it->second;
  auto* assets = CurrentScreenAssets();
  // An asset of another type than JsonAsset counts as missing. Failures are not cached, so the
  // next call tries again.
  auto asset = assets ? std::dynamic_pointer_cast<Engine::Bundle::JsonAsset>(assets->Get(fullName)) : nullptr;
  if (!asset) {
    Utils::Log::E("material {0} is missing", Engine::Args(fullName));
    return nullptr;
  }
  try {
    auto m = Engine::Material::FromJson(asset->data(), fullName);
    cache[fullName] = m;
    return m;
  } catch (const std::exception& e) {
    Utils::Log::E("{0}", Engine::Args(std::string(e.what())));
    return nullptr;
  }
}

// Each binder is fetched only while it is unset, so a repeated call keeps what is bound and
// retries what is not. Extension types are registered once per fetched binder; UnInit has to come
// first to bind afresh.
void T7ScreenUtility::Init() {
  auto* host = ScriptContracts::CurrentScriptHost();
  if (!host) return;
  if (!binder) binder = host->BindScreenBinder();
  if (!extensionBinder) {
    extensionBinder = host->BindExtensionBinder();
    if (extensionBinder) extensionBinder->RegisterExtensionTypes();
  }
}

void T7ScreenUtility::UnInit() {
  binder.reset();
  extensionBinder.reset();
}

void T7ScreenUtility::InstallHooks() {
  // The lambdas capture nothing and look at the static binders on each call, so the hooks may be
  // installed before Init and can stay in place across UnInit.
  auto& h = Package::hooks();
  h.bindComponent = [](const Package& p, const std::string& item, UIComponent* c) { return Bind(p, item, c); };
  h.onComponentConstructed = [](UIComponent* c) { OnConstruct(c); };
  h.onComponentDisposed = [](UIComponent* c) { OnDispose(c); };
  h.onObjectSetup = [](UIObject* o) { OnScreenObjectSetupAfterAdd(o); };
  h.trySetTitle = [](UIObject* o) { return TrySetTitleLanguage(o, ""); };
}

std::any T7ScreenUtility::Bind(const Package& package, const std::string& itemName, UIComponent* component) {
  // Both binders are required, even though the second is asked only when the first has no table
  // for the item.
  if (!binder || !extensionBinder || !component) return {};
  auto shared = ShareComponent(component);
  Engine::Lua::Table t = binder->Bind(package.name(), itemName, shared);
  if (t) return t;
  // The item name stands in when the component has no source item. With package id "pk1" and item
  // id "i7" the extension binder is asked for "pk1i7".
  std::string itemId = itemName;
  if (component->sourceItem()) itemId = component->sourceItem()->itemId;
  t = extensionBinder->Bind(package.id() + itemId, shared);
  if (t) return t;
  return {};
}

void T7ScreenUtility::OnConstruct(UIObject* obj) {
  if (binder) binder->OnConstruct(Share(obj));
}
void T7ScreenUtility::OnDispose(UIObject* obj) {
  if (binder) binder->OnDispose(Share(obj));
}
void T7ScreenUtility::OnInit(UIObject* obj) {
  if (binder) binder->OnInit(Share(obj));
}
void T7ScreenUtility::OnGet(UIObject* obj) {
  if (binder) binder->OnGet(Share(obj));
}
void T7ScreenUtility::OnRest(UIObject* obj) {
  if (binder) binder->OnRest(Share(obj));
}
void T7ScreenUtility::OnScreenObjectSetupAfterAdd(UIObject* obj) {
  if (binder) binder->OnScreenObjectSetupAfterAdd(Share(obj));
}

// Finds the text object behind a button, label, combo box or plain text field, takes the key from
// the argument or from the object's custom data, and rewrites the texts stored in its text gear.
// Returns false, changing nothing, when there is no text object or no key.
bool T7ScreenUtility::TrySetTitleLanguage(UIObject* obj, const std::string& _langKey) {
  if (!obj) return false;
  UIObject* textObject = nullptr;
  if (auto* b = obj->As<Button>()) textObject = b->GetTextField();
  else if (auto* l = obj->As<Label>()) textObject = l->GetTextField();
  else if (auto* cb = obj->As<ComboBox>()) textObject = cb->GetTextField();
  else if (obj->As<TextField>()) textObject = obj;
  if (!textObject) return false;

  std::string key = _langKey;
  if (key.empty()) {
    const auto& data = obj->data;
    if (!data.is_object()) return false;
    // Custom data must be a map of text to text.
    for (auto it = data.begin(); it != data.end(); ++it)
      if (!it->is_string()) return false;
    auto lang = data.find("lang");
    if (lang == data.end() || lang->get<std::string>().empty()) return false;
    key = lang->get<std::string>();
  }

  const std::string localized = Language::Get(key);
  auto& gear = textObject->GetGearText();
  std::string wrapped;
  TextfieldHelper::ReplaceContentBetweenUBBColor(textObject->text(), key, wrapped);
  gear.defaultValue = wrapped;
  // Each controller page keeps its own text, so all of them are rewritten; otherwise a page change
  // would bring back the old text. A page for which the helper yields nothing gets the plain
  // localised text.
  for (auto& [page, stored] : gear.pages) {
    std::string result;
    TextfieldHelper::ReplaceContentBetweenUBBColor(stored, key, result);
    stored = result.empty() ? localized : result;
  }
  // Has to come before the title is copied below, because that copy reads the text object's
  // current text.
  textObject->ApplyGears();
  // A button's or label's own title is what its title object now shows.
  if (auto* titled = obj->As<Engine::UI::TitledComponent>(); titled && textObject != obj) titled->SetTitle(textObject->text());
  return true;
}

Package* T7ScreenUtility::AddPackage(const std::string& _pkgName) {
  // A held package is returned as it is, without reading it or its dependencies again.
  if (auto* held = Package::GetByName(_pkgName)) return held;
  // Load adds the dependencies itself, so this path must not do it a second time.
  if (GameConfig::AssetLoadMode == EnumAssetLoadMode::AssetBundle) return Load(_pkgName);
  Package* pkg = nullptr;
  try {
    pkg = Package::AddPackage("Assets/SCUI/ui/" + _pkgName);
  } catch (const std::exception& e) {
    Utils::Log::E("{0}", Engine::Args(std::string(e.what())));
    return nullptr;
  }
  AddDependencies(*pkg);
  return pkg;
}

Package* T7ScreenUtility::Load(const std::string& _pkgName) {
  auto* assets = CurrentScreenAssets();
  if (!assets) {
    Utils::Log::E("UI package {0}: no asset loader is installed", Engine::Args(_pkgName));
    return nullptr;
  }
  const std::string descName = "ui/" + _pkgName + "/desc";
  const std::string resName = "ui/" + _pkgName + "/res";
  auto desc = assets->LoadBundle(descName);
  Engine::Bundle::AssetBundle::Ptr res;
  // The resource bundle is optional: asking HasBundle first avoids a logged failure for a package
  // that has none. The description bundle is required.
  if (assets->HasBundle(resName)) res = assets->LoadBundle(resName);
  if (!desc) {
    Utils::Log::E("UI package {0}: its bundle {1} cannot be opened", Engine::Args(_pkgName, descName));
    return nullptr;
  }
  // Builds the toolkit's read callback. The returned lambda holds the bundle's shared pointer, so
  // the bundle stays alive for as long as the callback is kept.
  auto read = [](const Engine::Bundle::AssetBundle::Ptr& bundle) -> Package::LoadFunc {
    return [bundle](const std::string& name) -> std::optional<std::string> {
      std::shared_ptr<Engine::Bundle::Asset> a;
      try {
        a = bundle->LoadAsset(name);
      } catch (const std::exception&) {
        // A name the bundle cannot deliver is answered with "no data" rather than an exception
        // passing through the toolkit.
        return std::nullopt;
      }
      if (auto t = std::dynamic_pointer_cast<Engine::Bundle::TextAsset>(a)) return t->text();
      // A JSON asset is held parsed, so it is serialised again; spacing may differ from the packed
      // file.
      if (auto j = std::dynamic_pointer_cast<Engine::Bundle::JsonAsset>(a)) return j->data().dump();
      return std::nullopt;
    };
  };
  Package* pkg = nullptr;
  try {
    pkg = res ? Package::AddPackage(_pkgName, read(desc), read(res)) : Package::AddPackage(_pkgName, read(desc));
  } catch (const std::exception& e) {
    Utils::Log::E("{0}", Engine::Args(std::string(e.what())));
    return nullptr;
  }
  if (pkg) AddDependencies(*pkg);
  return pkg;
}

void T7ScreenUtility::RemovePackage(const std::string& _pkgName) { Package::RemovePackage(_pkgName); }

// Sums positions up the parent chain until the object directly below the root. With localPos
// (1,1), an object at (10,5) in a container at (100,50) under the root gives (11,6), then
// (111,56). An object with a null pointer returns localPos itself.
Engine::Vector3 T7ScreenUtility::GetGlobalPosByChildObj(UIObject* obj, Engine::Vector2 localPos) {
  Engine::Vector2 p = localPos;
  if (!obj) return {p.x, p.y, 0};
  UIObject* o = obj;
  while (o->parent() && !Root::IsRoot(o->parent())) {
    p = p + o->xy();
    // Here xy names the pivot point, not the top-left corner, so the pivot's offset is taken off:
    // size 20 by 10 with pivot (0.5,0.5) subtracts (10,5).
    if (o->pivotAsAnchor()) p = p - Engine::Vector2{o->width() * o->pivot().x, o->height() * o->pivot().y};
    o = o->parent();
  }
  if (o->parent()) p = p + o->xy();
  else p = p + o->LocalToGlobal({0, 0});
  return {p.x, p.y, 0};
}

Engine::Vector3 T7ScreenUtility::ConvertToWorldPos(UIObject* obj, Engine::Camera* camera, Engine::Vector2 localPos) {
  if (!camera) camera = uiCamera;
  auto& root = Root::Instance();
  Engine::Vector3 g = GetGlobalPosByChildObj(obj, localPos);
  Engine::Vector2 screen = root.LocalToGlobal({g.x, g.y});
  // UI coordinates grow downwards and viewport coordinates upwards: at a screen height of 1080, y
  // 200 becomes 880, which is about 0.815 in the viewport.
  screen.y = static_cast<float>(root.screenHeight()) - screen.y;
  // With neither an argument nor uiCamera, the result is the flipped position in screen pixels.
  if (!camera) return {screen.x, screen.y, 0};
  Engine::Vector3 viewport{screen.x / static_cast<float>(root.screenWidth()), screen.y / static_cast<float>(root.screenHeight()), 0};
  Engine::Vector3 world = camera->ViewportToWorldPoint(viewport);
  return {world.x, world.y, 0};
}

Engine::Vector2 T7ScreenUtility::ConvertToRootPos(UIObject* obj) {
  auto& root = Root::Instance();
  Engine::Vector3 g = GetGlobalPosByChildObj(obj, {0, 0});
  return root.GlobalToLocal(root.LocalToGlobal({g.x, g.y}));
}

UIObject* T7ScreenUtility::GetPointerOverUIObject() { return Root::Instance().touchTarget(); }

void T7ScreenUtility::EnableAlphaMask(Loader* loader, bool _cloneMaterial) {
  if (!loader) return;
  // A clone left from an earlier call is destroyed before a new one can take its place. The map
  // holds clones only, so the shared material is never destroyed here.
  if (auto it = mCache.find(loader); it != mCache.end()) {
    it->second->Destroy();
    mCache.erase(it);
  }
  Engine::UI::UvRect uv;
  if (loader->texture) uv = loader->texture->uvRect;
  std::shared_ptr<Engine::Material> material = SharedMaterial(kAlphaMaskMaterial);
  if (!material) return;
  // _UVRect is set on the material itself, so the shared one carries the rectangle of the last
  // loader enabled. Loaders showing different parts of an atlas each need a clone.
  if (_cloneMaterial) {
    material = material->Clone();
    mCache[loader] = material;
  }
  auto& display = loader->displayObject();
  // Painting mode comes first, since the painting graphics used on the next line are dereferenced
  // without a check.
  display.EnterPaintingMode(kAlphaMaskRequester, {});
  display.paintingGraphics()->material = material;
  material->SetVector("_UVRect", {uv.x, uv.y, uv.width, uv.height});
  loader->InvalidateBatchingState();
}

void T7ScreenUtility::DisableAlphaMask(Loader* loader) {
  if (!loader) return;
  auto& display = loader->displayObject();
  // Painting mode is left before the clone is destroyed, so the loader is no longer drawing
  // through it.
  if (auto* pg = display.paintingGraphics(); pg && pg->enabled) display.LeavePaintingMode(kAlphaMaskRequester);
  if (auto it = mCache.find(loader); it != mCache.end()) {
    it->second->Destroy();
    mCache.erase(it);
  }
}

Engine::UI::LineMesh* T7ScreenUtility::GetLineMesh(Engine::UI::Graphics* graphics) {
  return graphics ? graphics->GetMeshFactory<Engine::UI::LineMesh>() : nullptr;
}

void T7ScreenUtility::ResetState() {
  binder.reset();
  extensionBinder.reset();
  mCache.clear();
  // The next SharedMaterial call after a reset reads its asset again.
  SharedMaterials().clear();
  uiCamera = nullptr;
}

}  // namespace T7Framework::ForScreen
