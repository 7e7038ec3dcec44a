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

// Turns a raw pointer from the toolkit into one that shares ownership with the tree, so a script
// can keep the object after it was removed or disposed. Null stays null, and an object of another
// kind gives null as well. The object must already be owned by a shared pointer, otherwise
// shared_from_this throws.
template <class T>
std::shared_ptr<T> Share(UIObject* o) {
  if (!o) return nullptr;
  return std::dynamic_pointer_cast<T>(o->shared_from_this());
}

// The same for an object that is known to exist: the result points to the very same object and
// adds to its reference count, so no copy is made. A failed cast gives an empty pointer, which the
// as* methods describe to scripts as nil.
template <class T>
std::shared_ptr<T> AsKind(UIObject& o) {
  return std::dynamic_pointer_cast<T>(o.shared_from_this());
}

// The package file a script names, as Package::AddPackage would find it, but only in the
// data folders: an absolute path must lie in one, and a relative one is looked up in the
// packaged and application folders, never in the working directory.
std::string ScriptPackagePath(const std::string& path) {
  namespace fs = std::filesystem;
  // Names the calling script function in the errors raised below.
  constexpr std::string_view what = "Package.AddPackage";
  std::string file = path;
  // "UI/Main" becomes "UI/Main.json", while a name already ending so is left alone. The length
  // test must come first: for a shorter name the subtraction would wrap round and compare would
  // throw. The comparison is case-sensitive, so "Main.JSON" becomes "Main.JSON.json".
  if (file.size() < 5 || file.compare(file.size() - 5, 5, ".json") != 0) file += ".json";
  // Absolute paths skip the folder search and are returned as given, with only the suffix added.
  // The check's result is not used, so a refusal has to leave this function as an exception.
  if (fs::path(file).is_absolute()) {
    CheckScriptPath(what, file, ScriptAccess::Read);
    return file;
  }
  // Remembers the first permitted candidate even when no file is there, which keeps "not found"
  // apart from "refused" after the loop.
  std::optional<std::string> first;
  // The order decides which file wins: one in the packaged folder hides a file of the same
  // relative path in the application folder.
  for (const std::string& base : {Application::streamingAssetsPath(), Application::dataPath()}) {
    // Joined to an empty base the path would stay relative, and the lookup would fall into the
    // working directory.
    if (base.empty()) continue;
    std::string candidate = (fs::path(base) / file).string();
    // The joined path is checked, not the script's own text, because ".." parts can lead out of
    // the base folder. A refused candidate is passed over without raising, so the second folder
    // still gets its turn.
    if (!IsScriptPathAllowed(candidate, ScriptAccess::Read)) continue;
    // With an error code the query does not throw; a file that cannot be examined simply counts as
    // not found here.
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec)) return candidate;
    if (!first) first = candidate;
  }
  // Empty only when each folder was either unset or refused for this path. A permitted path with
  // no file behind it does not end here.
  if (!first)
    throw ScriptPathError(std::string(what) + ": the path '" + path +
                          "' is refused: it lies outside the packaged and application data folders");
  // No file was found, yet the path is permitted: it goes on to Package::AddPackage, which deals
  // with the missing file. With two permitted folders the path names the packaged one.
  return *first;
}

}  // namespace

// Registers the toolkit's classes and function tables in one Lua state. Each class that names a
// base is registered after that base, and inherits the members listed there, so Button brings only
// what TitledComponent, UIComponent and UIObject lack. Accessors are bound directly where the
// signature fits. Lambdas stand in where a member is a plain field, where a raw pointer has to
// become a shared one through Share, or where an optional script argument needs its default.
void BindUI(lua_State* L) {
  using Engine::Lua::Class;
  using Engine::Lua::StaticClass;

  // Scripts get controllers from UIComponent.GetController, since there is no factory here. The
  // handlers added here live in the controller's onChanged list, which the component empties when
  // it is disposed; ids kept from before then no longer stand for a handler.
  Class<Controller>(L, "Engine.UI.Controller")
      .Property("name", [](Controller& c) { return c.name(); }, "its name in the package")
      .Property("pageCount", &Controller::pageCount, "number of pages")
      .Property("selectedIndex", &Controller::selectedIndex, &Controller::SetSelectedIndex,
          "raises for a page that does not exist")
      .Property("selectedPage", &Controller::selectedPage, &Controller::SetSelectedPage,
          "raises for a page that does not exist")
      .Property("previousIndex", &Controller::previousIndex, "the page before the last change")
      .Method("AddChanged", [](Controller& c, std::function<void()> fn) { return c.onChanged.Add(std::move(fn)); },
          "(fn) -- adds a handler of page changes; returns its id")
      .Method("RemoveChanged", [](Controller& c, int id) { return c.onChanged.Remove(id); },
          "(id) -- removes the handler with that id; whether there was one");

  // Single-coordinate writes pass the other coordinate's current value to the common setter, so
  // setting width and height one after the other may announce two size changes where SetSize
  // announces one. Values can read back differently from what was written: alpha 1.5 reads 1,
  // width -5 reads 0, and visible stays false after being set to true while a display gear hides
  // the object. Virtual members such as text, SetText, FireClick and Dispose run the object's own
  // override even when called through this class.
  Class<UIObject>(L, "Engine.UI.UIObject")
      .Property("name", [](UIObject& o) { return o.name; }, [](UIObject& o, std::string n) { o.name = std::move(n); },
          "its name in the package (GetChild finds it by this)")
      .Property("x", &UIObject::x, [](UIObject& o, float v) { o.SetXY(v, o.y()); },
          "in its parent, root pixels (the pivot's position when the pivot is the anchor)")
      .Property("y", &UIObject::y, [](UIObject& o, float v) { o.SetXY(o.x(), v); },
          "in its parent, root pixels, growing downwards")
      .Property("width", &UIObject::width, [](UIObject& o, float v) { o.SetSize(v, o.height()); },
          "in root pixels")
      .Property("height", &UIObject::height, [](UIObject& o, float v) { o.SetSize(o.width(), v); },
          "in root pixels")
      .Property("alpha", &UIObject::alpha, &UIObject::SetAlpha,
          "opacity, 0..1")
      .Property("visible", &UIObject::visible, &UIObject::SetVisible,
          "its own switch (a display gear can hide it too)")
      .Property("touchable", [](UIObject& o) { return o.touchable; }, [](UIObject& o, bool v) { o.touchable = v; },
          "false: it and everything inside it never receive clicks")
      .Property("text", &UIObject::text, &UIObject::SetText,
          "a text field's text, a button's or label's title; \"\" for objects without one (setting it does nothing "
          "there)")
      .Property("isDisposed", &UIObject::isDisposed, "whether Dispose ran")
      .Property("onStage", &UIObject::onStage, "attached, through its parents, to the UI root")
      .Property("typeName", [](UIObject& o) { return std::string(o.typeName()); },
          "\"object\", \"component\", \"button\", \"list\", ...")
      .Property("parent", [](UIObject& o) { return Share<UIComponent>(o.parent()); }, "nil when detached")
      .Method("SetXY", &UIObject::SetXY, "(x, y) -- position in the parent, root pixels, y downwards")
      .Method("SetSize", &UIObject::SetSize, "(w, h) -- size in root pixels")
      .Method("SetScale", &UIObject::SetScale, "(sx, sy) -- scale around the pivot")
      .Method("SetPivot", [](UIObject& o, float px, float py, std::optional<bool> anchor) { o.SetPivot(px, py, anchor.value_or(false)); },
          "(px, py, asAnchor?) -- the pivot, in fractions of the size (the centre of scaling); asAnchor: x, y place it")
      .Method("FireClick", &UIObject::FireClick,
          "a click as the user's press gives it (a button changes its selection first); false for a disposed object")
      .Method("AddClick", [](UIObject& o, std::function<void()> fn) { return o.onClick.Add(std::move(fn)); },
          "(fn) -- adds a click handler; returns its id for RemoveClick")
      .Method("RemoveClick", [](UIObject& o, int id) { return o.onClick.Remove(id); },
          "(id) -- removes the handler with that id; whether there was one")
      .Method("ClearClick", [](UIObject& o) { o.onClick.Clear(); }, "removes every click handler")
      .Method("RemoveFromParent", &UIObject::RemoveFromParent, "detaches the object from its parent (not disposed)")
      .Method("Dispose", &UIObject::Dispose, "detaches the object, ends its tweens and marks it disposed")
      .Method("asComponent", &AsKind<UIComponent>, "nil when not of that kind")
      .Method("asButton", &AsKind<Button>, "nil when not of that kind")
      .Method("asLabel", &AsKind<Label>, "nil when not of that kind")
      .Method("asComboBox", &AsKind<ComboBox>, "nil when not of that kind")
      .Method("asTextField", &AsKind<TextField>, "nil when not of that kind")
      .Method("asProgressBar", &AsKind<ProgressBar>, "nil when not of that kind")
      .Method("asGraph", &AsKind<Graph>, "nil when not of that kind")
      .Method("asLoader", &AsKind<Loader>, "nil when not of that kind")
      .Method("asList", &AsKind<List>, "nil when not of that kind")
      .Method("asWindow", &AsKind<Window>, "nil when not of that kind");

  // Children are handed out as UIObject whatever their real kind, so scripts go on with asButton,
  // asList and the like. AddChild passes on the exceptions of AddChildAt: a null or disposed
  // child, the component itself or one of its ancestors is refused and the tree stays unchanged. A
  // child that already belongs to this component is moved to the top instead of being added twice.
  Class<UIComponent, UIObject>(L, "Engine.UI.UIComponent")
      .Property("numChildren", &UIComponent::numChildren, "children count")
      .Property("opaque", [](UIComponent& c) { return c.opaque; }, [](UIComponent& c, bool v) { c.opaque = v; },
          "whether its own box takes clicks (without it, only its children do)")
      .Method("GetChild", [](UIComponent& c, const std::string& n) { return Share<UIObject>(c.GetChild(n)); },
          "(name) -- nil when absent")
      .Method("GetChildAt", [](UIComponent& c, int i) { return Share<UIObject>(c.GetChildAt(i)); },
          "(i) -- nil when absent")
      .Method("GetChildByPath", [](UIComponent& c, const std::string& p) { return Share<UIObject>(c.GetChildByPath(p)); },
          "nil when absent")
      // A controller keeps its component alive while a script holds it.
      .Method("GetController", [](UIComponent& c, const std::string& n) -> std::shared_ptr<Controller> {
        Controller* ctrl = c.GetController(n);
        // Needed before the next step: a shared pointer built around a null controller would still
        // own the component, an odd mix of empty and owning.
        if (!ctrl) return nullptr;
        // The component owns its controllers through unique pointers, so they have no reference
        // count of their own. This constructor points at the controller but counts a reference to
        // the component.
        return std::shared_ptr<Controller>(c.shared_from_this(), ctrl);
      }, "(name) -- nil when absent")
      .Method("AddChild", [](UIComponent& c, std::shared_ptr<UIObject> child) { c.AddChild(std::move(child)); },
          "(obj) -- appends a child (taken from its old parent)")
      .Method("RemoveChild", [](UIComponent& c, UIObject& child, std::optional<bool> dispose) {
        // Without the flag the child is only detached and can be added elsewhere. The returned
        // owning pointer is dropped, so after this the object lives on only through references
        // held by others, such as the script's. An object that is not a child here is left
        // untouched, even when dispose is true.
        c.RemoveChild(&child, dispose.value_or(false));
      }, "(obj, dispose?) -- detaches a child; dispose: dispose it too");

  // Font size and colour are public fields, so lambdas read and write them directly. The colour
  // crosses the border as a string: reading formats the current value, writing parses the given
  // one and assigns it only if parsing returned. The displayed text itself is reached through the
  // `text` property inherited from UIObject.
  Class<TextField, UIObject>(L, "Engine.UI.TextField")
      .Property("plainText", &TextField::plainText, "the text without markup")
      .Property("fontSize", [](TextField& t) { return t.fontSize; }, [](TextField& t, int v) { t.fontSize = v; },
          "`color` as \"#RRGGBB\"")
      .Property("color", [](TextField& t) { return t.color.ToHex(); }, [](TextField& t, const std::string& hex) { t.color = Color::Parse(hex); },
          "`color` as \"#RRGGBB\"");

  // The shared base of the classes with a title and an icon; asButton, asLabel and asComboBox lead
  // to the concrete ones. GetTextField gives the title's object as a plain UIObject, so font size
  // or colour need asTextField on the result. A component without such an object gives nil through
  // Share.
  Class<TitledComponent, UIComponent>(L, "Engine.UI.TitledComponent")
      .Property("title", &TitledComponent::title, &TitledComponent::SetTitle, "base of Button, Label, ComboBox")
      .Property("icon", &TitledComponent::icon, &TitledComponent::SetIcon, "base of Button, Label, ComboBox")
      .Method("GetTextField", [](TitledComponent& t) { return Share<UIObject>(t.GetTextField()); },
          "the child \"title\"");

  // Clicks are not bound again here: FireClick and AddClick come from UIObject, and the virtual
  // call reaches the button's own click handling.
  Class<Button, TitledComponent>(L, "Engine.UI.Button")
      .Property("selected", &Button::selected, &Button::SetSelected, "the selected state of a check or radio button");

  // Adds no members, but gives the result of asLabel a class of its own in the scripts.
  Class<Label, TitledComponent>(L, "Engine.UI.Label");

  // The value can only be read here; a script changes it by choosing another selectedIndex.
  Class<ComboBox, TitledComponent>(L, "Engine.UI.ComboBox")
      .Property("selectedIndex", &ComboBox::selectedIndex, &ComboBox::SetSelectedIndex, "the chosen item (-1: none)")
      .Property("value", &ComboBox::value, "the chosen item's value")
      .Property("items", [](ComboBox& c) { return c.items(); }, "the texts shown")
      .Method("SetItems", [](ComboBox& c, std::vector<std::string> items, std::optional<std::vector<std::string>> values) {
        // Left-out values are passed as an empty list, and SetItems itself then falls back to the
        // texts. With values given, the item shown as "Low" can stand for "0", for instance.
        c.SetItems(std::move(items), values.value_or(std::vector<std::string>{}));
      }, "(items, values?) -- the texts shown and the values they stand for (default: the texts)");

  // The limits are read-only properties and change together through SetRange. While a tween runs,
  // value and displayValue differ: value is where the bar is heading, displayValue what it shows
  // at the moment. Code that needs the final figure should read value, and code that mirrors the
  // picture should read displayValue.
  Class<ProgressBar, UIComponent>(L, "Engine.UI.ProgressBar")
      .Property("value", &ProgressBar::value, &ProgressBar::SetValue, "set at once")
      .Property("min", &ProgressBar::min, "the value of an empty bar")
      .Property("max", &ProgressBar::max, "the value of a full bar")
      .Property("displayValue", &ProgressBar::displayValue,
          "the value shown now (it moves towards value while tweening)")
      .Property("isTweening", &ProgressBar::isTweening, "whether the bar is still moving to its value")
      .Method("SetRange", &ProgressBar::SetRange, "(min, max) -- frame time")
      .Method("TweenValue", &ProgressBar::TweenValue, "(v, seconds) -- frame time");

  Class<Graph, UIObject>(L, "Engine.UI.Graph")
      .Property("color", [](Graph& g) { return g.color.ToHex(); }, [](Graph& g, const std::string& hex) {
        // Parsed before the shape is touched, so a colour string that makes Parse throw leaves the
        // shape as it was.
        g.color = Color::Parse(hex);
        // Writing the colour also turns the graph into a filled box kind, whatever shape it had
        // before; reading the colour changes nothing.
        g.shape = GraphShape::Rect;
      }, "\"#RRGGBB\"");

  // GetComponent goes through Share, so it gives nil while the loader has no component, and a
  // component held by a script stays in memory even if the loader lets go of it. Code that sets a
  // new url should fetch the component again and not rely on an earlier result.
  Class<Loader, UIComponent>(L, "Engine.UI.Loader")
      .Property("url", [](Loader& l) { return l.url(); }, &Loader::SetURL,
          "the package item it loads (\"ui://package/item\")")
      .Method("GetComponent", [](Loader& l) { return Share<UIComponent>(l.component()); },
          "the component it loaded, or nil");

  // The only class in this function with a factory, so scripts can create windows directly; other
  // objects come from packages or from the tree. The factory uses make_shared because Share, the
  // as* methods and Dispose depend on shared ownership. Modal and hideAnimationDuration are plain
  // fields, so assigning them starts nothing by itself.
  Class<Window, UIComponent>(L, "Engine.UI.Window")
      .Factory([] { return std::make_shared<Window>(); }, "a window with no content")
      .Property("contentPane", [](Window& w) { return Share<UIComponent>(w.contentPane()); },
                [](Window& w, std::shared_ptr<UIComponent> c) { w.SetContentPane(std::move(c)); },
          "the component the window shows")
      .Property("isShowing", &Window::isShowing, "whether it is in the UI root")
      .Property("modal", [](Window& w) { return w.modal; }, [](Window& w, bool v) { w.modal = v; },
          "clicks outside the window reach nothing beneath it")
      .Property("hideAnimationDuration", [](Window& w) { return w.hideAnimationDuration; },
                [](Window& w, double v) { w.hideAnimationDuration = v; },
          "seconds of frame time the hide fade takes (0: none)")
      .Method("Show", &Window::Show, "adds the window to the UI root")
      .Method("Hide", &Window::Hide,
          "plays the hide animation (a fade over hideAnimationDuration), then removes the window")
      .Method("HideImmediately", &Window::HideImmediately, "removes the window at once")
      .Method("MakeFullScreen", &Window::MakeFullScreen, "sizes the window to the UI root")
      .Method("Center", &Window::Center, "centres the window in the UI root");

  // Not a UIObject: it has no name, parent or click handlers, and scripts reach it through the
  // scrollPane property of a list. Writing posX or posY calls the setter with the position alone,
  // while the methods of the same purpose also take the animation flag, which counts as false when
  // left out. A script can play a whole drag by calling BeginDrag, then Drag for each movement,
  // then EndDrag. The scroll handlers take no arguments, so they read the position from the pane.
  Class<ScrollPane>(L, "Engine.UI.ScrollPane")
      .Property("posX", &ScrollPane::posX, [](ScrollPane& p, float v) { p.SetPosX(v); },
          "the scroll position, pixels from the left")
      .Property("posY", &ScrollPane::posY, [](ScrollPane& p, float v) { p.SetPosY(v); },
          "the scroll position, pixels from the top")
      .Property("viewWidth", &ScrollPane::viewWidth, "the visible area's size")
      .Property("viewHeight", &ScrollPane::viewHeight, "the visible area's size")
      .Property("contentWidth", &ScrollPane::contentWidth, "the content's size")
      .Property("contentHeight", &ScrollPane::contentHeight, "the content's size")
      .Property("isDragging", &ScrollPane::isDragging, "whether a drag is in progress")
      .Property("isAnimating", &ScrollPane::isAnimating, "whether the content is settling after a release or a scroll")
      .Property("header", [](ScrollPane& p) { return Share<UIComponent>(p.header()); },
          "the pull-to-refresh header, nil without one")
      .Method("SetPosX", [](ScrollPane& p, float v, std::optional<bool> ani) { p.SetPosX(v, ani.value_or(false)); },
          "(x, ani?) -- clamped to the content")
      .Method("SetPosY", [](ScrollPane& p, float v, std::optional<bool> ani) { p.SetPosY(v, ani.value_or(false)); },
          "(y, ani?) -- clamped to the content")
      .Method("BeginDrag", &ScrollPane::BeginDrag, "starts a drag of the content, as a pointer press would")
      .Method("Drag", &ScrollPane::Drag, "(dx, dy) -- the pointer moved by (dx, dy) UI pixels")
      .Method("EndDrag", &ScrollPane::EndDrag, "ends the drag: the content settles (bounces back, snaps)")
      .Method("AddScroll", [](ScrollPane& p, std::function<void()> fn) { return p.onScroll.Add(std::move(fn)); },
          "(fn) -- on every position change; returns an id")
      .Method("AddScrollEnd", [](ScrollPane& p, std::function<void()> fn) { return p.onScrollEnd.Add(std::move(fn)); },
          "(fn) -- when a drag or scroll animation ends")
      .Method("AddPullDownRelease",
              [](ScrollPane& p, std::function<void()> fn) { return p.onPullDownRelease.Add(std::move(fn)); },
          "(fn) -- released while pulled past the top with a header");

  // Ordinary and virtual lists share this class. In a virtual list child and item positions
  // differ, so a script must convert between them: after scrolling, child 0 may well show item 20.
  // The gaps and the default item are plain fields, and assigning them does not lay anything out;
  // EnsureBoundsCorrect does that on request. AddItemFromPool without a URL passes an empty one,
  // which stands for the default item.
  Class<List, UIComponent>(L, "Engine.UI.List")
      .Property("numItems", &List::numItems, &List::SetNumItems, "a virtual list builds only the visible items")
      .Property("isVirtual", &List::isVirtual, "whether SetVirtual ran")
      .Property("defaultItem", [](List& l) { return l.defaultItem; }, [](List& l, std::string v) { l.defaultItem = std::move(v); },
          "the URL of the item built when none is named")
      .Property("lineGap", [](List& l) { return l.lineGap; }, [](List& l, float v) { l.lineGap = v; },
          "pixels between lines")
      .Property("columnGap", [](List& l) { return l.columnGap; }, [](List& l, float v) { l.columnGap = v; },
          "pixels between columns")
      // The pane lives as long as its list; a script holding it keeps the list.
      .Property("scrollPane", [](List& l) {
        // The static cast needs no runtime check, since `l` is already a List. As with
        // controllers, the result points at the pane but counts a reference to the list that
        // contains it.
        return std::shared_ptr<ScrollPane>(std::static_pointer_cast<List>(l.shared_from_this()), &l.scrollPane());
      }, "an `Engine.UI.ScrollPane`")
      .Method("SetVirtual", &List::SetVirtual,
          "from now on only the visible items are built (the children go back to the pool)")
      .Method("AddItemFromPool", [](List& l, std::optional<std::string> url) { return Share<UIObject>(l.AddItemFromPool(url.value_or(""))); },
          "(url?) -- the default item without a URL")
      .Method("RemoveChildToPool", [](List& l, UIObject& o) { l.RemoveChildToPool(&o); },
          "(obj) -- removes the child and keeps it in the pool for reuse")
      .Method("RemoveChildrenToPool", &List::RemoveChildrenToPool, "the same for every child")
      .Method("ItemIndexToChildIndex", &List::ItemIndexToChildIndex,
          "(index) -- -1 when the item is not built (virtual lists)")
      .Method("ChildIndexToItemIndex", &List::ChildIndexToItemIndex,
          "(childIndex) -- the item shown by that child (virtual lists build only the visible items)")
      .Method("ScrollToView", [](List& l, int index, std::optional<bool> ani, std::optional<bool> setFirst) {
        // Flags left out count as false, so a call with the index alone jumps there without
        // animation and without forcing the item to the top.
        l.ScrollToView(index, ani.value_or(false), setFirst.value_or(false));
      }, "(index, ani?, setFirst?) -- scrolls the item into view; ani: animated; setFirst: to the top (left)")
      .Method("EnsureBoundsCorrect", &List::EnsureBoundsCorrect,
          "lays the items out again (a virtual list rebuilds its visible items)")
      .Method("SetItemRenderer", [](List& l, std::function<void(int, std::shared_ptr<UIObject>)> fn) {
        // Clearing first makes this a replacement: after two calls only the second function fills
        // items. An empty function leaves the list without a renderer.
        l.itemRenderer.Clear();
        // The list passes a raw pointer, and Share turns it into an owning one, so a script may
        // keep the item beyond the call. In a list that reuses its items, the same object can
        // later arrive with another index. The test matters because calling an empty std::function
        // throws.
        if (fn) l.itemRenderer.Add([fn](int i, UIObject* o) { fn(i, Share<UIObject>(o)); });
      }, "(fn) -- `fn(index, obj)` for every item filled; replaces the renderers");

  // Scripts can change the width of the line, but the path is visible to them only as a number of
  // points, converted from the vector's unsigned size to int.
  Class<LineMesh>(L, "Engine.UI.LineMesh")
      .Property("lineWidth", [](LineMesh& m) { return m.lineWidth; }, [](LineMesh& m, float w) { m.lineWidth = w; },
          "width of the line (2)")
      .Property("pointCount", [](LineMesh& m) { return static_cast<int>(m.path.size()); }, "points on the path");

  StaticClass(L, "Engine.UI.ItemClasses")
      .Static("SetForItem", [](const std::string& url, const std::string& typeName) {
        // Checked here so that a misspelt class name raises in the script line that gave it,
        // before anything is recorded for the URL.
        if (!ItemClasses::Has(typeName))
          throw std::invalid_argument("ItemClasses.SetForItem: no class \"" + typeName + "\" is registered");
        ItemClasses::SetForItem(url, typeName);
      },
          "(url, typeName) -- items of that URL (\"ui://Pkg/Item\" or package id + item id) are built as the class "
          "named, e.g. \"T7Framework.ForScreen.Extend.EffectList\"; raises for a class not registered")
      .Static("Has", &ItemClasses::Has,
          "(typeName) -- whether an application class of that name is registered for package items");

  // Packages are addressed by name; the package object itself is never handed to scripts.
  // AddPackage first resolves the path with ScriptPackagePath, so the folder rules apply before
  // the file is opened, and then returns the loaded package's name for use in the other calls.
  // HasPackage reduces the lookup's pointer to a plain yes or no.
  StaticClass(L, "Engine.UI.Package")
      .Static("AddPackage", [](const std::string& path) { return Package::AddPackage(ScriptPackagePath(path))->name(); },
          "(path) -- the package's name; raises for a missing or malformed file")
      .Static("HasPackage", [](const std::string& name) { return Package::GetByName(name) != nullptr; },
          "(name) -- whether a package of that name is loaded")
      .Static("RemovePackage", &Package::RemovePackage, "(nameOrId) -- unloads the package; whether it was loaded")
      .Static("RemoveAllPackages", &Package::RemoveAllPackages, "unloads every package")
      .Static("CreateObject", [](const std::string& pkg, const std::string& item) {
        // Stays null for an unknown item, and also becomes null when the item builds something
        // other than a component. CreateObjectFromURL makes no such cast and returns what was
        // built.
        return std::dynamic_pointer_cast<UIComponent>(Package::CreateObject(pkg, item));
      }, "(package, item) -- a `UIComponent`, or nil when unknown")
      .Static("CreateObjectFromURL", [](const std::string& url) { return Package::CreateObjectFromURL(url); },
          "(url) -- \"ui://Package/Item\"")
      .Static("GetItemURL", &Package::GetItemURL, "(package, item) -- \"ui://Package/Item\"");

  // Each call asks for the root anew, so nothing here holds on to it. Two units meet in this
  // table: width and height are root pixels, while Tap takes screen pixels. With a content scale
  // factor of 2, the root point (100, 50) is tapped as (200, 100). AddChild follows the same rules
  // as for other components and takes the object from its old parent.
  StaticClass(L, "Engine.UI.Root")
      .StaticProperty("width", [] { return Root::Instance().width(); }, "the root's width in root pixels")
      .StaticProperty("height", [] { return Root::Instance().height(); }, "the root's height in root pixels")
      .StaticProperty("contentScaleFactor", [] { return Root::Instance().contentScaleFactor(); },
          "screen pixels per root pixel")
      .Static("SetContentScaleFactor", [](int designWidth, int designHeight) {
        // Changes the factor between root and screen pixels, so screen positions worked out
        // earlier by a script should be computed again afterwards.
        Root::Instance().SetContentScaleFactor(designWidth, designHeight);
      }, "(designWidth, designHeight) -- scales the UI so that the design size fits the screen")
      .Static("Tap", [](float x, float y) { return Root::Instance().Tap(x, y); },
          "(x, y) -- screen pixels; true when a clickable took it")
      .Static("AddChild", [](std::shared_ptr<UIObject> o) { Root::Instance().AddChild(std::move(o)); },
          "(obj) -- adds an object to the UI root");

  // Scripts and C++ code share one list of timers and one run of ids, so an id stands for a single
  // timer across both. Removing an id that is gone does nothing, and a timer may remove itself
  // from inside its own function. A CallLater made within a timer's function runs on the next
  // frame, because the current walk goes over a copy of the list.
  StaticClass(L, "Engine.UI.Timers")
      .Static("Add", [](double interval, int repeat, std::function<void()> fn) {
        // The first call comes after the interval has passed, not at once. Add(0.5, 3, fn) calls
        // fn three times, and during the third call Exists already gives false for the id.
        return Timers::inst().Add(interval, repeat, std::move(fn));
      },
          "(interval, repeat, fn) -- calls fn every interval seconds of scaled frame time, repeat times (0: until "
          "removed; interval 0: every frame); returns an id")
      .Static("CallLater", [](std::function<void()> fn) { return Timers::inst().CallLater(std::move(fn)); },
          "(fn) -- calls fn once, at the next frame's update point; returns an id")
      .Static("Exists", [](int id) { return Timers::inst().Exists(id); },
          "(id) -- whether the timer is still there")
      .Static("Remove", [](int id) { Timers::inst().Remove(id); },
          "(id) -- stops the timer");
}

namespace {
// Constructed as a static object and given only the address of BindUI; no class is registered at
// this point, since BindUI needs a Lua state to work on.
const Engine::Lua::AutoBind g_bind("EngineUI", &BindUI);
}

}  // namespace Engine::UI
