// The UI toolkit as the scripts see it, under Engine.UI: packages, objects found by name,
// texts, controllers, click handlers, progress bars, windows, the root and timers.
//
// Objects reach the scripts as shared objects of the class they were asked for
// (GetChild gives a UIObject); the as* methods give the same object as its own kind, or nil.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "Engine/Core/Application.h"
#include "Engine/Core/ScriptPaths.h"
#include "Engine/Lua/Class.h"
#include "Engine/UI/UI.h"

namespace Engine::UI {

namespace {

template <class T>
std::shared_ptr<T> Share(UIObject* o) {
  if (!o) return nullptr;
  return std::dynamic_pointer_cast<T>(o->shared_from_this());
}

template <class T>
std::shared_ptr<T> AsKind(UIObject& o) {
  return std::dynamic_pointer_cast<T>(o.shared_from_this());
}

// The package file a script names, as Package::AddPackage would find it, but only in the
// data folders: an absolute path must lie in one, and a relative one is looked up in the
// packaged and application folders, never in the working directory.
std::string ScriptPackagePath(const std::string& path) {
  namespace fs = std::filesystem;
  constexpr std::string_view what = "Package.AddPackage";
  std::string file = path;
  if (file.size() < 5 || file.compare(file.size() - 5, 5, ".json") != 0) file += ".json";
  if (fs::path(file).is_absolute()) {
    CheckScriptPath(what, file, ScriptAccess::Read);
    return file;
  }
  std::optional<std::string> first;
  for (const std::string& base : {Application::streamingAssetsPath(), Application::dataPath()}) {
    if (base.empty()) continue;
    std::string candidate = (fs::path(base) / file).string();
    if (!IsScriptPathAllowed(candidate, ScriptAccess::Read)) continue;
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec)) return candidate;
    if (!first) first = candidate;
  }
  if (!first)
    throw ScriptPathError(std::string(what) + ": the path '" + path +
                          "' is refused: it lies outside the packaged and application data folders");
  return *first;
}

}  // namespace

void BindUI(lua_State* L) {
  using Engine::Lua::Class;
  using Engine::Lua::StaticClass;

  Class<Controller>(L, "Engine.UI.Controller")
      .Property("name", [](Controller& c) { return c.name(); })
      .Property("pageCount", &Controller::pageCount)
      .Property("selectedIndex", &Controller::selectedIndex, &Controller::SetSelectedIndex,
          "raises for a page that does not exist")
      .Property("selectedPage", &Controller::selectedPage, &Controller::SetSelectedPage,
          "raises for a page that does not exist")
      .Property("previousIndex", &Controller::previousIndex)
      .Method("AddChanged", [](Controller& c, std::function<void()> fn) { return c.onChanged.Add(std::move(fn)); },
          "(fn)")
      .Method("RemoveChanged", [](Controller& c, int id) { return c.onChanged.Remove(id); }, "(id)");

  Class<UIObject>(L, "Engine.UI.UIObject")
      .Property("name", [](UIObject& o) { return o.name; }, [](UIObject& o, std::string n) { o.name = std::move(n); },
          "`text`: a text field's text, a button's or label's title")
      .Property("x", &UIObject::x, [](UIObject& o, float v) { o.SetXY(v, o.y()); },
          "`text`: a text field's text, a button's or label's title")
      .Property("y", &UIObject::y, [](UIObject& o, float v) { o.SetXY(o.x(), v); },
          "`text`: a text field's text, a button's or label's title")
      .Property("width", &UIObject::width, [](UIObject& o, float v) { o.SetSize(v, o.height()); },
          "`text`: a text field's text, a button's or label's title")
      .Property("height", &UIObject::height, [](UIObject& o, float v) { o.SetSize(o.width(), v); },
          "`text`: a text field's text, a button's or label's title")
      .Property("alpha", &UIObject::alpha, &UIObject::SetAlpha,
          "`text`: a text field's text, a button's or label's title")
      .Property("visible", &UIObject::visible, &UIObject::SetVisible,
          "`text`: a text field's text, a button's or label's title")
      .Property("touchable", [](UIObject& o) { return o.touchable; }, [](UIObject& o, bool v) { o.touchable = v; },
          "`text`: a text field's text, a button's or label's title")
      .Property("text", &UIObject::text, &UIObject::SetText, "`text`: a text field's text, a button's or label's title")
      .Property("isDisposed", &UIObject::isDisposed)
      .Property("onStage", &UIObject::onStage)
      .Property("typeName", [](UIObject& o) { return std::string(o.typeName()); })
      .Property("parent", [](UIObject& o) { return Share<UIComponent>(o.parent()); })
      .Method("SetXY", &UIObject::SetXY, "(x, y)")
      .Method("SetSize", &UIObject::SetSize, "(w, h)")
      .Method("SetScale", &UIObject::SetScale, "(sx, sy)")
      .Method("SetPivot", [](UIObject& o, float px, float py, std::optional<bool> anchor) { o.SetPivot(px, py, anchor.value_or(false)); },
          "(px, py, asAnchor?)")
      .Method("FireClick", &UIObject::FireClick)
      .Method("AddClick", [](UIObject& o, std::function<void()> fn) { return o.onClick.Add(std::move(fn)); }, "(fn)")
      .Method("RemoveClick", [](UIObject& o, int id) { return o.onClick.Remove(id); }, "(id)")
      .Method("ClearClick", [](UIObject& o) { o.onClick.Clear(); })
      .Method("RemoveFromParent", &UIObject::RemoveFromParent)
      .Method("Dispose", &UIObject::Dispose)
      .Method("asComponent", &AsKind<UIComponent>, "nil when not of that kind")
      .Method("asButton", &AsKind<Button>, "nil when not of that kind")
      .Method("asLabel", &AsKind<Label>, "nil when not of that kind")
      .Method("asComboBox", &AsKind<ComboBox>, "nil when not of that kind")
      .Method("asTextField", &AsKind<TextField>, "nil when not of that kind")
      .Method("asProgressBar", &AsKind<ProgressBar>, "nil when not of that kind")
      .Method("asGraph", &AsKind<Graph>, "nil when not of that kind")
      .Method("asLoader", &AsKind<Loader>, "nil when not of that kind")
      .Method("asList", &AsKind<List>)
      .Method("asWindow", &AsKind<Window>, "nil when not of that kind");

  Class<UIComponent, UIObject>(L, "Engine.UI.UIComponent")
      .Property("numChildren", &UIComponent::numChildren)
      .Property("opaque", [](UIComponent& c) { return c.opaque; }, [](UIComponent& c, bool v) { c.opaque = v; })
      .Method("GetChild", [](UIComponent& c, const std::string& n) { return Share<UIObject>(c.GetChild(n)); },
          "(name) -- nil when absent")
      .Method("GetChildAt", [](UIComponent& c, int i) { return Share<UIObject>(c.GetChildAt(i)); },
          "(i) -- nil when absent")
      .Method("GetChildByPath", [](UIComponent& c, const std::string& p) { return Share<UIObject>(c.GetChildByPath(p)); },
          "nil when absent")
      // A controller keeps its component alive while a script holds it.
      .Method("GetController", [](UIComponent& c, const std::string& n) -> std::shared_ptr<Controller> {
        Controller* ctrl = c.GetController(n);
        if (!ctrl) return nullptr;
        return std::shared_ptr<Controller>(c.shared_from_this(), ctrl);
      }, "(name) -- nil when absent")
      .Method("AddChild", [](UIComponent& c, std::shared_ptr<UIObject> child) { c.AddChild(std::move(child)); },
          "(obj)")
      .Method("RemoveChild", [](UIComponent& c, UIObject& child, std::optional<bool> dispose) {
        c.RemoveChild(&child, dispose.value_or(false));
      }, "(obj, dispose?)");

  Class<TextField, UIObject>(L, "Engine.UI.TextField")
      .Property("plainText", &TextField::plainText, "the text without markup")
      .Property("fontSize", [](TextField& t) { return t.fontSize; }, [](TextField& t, int v) { t.fontSize = v; },
          "`color` as \"#RRGGBB\"")
      .Property("color", [](TextField& t) { return t.color.ToHex(); }, [](TextField& t, const std::string& hex) { t.color = Color::Parse(hex); },
          "`color` as \"#RRGGBB\"");

  Class<TitledComponent, UIComponent>(L, "Engine.UI.TitledComponent")
      .Property("title", &TitledComponent::title, &TitledComponent::SetTitle, "base of Button, Label, ComboBox")
      .Property("icon", &TitledComponent::icon, &TitledComponent::SetIcon, "base of Button, Label, ComboBox")
      .Method("GetTextField", [](TitledComponent& t) { return Share<UIObject>(t.GetTextField()); },
          "the child \"title\"");

  Class<Button, TitledComponent>(L, "Engine.UI.Button")
      .Property("selected", &Button::selected, &Button::SetSelected);

  Class<Label, TitledComponent>(L, "Engine.UI.Label");

  Class<ComboBox, TitledComponent>(L, "Engine.UI.ComboBox")
      .Property("selectedIndex", &ComboBox::selectedIndex, &ComboBox::SetSelectedIndex)
      .Property("value", &ComboBox::value)
      .Property("items", [](ComboBox& c) { return c.items(); })
      .Method("SetItems", [](ComboBox& c, std::vector<std::string> items, std::optional<std::vector<std::string>> values) {
        c.SetItems(std::move(items), values.value_or(std::vector<std::string>{}));
      }, "(items, values?)");

  Class<ProgressBar, UIComponent>(L, "Engine.UI.ProgressBar")
      .Property("value", &ProgressBar::value, &ProgressBar::SetValue, "set at once")
      .Property("min", &ProgressBar::min)
      .Property("max", &ProgressBar::max)
      .Property("displayValue", &ProgressBar::displayValue)
      .Property("isTweening", &ProgressBar::isTweening)
      .Method("SetRange", &ProgressBar::SetRange, "(min, max) -- frame time")
      .Method("TweenValue", &ProgressBar::TweenValue, "(v, seconds) -- frame time");

  Class<Graph, UIObject>(L, "Engine.UI.Graph")
      .Property("color", [](Graph& g) { return g.color.ToHex(); }, [](Graph& g, const std::string& hex) {
        g.color = Color::Parse(hex);
        g.shape = GraphShape::Rect;
      }, "\"#RRGGBB\"");

  Class<Loader, UIComponent>(L, "Engine.UI.Loader")
      .Property("url", [](Loader& l) { return l.url(); }, &Loader::SetURL)
      .Method("GetComponent", [](Loader& l) { return Share<UIComponent>(l.component()); });

  Class<Window, UIComponent>(L, "Engine.UI.Window")
      .Factory([] { return std::make_shared<Window>(); })
      .Property("contentPane", [](Window& w) { return Share<UIComponent>(w.contentPane()); },
                [](Window& w, std::shared_ptr<UIComponent> c) { w.SetContentPane(std::move(c)); })
      .Property("isShowing", &Window::isShowing)
      .Property("modal", [](Window& w) { return w.modal; }, [](Window& w, bool v) { w.modal = v; })
      .Property("hideAnimationDuration", [](Window& w) { return w.hideAnimationDuration; },
                [](Window& w, double v) { w.hideAnimationDuration = v; })
      .Method("Show", &Window::Show)
      .Method("Hide", &Window::Hide)
      .Method("HideImmediately", &Window::HideImmediately)
      .Method("MakeFullScreen", &Window::MakeFullScreen)
      .Method("Center", &Window::Center);

  Class<ScrollPane>(L, "Engine.UI.ScrollPane")
      .Property("posX", &ScrollPane::posX, [](ScrollPane& p, float v) { p.SetPosX(v); })
      .Property("posY", &ScrollPane::posY, [](ScrollPane& p, float v) { p.SetPosY(v); })
      .Property("viewWidth", &ScrollPane::viewWidth)
      .Property("viewHeight", &ScrollPane::viewHeight)
      .Property("contentWidth", &ScrollPane::contentWidth)
      .Property("contentHeight", &ScrollPane::contentHeight)
      .Property("isDragging", &ScrollPane::isDragging)
      .Property("isAnimating", &ScrollPane::isAnimating)
      .Property("header", [](ScrollPane& p) { return Share<UIComponent>(p.header()); })
      .Method("SetPosX", [](ScrollPane& p, float v, std::optional<bool> ani) { p.SetPosX(v, ani.value_or(false)); },
          "(x, ani?) -- clamped to the content")
      .Method("SetPosY", [](ScrollPane& p, float v, std::optional<bool> ani) { p.SetPosY(v, ani.value_or(false)); },
          "(y, ani?) -- clamped to the content")
      .Method("BeginDrag", &ScrollPane::BeginDrag)
      .Method("Drag", &ScrollPane::Drag, "(dx, dy) -- the pointer moved by (dx, dy) UI pixels")
      .Method("EndDrag", &ScrollPane::EndDrag)
      .Method("AddScroll", [](ScrollPane& p, std::function<void()> fn) { return p.onScroll.Add(std::move(fn)); },
          "(fn) -- on every position change; returns an id")
      .Method("AddScrollEnd", [](ScrollPane& p, std::function<void()> fn) { return p.onScrollEnd.Add(std::move(fn)); },
          "(fn) -- when a drag or scroll animation ends")
      .Method("AddPullDownRelease",
              [](ScrollPane& p, std::function<void()> fn) { return p.onPullDownRelease.Add(std::move(fn)); },
          "(fn) -- released while pulled past the top with a header");

  Class<List, UIComponent>(L, "Engine.UI.List")
      .Property("numItems", &List::numItems, &List::SetNumItems, "a virtual list builds only the visible items")
      .Property("isVirtual", &List::isVirtual)
      .Property("defaultItem", [](List& l) { return l.defaultItem; }, [](List& l, std::string v) { l.defaultItem = std::move(v); })
      .Property("lineGap", [](List& l) { return l.lineGap; }, [](List& l, float v) { l.lineGap = v; })
      .Property("columnGap", [](List& l) { return l.columnGap; }, [](List& l, float v) { l.columnGap = v; })
      // The pane lives as long as its list; a script holding it keeps the list.
      .Property("scrollPane", [](List& l) {
        return std::shared_ptr<ScrollPane>(std::static_pointer_cast<List>(l.shared_from_this()), &l.scrollPane());
      }, "an `Engine.UI.ScrollPane`")
      .Method("SetVirtual", &List::SetVirtual)
      .Method("AddItemFromPool", [](List& l, std::optional<std::string> url) { return Share<UIObject>(l.AddItemFromPool(url.value_or(""))); },
          "(url?) -- the default item without a URL")
      .Method("RemoveChildToPool", [](List& l, UIObject& o) { l.RemoveChildToPool(&o); }, "(obj)")
      .Method("RemoveChildrenToPool", &List::RemoveChildrenToPool)
      .Method("ItemIndexToChildIndex", &List::ItemIndexToChildIndex,
          "(index) -- -1 when the item is not built (virtual lists)")
      .Method("ChildIndexToItemIndex", &List::ChildIndexToItemIndex, "(childIndex)")
      .Method("ScrollToView", [](List& l, int index, std::optional<bool> ani, std::optional<bool> setFirst) {
        l.ScrollToView(index, ani.value_or(false), setFirst.value_or(false));
      }, "(index, ani?, setFirst?)")
      .Method("EnsureBoundsCorrect", &List::EnsureBoundsCorrect)
      .Method("SetItemRenderer", [](List& l, std::function<void(int, std::shared_ptr<UIObject>)> fn) {
        l.itemRenderer.Clear();
        if (fn) l.itemRenderer.Add([fn](int i, UIObject* o) { fn(i, Share<UIObject>(o)); });
      }, "(fn) -- `fn(index, obj)` for every item filled; replaces the renderers");

  Class<LineMesh>(L, "Engine.UI.LineMesh")
      .Property("lineWidth", [](LineMesh& m) { return m.lineWidth; }, [](LineMesh& m, float w) { m.lineWidth = w; })
      .Property("pointCount", [](LineMesh& m) { return static_cast<int>(m.path.size()); });

  StaticClass(L, "Engine.UI.ItemClasses")
      .Static("SetForItem", [](const std::string& url, const std::string& typeName) {
        if (!ItemClasses::Has(typeName))
          throw std::invalid_argument("ItemClasses.SetForItem: no class \"" + typeName + "\" is registered");
        ItemClasses::SetForItem(url, typeName);
      },
          "(url, typeName) -- items of that URL (\"ui://Pkg/Item\" or package id + item id) are built as the class "
          "named, e.g. \"T7Framework.ForScreen.Extend.EffectList\"; raises for a class not registered")
      .Static("Has", &ItemClasses::Has, "(typeName)");

  StaticClass(L, "Engine.UI.Package")
      .Static("AddPackage", [](const std::string& path) { return Package::AddPackage(ScriptPackagePath(path))->name(); },
          "(path) -- the package's name; raises for a missing or malformed file")
      .Static("HasPackage", [](const std::string& name) { return Package::GetByName(name) != nullptr; }, "(name)")
      .Static("RemovePackage", &Package::RemovePackage, "(nameOrId)")
      .Static("RemoveAllPackages", &Package::RemoveAllPackages)
      .Static("CreateObject", [](const std::string& pkg, const std::string& item) {
        return std::dynamic_pointer_cast<UIComponent>(Package::CreateObject(pkg, item));
      }, "(package, item) -- a `UIComponent`, or nil when unknown")
      .Static("CreateObjectFromURL", [](const std::string& url) { return Package::CreateObjectFromURL(url); },
          "(url) -- \"ui://Package/Item\"")
      .Static("GetItemURL", &Package::GetItemURL, "(package, item) -- \"ui://Package/Item\"");

  StaticClass(L, "Engine.UI.Root")
      .StaticProperty("width", [] { return Root::Instance().width(); })
      .StaticProperty("height", [] { return Root::Instance().height(); })
      .StaticProperty("contentScaleFactor", [] { return Root::Instance().contentScaleFactor(); })
      .Static("SetContentScaleFactor", [](int designWidth, int designHeight) {
        Root::Instance().SetContentScaleFactor(designWidth, designHeight);
      }, "(designWidth, designHeight)")
      .Static("Tap", [](float x, float y) { return Root::Instance().Tap(x, y); },
          "(x, y) -- screen pixels; true when a clickable took it")
      .Static("AddChild", [](std::shared_ptr<UIObject> o) { Root::Instance().AddChild(std::move(o)); }, "(obj)");

  StaticClass(L, "Engine.UI.Timers")
      .Static("Add", [](double interval, int repeat, std::function<void()> fn) {
        return Timers::inst().Add(interval, repeat, std::move(fn));
      }, "(interval, repeat, fn) -- scaled frame time; repeat 0 = until removed")
      .Static("CallLater", [](std::function<void()> fn) { return Timers::inst().CallLater(std::move(fn)); },
          "(fn) -- scaled frame time; repeat 0 = until removed")
      .Static("Exists", [](int id) { return Timers::inst().Exists(id); },
          "(id) -- scaled frame time; repeat 0 = until removed")
      .Static("Remove", [](int id) { Timers::inst().Remove(id); },
          "(id) -- scaled frame time; repeat 0 = until removed");
}

namespace {
const Engine::Lua::AutoBind g_bind("EngineUI", &BindUI);
}

}  // namespace Engine::UI
