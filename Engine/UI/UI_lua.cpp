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
      .Property("selectedIndex", &Controller::selectedIndex, &Controller::SetSelectedIndex)
      .Property("selectedPage", &Controller::selectedPage, &Controller::SetSelectedPage)
      .Property("previousIndex", &Controller::previousIndex)
      .Method("AddChanged", [](Controller& c, std::function<void()> fn) { return c.onChanged.Add(std::move(fn)); })
      .Method("RemoveChanged", [](Controller& c, int id) { return c.onChanged.Remove(id); });

  Class<UIObject>(L, "Engine.UI.UIObject")
      .Property("name", [](UIObject& o) { return o.name; }, [](UIObject& o, std::string n) { o.name = std::move(n); })
      .Property("x", &UIObject::x, [](UIObject& o, float v) { o.SetXY(v, o.y()); })
      .Property("y", &UIObject::y, [](UIObject& o, float v) { o.SetXY(o.x(), v); })
      .Property("width", &UIObject::width, [](UIObject& o, float v) { o.SetSize(v, o.height()); })
      .Property("height", &UIObject::height, [](UIObject& o, float v) { o.SetSize(o.width(), v); })
      .Property("alpha", &UIObject::alpha, &UIObject::SetAlpha)
      .Property("visible", &UIObject::visible, &UIObject::SetVisible)
      .Property("touchable", [](UIObject& o) { return o.touchable; }, [](UIObject& o, bool v) { o.touchable = v; })
      .Property("text", &UIObject::text, &UIObject::SetText)
      .Property("isDisposed", &UIObject::isDisposed)
      .Property("onStage", &UIObject::onStage)
      .Property("typeName", [](UIObject& o) { return std::string(o.typeName()); })
      .Property("parent", [](UIObject& o) { return Share<UIComponent>(o.parent()); })
      .Method("SetXY", &UIObject::SetXY)
      .Method("SetSize", &UIObject::SetSize)
      .Method("SetScale", &UIObject::SetScale)
      .Method("SetPivot", [](UIObject& o, float px, float py, std::optional<bool> anchor) { o.SetPivot(px, py, anchor.value_or(false)); })
      .Method("FireClick", &UIObject::FireClick)
      .Method("AddClick", [](UIObject& o, std::function<void()> fn) { return o.onClick.Add(std::move(fn)); })
      .Method("RemoveClick", [](UIObject& o, int id) { return o.onClick.Remove(id); })
      .Method("ClearClick", [](UIObject& o) { o.onClick.Clear(); })
      .Method("RemoveFromParent", &UIObject::RemoveFromParent)
      .Method("Dispose", &UIObject::Dispose)
      .Method("asComponent", &AsKind<UIComponent>)
      .Method("asButton", &AsKind<Button>)
      .Method("asLabel", &AsKind<Label>)
      .Method("asComboBox", &AsKind<ComboBox>)
      .Method("asTextField", &AsKind<TextField>)
      .Method("asProgressBar", &AsKind<ProgressBar>)
      .Method("asGraph", &AsKind<Graph>)
      .Method("asLoader", &AsKind<Loader>)
      .Method("asList", &AsKind<List>)
      .Method("asWindow", &AsKind<Window>);

  Class<UIComponent, UIObject>(L, "Engine.UI.UIComponent")
      .Property("numChildren", &UIComponent::numChildren)
      .Property("opaque", [](UIComponent& c) { return c.opaque; }, [](UIComponent& c, bool v) { c.opaque = v; })
      .Method("GetChild", [](UIComponent& c, const std::string& n) { return Share<UIObject>(c.GetChild(n)); })
      .Method("GetChildAt", [](UIComponent& c, int i) { return Share<UIObject>(c.GetChildAt(i)); })
      .Method("GetChildByPath", [](UIComponent& c, const std::string& p) { return Share<UIObject>(c.GetChildByPath(p)); })
      // A controller keeps its component alive while a script holds it.
      .Method("GetController", [](UIComponent& c, const std::string& n) -> std::shared_ptr<Controller> {
        Controller* ctrl = c.GetController(n);
        if (!ctrl) return nullptr;
        return std::shared_ptr<Controller>(c.shared_from_this(), ctrl);
      })
      .Method("AddChild", [](UIComponent& c, std::shared_ptr<UIObject> child) { c.AddChild(std::move(child)); })
      .Method("RemoveChild", [](UIComponent& c, UIObject& child, std::optional<bool> dispose) {
        c.RemoveChild(&child, dispose.value_or(false));
      });

  Class<TextField, UIObject>(L, "Engine.UI.TextField")
      .Property("plainText", &TextField::plainText)
      .Property("fontSize", [](TextField& t) { return t.fontSize; }, [](TextField& t, int v) { t.fontSize = v; })
      .Property("color", [](TextField& t) { return t.color.ToHex(); }, [](TextField& t, const std::string& hex) { t.color = Color::Parse(hex); });

  Class<TitledComponent, UIComponent>(L, "Engine.UI.TitledComponent")
      .Property("title", &TitledComponent::title, &TitledComponent::SetTitle)
      .Property("icon", &TitledComponent::icon, &TitledComponent::SetIcon)
      .Method("GetTextField", [](TitledComponent& t) { return Share<UIObject>(t.GetTextField()); });

  Class<Button, TitledComponent>(L, "Engine.UI.Button")
      .Property("selected", &Button::selected, &Button::SetSelected);

  Class<Label, TitledComponent>(L, "Engine.UI.Label");

  Class<ComboBox, TitledComponent>(L, "Engine.UI.ComboBox")
      .Property("selectedIndex", &ComboBox::selectedIndex, &ComboBox::SetSelectedIndex)
      .Property("value", &ComboBox::value)
      .Property("items", [](ComboBox& c) { return c.items(); })
      .Method("SetItems", [](ComboBox& c, std::vector<std::string> items, std::optional<std::vector<std::string>> values) {
        c.SetItems(std::move(items), values.value_or(std::vector<std::string>{}));
      });

  Class<ProgressBar, UIComponent>(L, "Engine.UI.ProgressBar")
      .Property("value", &ProgressBar::value, &ProgressBar::SetValue)
      .Property("min", &ProgressBar::min)
      .Property("max", &ProgressBar::max)
      .Property("displayValue", &ProgressBar::displayValue)
      .Property("isTweening", &ProgressBar::isTweening)
      .Method("SetRange", &ProgressBar::SetRange)
      .Method("TweenValue", &ProgressBar::TweenValue);

  Class<Graph, UIObject>(L, "Engine.UI.Graph")
      .Property("color", [](Graph& g) { return g.color.ToHex(); }, [](Graph& g, const std::string& hex) {
        g.color = Color::Parse(hex);
        g.shape = GraphShape::Rect;
      });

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
      .Method("SetPosX", [](ScrollPane& p, float v, std::optional<bool> ani) { p.SetPosX(v, ani.value_or(false)); })
      .Method("SetPosY", [](ScrollPane& p, float v, std::optional<bool> ani) { p.SetPosY(v, ani.value_or(false)); })
      .Method("BeginDrag", &ScrollPane::BeginDrag)
      .Method("Drag", &ScrollPane::Drag)
      .Method("EndDrag", &ScrollPane::EndDrag)
      .Method("AddScroll", [](ScrollPane& p, std::function<void()> fn) { return p.onScroll.Add(std::move(fn)); })
      .Method("AddScrollEnd", [](ScrollPane& p, std::function<void()> fn) { return p.onScrollEnd.Add(std::move(fn)); })
      .Method("AddPullDownRelease",
              [](ScrollPane& p, std::function<void()> fn) { return p.onPullDownRelease.Add(std::move(fn)); });

  Class<List, UIComponent>(L, "Engine.UI.List")
      .Property("numItems", &List::numItems, &List::SetNumItems)
      .Property("isVirtual", &List::isVirtual)
      .Property("defaultItem", [](List& l) { return l.defaultItem; }, [](List& l, std::string v) { l.defaultItem = std::move(v); })
      .Property("lineGap", [](List& l) { return l.lineGap; }, [](List& l, float v) { l.lineGap = v; })
      .Property("columnGap", [](List& l) { return l.columnGap; }, [](List& l, float v) { l.columnGap = v; })
      // The pane lives as long as its list; a script holding it keeps the list.
      .Property("scrollPane", [](List& l) {
        return std::shared_ptr<ScrollPane>(std::static_pointer_cast<List>(l.shared_from_this()), &l.scrollPane());
      })
      .Method("SetVirtual", &List::SetVirtual)
      .Method("AddItemFromPool", [](List& l, std::optional<std::string> url) { return Share<UIObject>(l.AddItemFromPool(url.value_or(""))); })
      .Method("RemoveChildToPool", [](List& l, UIObject& o) { l.RemoveChildToPool(&o); })
      .Method("RemoveChildrenToPool", &List::RemoveChildrenToPool)
      .Method("ItemIndexToChildIndex", &List::ItemIndexToChildIndex)
      .Method("ChildIndexToItemIndex", &List::ChildIndexToItemIndex)
      .Method("ScrollToView", [](List& l, int index, std::optional<bool> ani, std::optional<bool> setFirst) {
        l.ScrollToView(index, ani.value_or(false), setFirst.value_or(false));
      })
      .Method("EnsureBoundsCorrect", &List::EnsureBoundsCorrect)
      .Method("SetItemRenderer", [](List& l, std::function<void(int, std::shared_ptr<UIObject>)> fn) {
        l.itemRenderer.Clear();
        if (fn) l.itemRenderer.Add([fn](int i, UIObject* o) { fn(i, Share<UIObject>(o)); });
      });

  Class<LineMesh>(L, "Engine.UI.LineMesh")
      .Property("lineWidth", [](LineMesh& m) { return m.lineWidth; }, [](LineMesh& m, float w) { m.lineWidth = w; })
      .Property("pointCount", [](LineMesh& m) { return static_cast<int>(m.path.size()); });

  StaticClass(L, "Engine.UI.ItemClasses")
      .Static("SetForItem", [](const std::string& url, const std::string& typeName) {
        if (!ItemClasses::Has(typeName))
          throw std::invalid_argument("ItemClasses.SetForItem: no class \"" + typeName + "\" is registered");
        ItemClasses::SetForItem(url, typeName);
      })
      .Static("Has", &ItemClasses::Has);

  StaticClass(L, "Engine.UI.Package")
      .Static("AddPackage", [](const std::string& path) { return Package::AddPackage(ScriptPackagePath(path))->name(); })
      .Static("HasPackage", [](const std::string& name) { return Package::GetByName(name) != nullptr; })
      .Static("RemovePackage", &Package::RemovePackage)
      .Static("RemoveAllPackages", &Package::RemoveAllPackages)
      .Static("CreateObject", [](const std::string& pkg, const std::string& item) {
        return std::dynamic_pointer_cast<UIComponent>(Package::CreateObject(pkg, item));
      })
      .Static("CreateObjectFromURL", [](const std::string& url) { return Package::CreateObjectFromURL(url); })
      .Static("GetItemURL", &Package::GetItemURL);

  StaticClass(L, "Engine.UI.Root")
      .StaticProperty("width", [] { return Root::Instance().width(); })
      .StaticProperty("height", [] { return Root::Instance().height(); })
      .StaticProperty("contentScaleFactor", [] { return Root::Instance().contentScaleFactor(); })
      .Static("SetContentScaleFactor", [](int designWidth, int designHeight) {
        Root::Instance().SetContentScaleFactor(designWidth, designHeight);
      })
      .Static("Tap", [](float x, float y) { return Root::Instance().Tap(x, y); })
      .Static("AddChild", [](std::shared_ptr<UIObject> o) { Root::Instance().AddChild(std::move(o)); });

  StaticClass(L, "Engine.UI.Timers")
      .Static("Add", [](double interval, int repeat, std::function<void()> fn) {
        return Timers::inst().Add(interval, repeat, std::move(fn));
      })
      .Static("CallLater", [](std::function<void()> fn) { return Timers::inst().CallLater(std::move(fn)); })
      .Static("Exists", [](int id) { return Timers::inst().Exists(id); })
      .Static("Remove", [](int id) { Timers::inst().Remove(id); });
}

namespace {
const Engine::Lua::AutoBind g_bind("EngineUI", &BindUI);
}

}  // namespace Engine::UI
