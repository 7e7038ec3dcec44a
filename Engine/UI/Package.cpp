/*
 * Turns JSON package descriptions into live UI objects in two phases. Adding a package parses and
 * checks its text into plain descriptor structs, with controller pages already resolved to
 * indexes, and puts the result in a process-wide registry; no object is built at that point.
 * Creating an object walks the descriptors, makes the objects, applies the members that were
 * given, adds children and binds gears. References into other packages are looked up only during a
 * build, so packages can be added in any order. Creator overrides and hooks are global too and are
 * consulted while building.
 */
#include "Engine/UI/Package.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Engine/Core/Application.h"
#include "Engine/UI/List.h"
#include "Engine/UI/Widgets.h"

namespace Engine::UI {

using nlohmann::json;

namespace detail {

// Declared ahead because the two structs refer to each other: an object can own inline content by
// pointer, while a component holds its objects by value.
struct ComponentDesc;

// A gear as parsed: the controller that drives it and a value per page index. Page names are
// resolved while reading, so the builder only meets indexes.
template <class T>
struct GearDesc {
  std::string controller;
  std::map<int, T> pages;
};

// One object as parsed, with the members of the different kinds side by side. An empty optional
// means the description said nothing, and Apply then leaves that property as it is. This is how an
// item's defaults survive when the object that places the item sets only some members.
struct ObjectDesc {
  std::string type;  // graph, image, text, richtext, loader, component, button, label, comboBox, progressBar
  std::string name;
  std::optional<Vector2> xy, size, pivot, scale;
  std::optional<bool> pivotAsAnchor, visible, touchable, opaque;
  std::optional<float> alpha;
  // Free-form JSON, copied as it stands. Null counts as not given, so an explicit null does not
  // clear data that an item has set.
  json data;

  std::optional<GearDesc<bool>> gearDisplay;
  std::optional<GearDesc<Vector2>> gearXY, gearSize;
  std::optional<GearDesc<std::string>> gearText;

  // The color is shared by graph, image, text and loader; Apply hands it to whichever of these
  // classes the object has.
  std::optional<Color> color, lineColor;
  std::optional<std::string> shape;
  std::optional<float> lineSize;
  std::optional<std::string> text, align, valign;
  std::optional<int> fontSize;
  std::optional<bool> ubb, bold;
  std::optional<std::string> url, imageSrc;

  std::string src;                         // component kinds: the item shown
  std::shared_ptr<ComponentDesc> content;  // component kinds without src: inline content

  std::optional<std::string> title, icon, mode;
  std::optional<bool> selected;
  std::optional<std::vector<std::string>> items, values;
  std::optional<int> selectedIndex;
  std::optional<double> min, max, value;
  std::optional<std::string> titleType;

  std::optional<bool> clipping;
  // list
  std::optional<std::string> defaultItem, layout, renderOrder, header;
  std::optional<float> lineGap, columnGap;
  std::optional<Margin> margin;
  std::optional<bool> isVirtual, snapToItem, bounceBack, autoResizeItem;
};

// Once Reader has produced it, pages is not empty and selected is a valid index into it, so the
// default 0 needs no further check.
struct ControllerDesc {
  std::string name;
  std::vector<std::string> pages;
  int selected = 0;
};

// A package item, or the inline content of one object. For inline content props stays empty,
// because the same members are read into the ObjectDesc that owns it.
struct ComponentDesc {
  std::string name, id;
  std::string extension = "component";
  ObjectDesc props;  // the item's own properties (its size, its extension's defaults)
  std::vector<ControllerDesc> controllers;
  std::vector<ObjectDesc> children;
};

}  // namespace detail

using detail::ComponentDesc;
using detail::ControllerDesc;
using detail::ObjectDesc;

namespace {

// Kinds that may use an item through src or hold children of their own. A list is not among them
// although its class is a UIComponent, so a description cannot give it children, opaque or
// clipping.
const std::set<std::string> kComponentKinds = {"component", "button", "label", "comboBox", "progressBar"};
const std::set<std::string> kKinds = {"graph",     "image",  "text",  "richtext", "loader",     "component",
                                      "button",    "label",  "comboBox", "progressBar", "list"};

// Gives the members a kind may have, for children and package items alike. Members that depend on
// the place are added by the callers: type, name, xy, gears and src in Child, id and extension in
// Parse. A key that is not allowed makes the whole package fail to load, so a new property has to
// be added here as well as in Props.
std::set<std::string> KeysFor(const std::string& kind) {
  std::set<std::string> k = {"pivot", "pivotAsAnchor", "scale", "alpha", "visible", "touchable", "data", "size"};
  auto add = [&](std::initializer_list<const char*> more) { k.insert(more.begin(), more.end()); };
  if (kind == "graph") add({"shape", "color", "lineColor", "lineSize"});
  if (kind == "image") add({"src", "color"});
  if (kind == "text" || kind == "richtext") add({"text", "fontSize", "color", "align", "valign", "ubb", "bold"});
  if (kind == "loader") add({"url", "color"});
  if (kComponentKinds.count(kind)) add({"opaque", "clipping"});
  if (kind == "list")
    add({"defaultItem", "layout", "lineGap", "columnGap", "margin", "virtual", "snapToItem", "bounceBack",
         "autoResizeItem", "renderOrder", "header"});
  if (kind == "button") add({"title", "icon", "mode", "selected"});
  if (kind == "label") add({"title", "icon"});
  if (kind == "comboBox") add({"items", "values", "selectedIndex"});
  if (kind == "progressBar") add({"min", "max", "value", "titleType"});
  return k;
}

// Reads one package description, naming the member at fault in every error.
class Reader {
 public:
  explicit Reader(std::string origin) : origin_(std::move(origin)) {}

  // The noreturn attribute lets functions such as OneOf and ControllerNamed end in this call
  // without returning a value. The first argument is a path into the document that callers extend
  // as they descend, for example components.Main.children[0].
  [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
    throw PackageError(fmt::format("UI package {}: {}: {}", origin_, where, what));
  }

  // The reference points into the parsed document and is good only as long as that document lives.
  const json& Member(const json& obj, const char* key, const std::string& where) const {
    auto it = obj.find(key);
    if (it == obj.end()) Fail(where, fmt::format("member \"{}\" is missing", key));
    return *it;
  }

  std::string Text(const json& v, const std::string& where) const {
    if (!v.is_string()) Fail(where, "expected a text");
    return v.get<std::string>();
  }
  bool Bool(const json& v, const std::string& where) const {
    if (!v.is_boolean()) Fail(where, "expected true or false");
    return v.get<bool>();
  }
  double Number(const json& v, const std::string& where) const {
    if (!v.is_number()) Fail(where, "expected a number");
    double d = v.get<double>();
    // The range is tested in negated form so that a NaN, for which both comparisons are false, is
    // refused too. The limit also keeps the later casts to float finite.
    if (!(d >= -1e9 && d <= 1e9)) Fail(where, "number out of range");
    return d;
  }
  int Int(const json& v, const std::string& where) const {
    // The JSON library stores a number with a fraction as floating point, so 2.0 is refused here
    // although its value is whole.
    if (!v.is_number_integer()) Fail(where, "expected a whole number");
    auto n = v.get<long long>();
    if (n < -1000000000LL || n > 1000000000LL) Fail(where, "number out of range");
    return static_cast<int>(n);
  }
  Vector2 Pair(const json& v, const std::string& where) const {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
      Fail(where, "expected [number, number]");
    return {static_cast<float>(Number(v[0], where)), static_cast<float>(Number(v[1], where))};
  }
  Color ColorOf(const json& v, const std::string& where) const {
    auto c = Color::TryParse(Text(v, where));
    if (!c) Fail(where, fmt::format("\"{}\" is not a colour (#RGB, #RGBA, #RRGGBB or #RRGGBBAA)", v.get<std::string>()));
    return *c;
  }
  // Because only listed texts get through, Apply can treat its last case as a plain else: a layout
  // that is not "row" must be "column".
  std::string OneOf(const json& v, const std::string& where, std::initializer_list<const char*> allowed) const {
    std::string s = Text(v, where);
    for (auto* a : allowed)
      if (s == a) return s;
    std::string list;
    for (auto* a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
    Fail(where, fmt::format("\"{}\" is not one of {}", s, list));
  }
  std::vector<std::string> TextList(const json& v, const std::string& where) const {
    if (!v.is_array()) Fail(where, "expected a list of texts");
    std::vector<std::string> out;
    for (std::size_t i = 0; i < v.size(); ++i) out.push_back(Text(v[i], fmt::format("{}[{}]", where, i)));
    return out;
  }

  // A misspelt member fails the load instead of being ignored. Callers run this before Props,
  // which can then look for members such as fontSize without asking whether the kind may have
  // them.
  void CheckKeys(const json& obj, const std::set<std::string>& allowed, const std::string& where,
                 const std::string& kind) const {
    for (auto it = obj.begin(); it != obj.end(); ++it)
      if (!allowed.count(it.key())) Fail(where, fmt::format("unknown member \"{}\" for a {}", it.key(), kind));
  }

  std::vector<ControllerDesc> Controllers(const json& v, const std::string& where) const {
    if (!v.is_array()) Fail(where, "expected a list of controllers");
    std::vector<ControllerDesc> out;
    std::set<std::string> seen;
    for (std::size_t i = 0; i < v.size(); ++i) {
      std::string at = fmt::format("{}[{}]", where, i);
      if (!v[i].is_object()) Fail(at, "expected an object");
      CheckKeys(v[i], {"name", "pages", "selected"}, at, "controller");
      ControllerDesc c;
      c.name = Text(Member(v[i], "name", at), at + ".name");
      // The insert reports false for a name already seen. Gears take the first controller with a
      // matching name, so a second one could not be reached by them.
      if (!seen.insert(c.name).second) Fail(at, fmt::format("a second controller named \"{}\"", c.name));
      c.pages = TextList(Member(v[i], "pages", at), at + ".pages");
      if (c.pages.empty()) Fail(at + ".pages", "a controller needs at least one page");
      // Read after the pages because the value is checked against them. Without the member page 0
      // stays selected, which exists since an empty list was refused above.
      if (auto s = v[i].find("selected"); s != v[i].end()) c.selected = PageOf(c, *s, at + ".selected");
      out.push_back(std::move(c));
    }
    return out;
  }

  // A page given by its index or its name.
  int PageOf(const ControllerDesc& c, const json& v, const std::string& where) const {
    int page = -1;
    if (v.is_number_integer()) {
      page = Int(v, where);
    } else if (v.is_string()) {
      std::string s = v.get<std::string>();
      // A name wins over a number. With pages "1" and "up", the text "1" gives page 0; with pages
      // "up" and "down" it matches no name, consists of digits and gives page 1. At most eight
      // digits reach stoi, so the largest value, 99999999, fits an int.
      auto it = std::find(c.pages.begin(), c.pages.end(), s);
      if (it != c.pages.end()) page = static_cast<int>(it - c.pages.begin());
      else if (!s.empty() && s.size() < 9 && std::all_of(s.begin(), s.end(), [](unsigned char ch) { return ch >= '0' && ch <= '9'; }))
        page = std::stoi(s);
      else Fail(where, fmt::format("controller \"{}\" has no page \"{}\"", c.name, s));
    } else {
      Fail(where, "expected a page index or name");
    }
    // A page found by name cannot fail here; the test is for indexes, whether given as a number or
    // as digits. With two pages, 2 and -1 are both refused.
    if (page < 0 || page >= static_cast<int>(c.pages.size()))
      Fail(where, fmt::format("controller \"{}\" has no page {} ({} pages)", c.name, page, c.pages.size()));
    return page;
  }

  // The scope holds the controllers of the component that contains the object, not those of the
  // object itself. A wrong name is thus reported at load, before the builder asks the owner for
  // that controller.
  const ControllerDesc& ControllerNamed(const json& gear, const std::vector<ControllerDesc>& scope,
                                        const std::string& where) const {
    std::string name = Text(Member(gear, "controller", where), where + ".controller");
    for (auto& c : scope)
      if (c.name == name) return c;
    Fail(where + ".controller", fmt::format("the component has no controller \"{}\"", name));
  }

  // Reads a gear that maps pages to values; the read argument turns each JSON value into T and
  // reports errors under the path it is given.
  template <class T, class ReadValue>
  detail::GearDesc<T> ValueGear(const json& g, const std::vector<ControllerDesc>& scope, const std::string& where,
                                ReadValue read) const {
    if (!g.is_object()) Fail(where, "expected an object");
    CheckKeys(g, {"controller", "pages"}, where, "gear");
    const auto& c = ControllerNamed(g, scope, where);
    const json& pages = Member(g, "pages", where);
    if (!pages.is_object()) Fail(where + ".pages", "expected an object of page -> value");
    detail::GearDesc<T> out{c.name, {}};
    for (auto it = pages.begin(); it != pages.end(); ++it) {
      std::string at = where + ".pages." + it.key();
      // JSON keys are texts, so an index arrives as "1" and takes the digits branch of PageOf,
      // which is why the key is wrapped as a JSON value. Two keys can mean one page: if page 1 is
      // named "down", both "1" and "down" write entry 1, and "down", later in the library's sorted
      // key order, stays.
      out.pages[PageOf(c, json(it.key()), at)] = read(it.value(), at);
    }
    return out;
  }

  void Gears(const json& g, ObjectDesc& d, const std::vector<ControllerDesc>& scope, const std::string& where) const {
    if (!g.is_object()) Fail(where, "expected an object");
    CheckKeys(g, {"display", "xy", "size", "text"}, where, "gears member");
    if (auto it = g.find("display"); it != g.end()) {
      std::string at = where + ".display";
      if (!it->is_object()) Fail(at, "expected an object");
      CheckKeys(*it, {"controller", "pages"}, at, "gear");
      const auto& c = ControllerNamed(*it, scope, at);
      const json& pages = Member(*it, "pages", at);
      if (!pages.is_array()) Fail(at + ".pages", "expected a list of pages");
      detail::GearDesc<bool> gd{c.name, {}};
      // The display gear lists pages instead of mapping them to values. Each becomes a key, so a
      // page listed twice, by name and by index, counts once, and BindGears receives the indexes
      // in ascending order.
      for (std::size_t i = 0; i < pages.size(); ++i) gd.pages[PageOf(c, pages[i], fmt::format("{}.pages[{}]", at, i))] = true;
      d.gearDisplay = std::move(gd);
    }
    auto pair = [this](const json& v, const std::string& at) { return Pair(v, at); };
    if (auto it = g.find("xy"); it != g.end()) d.gearXY = ValueGear<Vector2>(*it, scope, where + ".xy", pair);
    if (auto it = g.find("size"); it != g.end()) d.gearSize = ValueGear<Vector2>(*it, scope, where + ".size", pair);
    if (auto it = g.find("text"); it != g.end())
      d.gearText = ValueGear<std::string>(*it, scope, where + ".text",
                                          [this](const json& v, const std::string& at) { return Text(v, at); });
  }

  // The properties of `kind` found in `v` (shared by children and item-level defaults).
  void Props(const json& v, const std::string& kind, ObjectDesc& d, const std::string& where) const {
    // Null stands for an absent member, which leaves the matching optional empty. The pointer
    // leads into v, so nothing is copied until a reader converts it.
    auto get = [&](const char* key) -> const json* {
      auto it = v.find(key);
      return it == v.end() ? nullptr : &*it;
    };
    auto at = [&](const char* key) { return where + "." + key; };
    if (auto* p = get("xy")) d.xy = Pair(*p, at("xy"));
    if (auto* p = get("size")) {
      d.size = Pair(*p, at("size"));
      if (d.size->x < 0 || d.size->y < 0) Fail(at("size"), "a size cannot be negative");
    }
    if (auto* p = get("pivot")) d.pivot = Pair(*p, at("pivot"));
    if (auto* p = get("pivotAsAnchor")) d.pivotAsAnchor = Bool(*p, at("pivotAsAnchor"));
    if (auto* p = get("scale")) d.scale = Pair(*p, at("scale"));
    if (auto* p = get("alpha")) d.alpha = static_cast<float>(Number(*p, at("alpha")));
    if (auto* p = get("visible")) d.visible = Bool(*p, at("visible"));
    if (auto* p = get("touchable")) d.touchable = Bool(*p, at("touchable"));
    if (auto* p = get("opaque")) d.opaque = Bool(*p, at("opaque"));
    if (auto* p = get("data")) d.data = *p;
    if (auto* p = get("color")) d.color = ColorOf(*p, at("color"));
    if (auto* p = get("lineColor")) d.lineColor = ColorOf(*p, at("lineColor"));
    if (auto* p = get("lineSize")) d.lineSize = static_cast<float>(Number(*p, at("lineSize")));
    if (auto* p = get("shape")) d.shape = OneOf(*p, at("shape"), {"empty", "rect"});
    // Only for an image does src name a picture; for the component kinds it names an item, and
    // Child reads it.
    if (kind == "image") {
      if (auto* p = get("src")) d.imageSrc = Text(*p, at("src"));
    }
    if (auto* p = get("text")) d.text = Text(*p, at("text"));
    if (auto* p = get("fontSize")) {
      d.fontSize = Int(*p, at("fontSize"));
      if (*d.fontSize <= 0) Fail(at("fontSize"), "a font size must be positive");
    }
    if (auto* p = get("align")) d.align = OneOf(*p, at("align"), {"left", "center", "right"});
    if (auto* p = get("valign")) d.valign = OneOf(*p, at("valign"), {"top", "middle", "bottom"});
    if (auto* p = get("ubb")) d.ubb = Bool(*p, at("ubb"));
    if (auto* p = get("bold")) d.bold = Bool(*p, at("bold"));
    if (auto* p = get("url")) d.url = Text(*p, at("url"));
    if (auto* p = get("title")) d.title = Text(*p, at("title"));
    if (auto* p = get("icon")) d.icon = Text(*p, at("icon"));
    if (auto* p = get("mode")) d.mode = OneOf(*p, at("mode"), {"common", "check", "radio"});
    if (auto* p = get("selected")) d.selected = Bool(*p, at("selected"));
    if (auto* p = get("items")) d.items = TextList(*p, at("items"));
    if (auto* p = get("values")) d.values = TextList(*p, at("values"));
    if (auto* p = get("selectedIndex")) d.selectedIndex = Int(*p, at("selectedIndex"));
    // The index -1 is let through. The upper bound is tested only if the same description has
    // items: with three items, 2 passes and 3 fails. An index without items, as on a combo box
    // placed through src, is tested in Apply against the items the box then holds.
    if (d.selectedIndex) {
      int n = d.items ? static_cast<int>(d.items->size()) : 0;
      if (*d.selectedIndex < -1 || (d.items && *d.selectedIndex >= n))
        Fail(at("selectedIndex"), fmt::format("item {} does not exist ({} items)", *d.selectedIndex, n));
    }
    if (auto* p = get("min")) d.min = Number(*p, at("min"));
    if (auto* p = get("max")) d.max = Number(*p, at("max"));
    if (auto* p = get("value")) d.value = Number(*p, at("value"));
    if (auto* p = get("titleType")) d.titleType = OneOf(*p, at("titleType"), {"percent", "valueAndMax", "value", "max"});
    if (auto* p = get("clipping")) d.clipping = Bool(*p, at("clipping"));
    if (kind == "list") {
      if (auto* p = get("defaultItem")) d.defaultItem = ItemUrl(*p, at("defaultItem"));
      if (auto* p = get("header")) d.header = ItemUrl(*p, at("header"));
      if (auto* p = get("layout")) d.layout = OneOf(*p, at("layout"), {"column", "row"});
      if (auto* p = get("renderOrder")) d.renderOrder = OneOf(*p, at("renderOrder"), {"ascent", "descent", "arch"});
      if (auto* p = get("lineGap")) d.lineGap = Gap(*p, at("lineGap"));
      if (auto* p = get("columnGap")) d.columnGap = Gap(*p, at("columnGap"));
      if (auto* p = get("margin")) {
        if (!p->is_array() || p->size() != 4) Fail(at("margin"), "expected [left, right, top, bottom]");
        Margin m{Gap((*p)[0], at("margin")), Gap((*p)[1], at("margin")), Gap((*p)[2], at("margin")),
                 Gap((*p)[3], at("margin"))};
        d.margin = m;
      }
      if (auto* p = get("virtual")) d.isVirtual = Bool(*p, at("virtual"));
      if (auto* p = get("snapToItem")) d.snapToItem = Bool(*p, at("snapToItem"));
      if (auto* p = get("bounceBack")) d.bounceBack = Bool(*p, at("bounceBack"));
      if (auto* p = get("autoResizeItem")) d.autoResizeItem = Bool(*p, at("autoResizeItem"));
    }
  }

  // Used for gaps and margins. The list puts item i at i * (item size + gap), so with items of 20
  // a gap of -20 would place them all at the same spot; refusing negatives keeps the step at least
  // the item size.
  float Gap(const json& v, const std::string& where) const {
    double d = Number(v, where);
    if (d < 0 || d > 100000) Fail(where, "expected 0..100000");
    return static_cast<float>(d);
  }
  std::string ItemUrl(const json& v, const std::string& where) const {
    std::string s = Text(v, where);
    if (s.rfind("ui://", 0) != 0 || s.size() <= 5) Fail(where, fmt::format("\"{}\" is not an item URL (ui://...)", s));
    return s;
  }

  // Reads one child in a fixed order: the type decides the allowed members, the keys are checked
  // before the properties are read, and the gears come last, resolved against the parent's
  // controllers in scope.
  ObjectDesc Child(const json& v, const std::vector<ControllerDesc>& scope, const std::string& where,
                   std::vector<std::string>& localSrcs) const {
    if (!v.is_object()) Fail(where, "expected an object");
    ObjectDesc d;
    d.type = Text(Member(v, "type", where), where + ".type");
    if (!kKinds.count(d.type)) {
      std::string list;
      for (auto& k : kKinds) list += (list.empty() ? "" : ", ") + k;
      Fail(where + ".type", fmt::format("unknown type \"{}\" (one of {})", d.type, list));
    }
    d.name = Text(Member(v, "name", where), where + ".name");
    // From here on errors carry the object's name as well, as in components.Main.children[0]
    // "ok".size, which is easier to find than an index alone.
    std::string label = fmt::format("{} \"{}\"", where, d.name);
    bool component = kComponentKinds.count(d.type) > 0;
    auto allowed = KeysFor(d.type);
    allowed.insert({"type", "name", "xy", "gears"});
    // A component kind either uses an item or brings its own content. With src present, children
    // and controllers stay out of the allowed set and are refused as unknown members.
    bool hasSrc = component && v.contains("src");
    if (component) {
      allowed.insert("src");
      if (!hasSrc) allowed.insert({"children", "controllers"});
    }
    CheckKeys(v, allowed, label, d.type);
    Props(v, d.type, d, label);
    if (hasSrc) {
      d.src = Text(v["src"], label + ".src");
      if (d.src.empty()) Fail(label + ".src", "empty");
      // A local name is collected rather than checked, since the item may stand further down in
      // the document. Parse checks the collected names once the last item is read.
      if (d.src.rfind("ui://", 0) != 0) localSrcs.push_back(d.src);
    } else if (component) {
      d.content = std::make_shared<ComponentDesc>();
      d.content->name = d.name;
      d.content->extension = d.type;
      Content(v, *d.content, label, localSrcs);
    }
    if (auto it = v.find("gears"); it != v.end()) Gears(*it, d, scope, label + ".gears");
    return d;
  }

  // Controllers are read before children, whose gears are checked against them. Child calls back
  // into this method for inline components, so nested JSON becomes nested descriptors that share
  // one localSrcs list.
  void Content(const json& v, ComponentDesc& c, const std::string& where, std::vector<std::string>& localSrcs) const {
    if (auto it = v.find("controllers"); it != v.end()) c.controllers = Controllers(*it, where + ".controllers");
    if (auto it = v.find("children"); it != v.end()) {
      if (!it->is_array()) Fail(where + ".children", "expected a list of objects");
      for (std::size_t i = 0; i < it->size(); ++i)
        c.children.push_back(Child((*it)[i], c.controllers, fmt::format("{}.children[{}]", where, i), localSrcs));
    }
  }

  std::string origin_;
};

// Owns the packages in the order they were added. The vector is never destroyed, so it can still
// be used during static destruction. Each package sits behind a unique_ptr, so a Package* handed
// out stays good while the vector grows, until that package is removed.
std::vector<std::unique_ptr<Package>>& Registry() {
  static auto* list = new std::vector<std::unique_ptr<Package>>();
  return *list;
}

// Gives nothing for a path that is missing, a directory or unreadable, which lets AddPackage go on
// to its next candidate. The error_code overload keeps the file test from throwing.
std::optional<std::string> ReadFile(const std::filesystem::path& p) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(p, ec)) return std::nullopt;
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// OneOf has already limited the texts, so the last branch here stands for "left", and in VAlignOf
// for "top".
AlignType AlignOf(const std::string& s) {
  return s == "center" ? AlignType::Center : s == "right" ? AlignType::Right : AlignType::Left;
}
VertAlignType VAlignOf(const std::string& s) {
  return s == "middle" ? VertAlignType::Middle : s == "bottom" ? VertAlignType::Bottom : VertAlignType::Top;
}

}  // namespace

// Builds objects from descriptions. The chain of items being built is shared by every
// build in progress (a loader inside an item starts a nested one), so that an item that
// contains itself is refused instead of recursing without end.
struct PackageBuilder {
  // Entries are package name and item name joined by a slash, innermost last. Nothing is locked
  // here, so builds must not run on several threads at once.
  static std::vector<std::string>& Building() {
    static auto* chain = new std::vector<std::string>();
    return *chain;
  }
  // Keeps a key on the chain for one scope. The destructor also runs when a build throws;
  // otherwise the key would stay behind and the next build of that item would be refused as
  // recursive. Copying is off because each copy would pop an entry of its own.
  struct InProgress {
    explicit InProgress(std::string key) { Building().push_back(std::move(key)); }
    ~InProgress() { Building().pop_back(); }
    InProgress(const InProgress&) = delete;
    InProgress& operator=(const InProgress&) = delete;
  };

  // Makes a bare object of a kind, before any description is applied. A kind without a branch,
  // such as "component", gives a plain UIComponent.
  static std::shared_ptr<UIObject> Make(const std::string& kind) {
    if (kind == "graph") return std::make_shared<Graph>();
    if (kind == "image") return std::make_shared<Image>();
    if (kind == "text") return std::make_shared<TextField>();
    if (kind == "richtext") return std::make_shared<RichTextField>();
    if (kind == "loader") return std::make_shared<Loader>();
    if (kind == "button") return std::make_shared<Button>();
    if (kind == "label") return std::make_shared<Label>();
    if (kind == "comboBox") return std::make_shared<ComboBox>();
    if (kind == "progressBar") return std::make_shared<ProgressBar>();
    if (kind == "list") {
      // A creator set for lists is asked first; if it returns null, the plain List below is used.
      if (auto make = ItemClasses::ForList())
        if (auto o = make()) return o;
      return std::make_shared<List>();
    }
    return std::make_shared<UIComponent>();
  }

  // Copies the given members onto an object, asking by class which of them it can take, so objects
  // from custom creators are served as well. An object placed through src gets two runs: first the
  // item's own props, then the members of the object that places it, which override them.
  static void Apply(UIObject& o, const ObjectDesc& d) {
    if (d.size) o.SetSize(d.size->x, d.size->y);
    if (d.xy) o.SetXY(d.xy->x, d.xy->y);
    // Both values go through one call, so the one that was not given is filled in with what the
    // object has now and is not reset.
    if (d.pivot || d.pivotAsAnchor)
      o.SetPivot(d.pivot ? d.pivot->x : o.pivot().x, d.pivot ? d.pivot->y : o.pivot().y,
                 d.pivotAsAnchor.value_or(o.pivotAsAnchor()));
    if (d.scale) o.SetScale(d.scale->x, d.scale->y);
    if (d.alpha) o.SetAlpha(*d.alpha);
    if (d.visible) o.SetVisible(*d.visible);
    if (d.touchable) o.touchable = *d.touchable;
    if (!d.data.is_null()) o.data = d.data;
    if (auto* c = o.As<UIComponent>(); c && d.opaque) c->opaque = *d.opaque;
    if (auto* c = o.As<UIComponent>(); c && d.clipping) c->clipping = *d.clipping;
    if (auto* l = o.As<List>()) {
      if (d.layout) l->layout = *d.layout == "row" ? ListLayoutType::SingleRow : ListLayoutType::SingleColumn;
      if (d.renderOrder)
        l->childrenRenderOrder = *d.renderOrder == "arch"      ? ChildrenRenderOrder::Arch
                                 : *d.renderOrder == "descent" ? ChildrenRenderOrder::Descent
                                                               : ChildrenRenderOrder::Ascent;
      if (d.lineGap) l->lineGap = *d.lineGap;
      if (d.columnGap) l->columnGap = *d.columnGap;
      if (d.margin) l->margin = *d.margin;
      if (d.snapToItem) l->scrollPane().snapToItem = *d.snapToItem;
      if (d.bounceBack) l->scrollPane().bouncebackEffect = *d.bounceBack;
      if (d.autoResizeItem) l->autoResizeItem = *d.autoResizeItem;
      if (d.defaultItem) l->defaultItem = *d.defaultItem;
      if (d.header) {
        // A header that cannot be built leaves the list without one, as a missing
        // package leaves a loader empty.
        auto h = std::dynamic_pointer_cast<UIComponent>(Package::CreateObjectFromURL(*d.header));
        if (h) l->scrollPane().SetHeader(std::move(h));
      }
      // Comes after layout, gaps and default item, so the list becomes virtual with its settings
      // in place. A false value makes no call and leaves the list as it was made.
      if (d.isVirtual && *d.isVirtual) l->SetVirtual();
    }
    if (auto* g = o.As<Graph>()) {
      // A color without a shape implies a rectangle. An explicit "empty" shape stays empty even if
      // a color is given.
      if (d.shape) g->shape = *d.shape == "rect" ? GraphShape::Rect : GraphShape::Empty;
      else if (d.color) g->shape = GraphShape::Rect;
      if (d.color) g->color = *d.color;
      if (d.lineColor) g->lineColor = *d.lineColor;
      if (d.lineSize) g->lineSize = *d.lineSize;
    }
    if (auto* im = o.As<Image>()) {
      if (d.imageSrc) im->src = *d.imageSrc;
      if (d.color) im->color = *d.color;
    }
    if (auto* t = o.As<TextField>()) {
      if (d.color) t->color = *d.color;
      if (d.fontSize) t->fontSize = *d.fontSize;
      if (d.align) t->align = AlignOf(*d.align);
      if (d.valign) t->verticalAlign = VAlignOf(*d.valign);
      // The member is accepted for a richtext too, but it is not applied there: the flag stays as
      // the RichTextField has it.
      if (d.ubb && !o.As<RichTextField>()) t->ubbEnabled = *d.ubb;
      if (d.bold) t->bold = *d.bold;
      // Set last, when the size, font, alignment and markup flag are already in place for SetText.
      if (d.text) t->SetText(*d.text);
    }
    if (auto* l = o.As<Loader>()) {
      if (d.color) l->color = *d.color;
      if (d.url) l->SetURL(*d.url);
    }
    if (auto* t = o.As<TitledComponent>()) {
      if (d.title) t->SetTitle(*d.title);
      if (d.icon) t->SetIcon(*d.icon);
    }
    if (auto* b = o.As<Button>()) {
      // The mode goes in before the selection, so SetSelected acts on a button that already has
      // its final mode.
      if (d.mode) b->mode = *d.mode == "check" ? ButtonMode::Check : *d.mode == "radio" ? ButtonMode::Radio : ButtonMode::Common;
      if (d.selected) b->SetSelected(*d.selected);
    }
    if (auto* cb = o.As<ComboBox>()) {
      // Items go in before the index, which is tested against what the box holds by then, be it
      // from this description or from the item's defaults applied earlier.
      if (d.items) cb->SetItems(*d.items, d.values.value_or(std::vector<std::string>{}));
      if (d.selectedIndex) {
        // The cast keeps the comparison signed. Against an unsigned size, -1 would turn into a
        // huge number and be refused.
        if (*d.selectedIndex >= static_cast<int>(cb->items().size()))
          throw PackageError(fmt::format("combo box \"{}\": item {} does not exist", o.name, *d.selectedIndex));
        cb->SetSelectedIndex(*d.selectedIndex);
      }
    }
    if (auto* pb = o.As<ProgressBar>()) {
      // One bound may be given alone; the other keeps its current value. The range is set before
      // the value, so SetValue works against the new bounds.
      if (d.min || d.max) pb->SetRange(d.min.value_or(pb->min()), d.max.value_or(pb->max()));
      if (d.titleType)
        pb->titleType = *d.titleType == "valueAndMax" ? ProgressTitleType::ValueAndMax
                        : *d.titleType == "value"     ? ProgressTitleType::Value
                        : *d.titleType == "max"       ? ProgressTitleType::Max
                                                      : ProgressTitleType::Percent;
      if (d.value) pb->SetValue(*d.value);
    }
  }

  // Gears refer to controllers of the component whose children list holds the object.
  static void BindGears(UIObject& o, const ObjectDesc& d, const UIComponent& owner) {
    // Runs after Apply and Construct but before Fill applies the gears. The position, size and
    // text stored below are therefore the ones the object was designed with, not those of some
    // page.
    if (d.gearDisplay) {
      DisplayGear g{owner.GetController(d.gearDisplay->controller), {}};
      for (auto& [page, on] : d.gearDisplay->pages) g.pages.push_back(page);
      o.gearDisplay = std::move(g);
    }
    if (d.gearXY) o.gearXY = ValueGear<Vector2>{owner.GetController(d.gearXY->controller), o.xy(), d.gearXY->pages};
    if (d.gearSize)
      o.gearSize = ValueGear<Vector2>{owner.GetController(d.gearSize->controller), o.size(), d.gearSize->pages};
    if (d.gearText) o.gearText = TextGear{owner.GetController(d.gearText->controller), o.text(), d.gearText->pages};
  }

  // Adds the controllers before building children, because BindGears looks them up on this
  // component while each child is made. Their selected pages are set here too, ready for the
  // gears.
  void Fill(UIComponent& c, const ComponentDesc& desc, const Package& pkg) {
    for (auto& cd : desc.controllers) {
      auto* ctrl = c.AddController(cd.name, cd.pages);
      ctrl->SetSelectedIndex(cd.selected);
    }
    for (auto& child : desc.children) {
      auto o = Build(child, pkg, c);
      c.AddChild(o);
      // The hook runs once the object is among the component's children, but before its gears have
      // been applied.
      if (auto& h = Package::hooks().onObjectSetup) h(o.get());
    }
    // Gears are applied in one pass after the last child is in, using the pages selected above, so
    // no child is moved or hidden while its siblings are still being added.
    for (auto& child : c.children()) child->ApplyGears();
  }

  // Makes one child in one of three ways: a leaf kind, an item used through src, or inline
  // content. The result has its gears bound but not applied; Fill does that once the siblings
  // exist.
  std::shared_ptr<UIObject> Build(const ObjectDesc& d, const Package& pkg, const UIComponent& owner) {
    std::string kind = d.type;
    std::shared_ptr<UIObject> o;
    if (!kComponentKinds.count(kind)) {
      o = Make(kind);
      o->name = d.name;
      Apply(*o, d);
      if (o->As<UIComponent>()) Construct(*o);  // a list
    } else if (!d.src.empty()) {
      const Package* from = &pkg;
      std::string item = d.src;
      if (d.src.rfind("ui://", 0) == 0) {
        std::string rest = d.src.substr(5);
        auto slash = rest.find('/');
        std::string pkgName = rest.substr(0, slash);
        from = Package::GetByName(pkgName);
        if (!from) from = Package::GetById(pkgName);
        // A slash is required here: the joined form of package id and item id that ResolveURL
        // accepts is refused for src.
        if (!from || slash == std::string::npos)
          throw PackageError(fmt::format("UI package {}: object \"{}\" uses {}, whose package is not added",
                                         pkg.name(), d.name, d.src));
        item = rest.substr(slash + 1);
      }
      auto it = from->items_.find(item);
      if (it == from->items_.end())
        throw PackageError(fmt::format("UI package {}: object \"{}\" uses {}, which package {} does not have",
                                       pkg.name(), d.name, d.src, from->name()));
      // Plain "component" means the item decides, so an item with the button extension gives a
      // Button. A more specific kind is kept, which allows a "button" object to use an item that
      // is itself a plain component.
      if (kind == "component") kind = it->second->extension;
      o = Item(*from, *it->second, kind);
      o->name = d.name;
      // Overrides the defaults that Item has applied: an item of size 100 x 40 placed with size
      // [200, 40] ends up 200 x 40, and without a size it stays 100 x 40.
      Apply(*o, d);
      Construct(*o);
    } else {
      o = Make(kind);
      o->name = d.name;
      auto* c = o->As<UIComponent>();
      // There are no item defaults here, so this is the only run of Apply. It comes before the
      // children are filled in, whereas on the src path the placing object's members come after
      // them.
      Apply(*o, d);
      if (d.content) Fill(*c, *d.content, pkg);
      Construct(*o);
    }
    BindGears(*o, d, owner);
    return o;
  }

  // A component built from a package item, as `kind` (the item's own extension unless the
  // object using it asks for a button, a label... of that look).
  std::shared_ptr<UIObject> Item(const Package& pkg, const ComponentDesc& desc, const std::string& kind) {
    std::string key = pkg.name() + "/" + desc.name;
    auto& chain = Building();
    if (std::find(chain.begin(), chain.end(), key) != chain.end())
      throw PackageError(fmt::format("UI package {}: component \"{}\" contains itself", pkg.name(), desc.name));
    // Has to be in place before the object is created and filled, since nested builds started from
    // there search the chain. It is released when Item returns, so the same item can appear many
    // times side by side, just not inside itself.
    InProgress guard(key);
    std::shared_ptr<UIObject> o;
    // A creator registered for this item takes precedence, and a null result falls back to the
    // class of the kind. What it makes has to be a UIComponent, as the item's children are put
    // into it.
    if (auto make = ItemClasses::ForItem(pkg.name(), desc.name)) o = make();
    if (!o) o = Make(kind);
    auto* c = o->As<UIComponent>();
    o->name = desc.name;
    o->SetSourceItem({pkg.name(), pkg.id(), desc.name, desc.id});
    Apply(*o, desc.props);
    Fill(*c, desc, pkg);
    // Both hooks see the item's defaults and its children, but not yet the members of the object
    // that places it; those, and Construct, follow after Item returns. The binding is stored
    // first, so the second hook can use it.
    if (auto& b = Package::hooks().bindComponent) c->scriptBinding = b(pkg, desc.name, c);
    if (auto& h = Package::hooks().onComponentConstructed) h(c);
    return o;
  }

  // The closing step of a build, left to the callers of Item so that it runs once, after the
  // placing object's own members are applied. The title hook then sees a button or label that is
  // already constructed.
  static void Construct(UIObject& o) {
    if (auto* c = o.As<UIComponent>()) c->ConstructFromContent();
    if (o.As<Button>() || o.As<Label>())
      if (auto& h = Package::hooks().trySetTitle) h(&o);
  }

  // Produces a package without registering it. A fault throws PackageError before any global state
  // is touched, so a bad document leaves the loaded packages as they were.
  static std::unique_ptr<Package> Parse(const std::string& text, const std::string& origin) {
    Reader r(origin);
    json doc;
    try {
      doc = json::parse(text);
    } catch (const json::exception& e) {
      throw PackageError(fmt::format("UI package {}: not valid JSON: {}", origin, e.what()));
    }
    if (!doc.is_object()) r.Fail("(top)", "expected an object");
    r.CheckKeys(doc, {"name", "id", "dependencies", "components"}, "(top)", "package");
    auto pkg = std::unique_ptr<Package>(new Package());
    pkg->assetPath_ = origin;
    pkg->name_ = r.Text(r.Member(doc, "name", "(top)"), "name");
    // URLs are split at the first slash, so a package name that contained one could not be found
    // again. An item name may contain slashes.
    if (pkg->name_.empty() || pkg->name_.find('/') != std::string::npos) r.Fail("name", "must be a non-empty text without '/'");
    pkg->id_ = doc.contains("id") ? r.Text(doc["id"], "id") : pkg->name_;
    if (auto it = doc.find("dependencies"); it != doc.end()) {
      if (!it->is_array()) r.Fail("dependencies", "expected a list");
      for (std::size_t i = 0; i < it->size(); ++i) {
        std::string at = fmt::format("dependencies[{}]", i);
        const json& dep = (*it)[i];
        if (!dep.is_object()) r.Fail(at, "expected an object");
        std::map<std::string, std::string> entry;
        for (auto d = dep.begin(); d != dep.end(); ++d) entry[d.key()] = r.Text(d.value(), at + "." + d.key());
        // The index operator adds an empty entry when the name is absent, so one test covers a
        // missing name and an empty one.
        if (entry["name"].empty()) r.Fail(at, "member \"name\" is missing or empty");
        // Dependencies are only recorded here; parsing neither loads them nor checks that they are
        // present.
        pkg->dependencies_.push_back(std::move(entry));
      }
    }
    const json& comps = r.Member(doc, "components", "(top)");
    if (!comps.is_object()) r.Fail("components", "expected an object of name -> component");
    std::vector<std::string> localSrcs;
    for (auto it = comps.begin(); it != comps.end(); ++it) {
      std::string at = "components." + it.key();
      const json& v = it.value();
      if (!v.is_object()) r.Fail(at, "expected an object");
      auto desc = std::make_shared<ComponentDesc>();
      desc->name = it.key();
      desc->id = v.contains("id") ? r.Text(v["id"], at + ".id") : desc->name;
      if (auto e = v.find("extension"); e != v.end())
        desc->extension = r.OneOf(*e, at + ".extension", {"component", "button", "label", "comboBox", "progressBar"});
      // Items may set the properties of their extension as defaults, but not xy, gears or src,
      // which belong to an object placed in a parent.
      auto allowed = KeysFor(desc->extension);
      allowed.insert({"id", "extension", "controllers", "children"});
      r.CheckKeys(v, allowed, at, desc->extension + " item");
      r.Props(v, desc->extension, desc->props, at);
      r.Content(v, *desc, at, localSrcs);
      // The key is still readable here: std::move is only a cast, and desc is emptied by the
      // assignment, which runs after the index expression.
      pkg->items_[desc->name] = std::move(desc);
    }
    for (auto& s : localSrcs)
      if (!pkg->items_.count(s))
        throw PackageError(fmt::format("UI package {}: an object uses \"{}\", which the package does not have", origin, s));
    return pkg;
  }
};

Package::~Package() = default;

std::vector<std::string> Package::componentNames() const {
  std::vector<std::string> out;
  for (auto& [n, d] : items_) out.push_back(n);
  return out;
}

bool Package::HasComponent(const std::string& itemName) const { return items_.count(itemName) > 0; }

// Builds an item on its own, without an owner and hence without gears on the outer object. An
// unknown item gives null, while a fault inside it, such as a src whose package is not added,
// throws PackageError.
std::shared_ptr<UIObject> Package::CreateObject(const std::string& itemName) const {
  auto it = items_.find(itemName);
  if (it == items_.end()) return nullptr;
  PackageBuilder b;
  auto o = b.Item(*this, *it->second, it->second->extension);
  PackageBuilder::Construct(*o);
  return o;
}

// The text is parsed before the name is known, so a faulty document throws even if a package of
// that name is loaded. If the name is taken, the package already there is returned and the new one
// is dropped. The registry owns the result.
Package* Package::AddPackageFromText(const std::string& jsonText, const std::string& origin) {
  auto parsed = PackageBuilder::Parse(jsonText, origin);
  if (auto* existing = GetByName(parsed->name())) return existing;
  Registry().push_back(std::move(parsed));
  return Registry().back().get();
}

Package* Package::AddPackage(const std::string& path) {
  namespace fs = std::filesystem;
  std::string file = path;
  // The test is case-sensitive and looks only at the end: "ui/Main" becomes "ui/Main.json", and
  // "ui/Main.json" stays as it is.
  if (file.size() < 5 || file.compare(file.size() - 5, 5, ".json") != 0) file += ".json";
  fs::path p(file);
  std::vector<fs::path> tried;
  if (p.is_absolute()) {
    tried.push_back(p);
  } else {
    // A relative path is looked for under the streaming assets first, then the data path, then as
    // given, which means the working directory. The search in tried skips a second base that leads
    // to the same file.
    for (const std::string& base : {Application::streamingAssetsPath(), Application::dataPath()})
      if (!base.empty() && std::find(tried.begin(), tried.end(), fs::path(base) / p) == tried.end())
        tried.push_back(fs::path(base) / p);
    tried.push_back(p);
  }
  // The first readable file decides. If its content is faulty the error goes to the caller, and
  // later candidates are not tried.
  for (auto& candidate : tried)
    if (auto text = ReadFile(candidate)) return AddPackageFromText(*text, candidate.string());
  std::string list;
  for (auto& t : tried) list += (list.empty() ? "" : ", ") + t.string();
  throw PackageError(fmt::format("UI package {}: no such file (looked at {})", path, list));
}

// Reads through the caller's function instead of the disk. Here ".json" is always appended, even
// if the path already ends in it, and an empty function counts as an asset that was not found.
Package* Package::AddPackage(const std::string& assetPath, const LoadFunc& load) {
  std::string name = assetPath + ".json";
  auto bytes = load ? load(name) : std::nullopt;
  if (!bytes) throw PackageError(fmt::format("UI package {}: the loader has no asset \"{}\"", assetPath, name));
  return AddPackageFromText(*bytes, name);
}

// Repeats the steps of the text version because the resource loader must be stored before
// registration. If the name is already loaded, the existing package keeps its own loader and the
// one passed in is dropped.
Package* Package::AddPackage(const std::string& assetPath, const LoadFunc& load, LoadFunc resources) {
  std::string name = assetPath + ".json";
  auto bytes = load ? load(name) : std::nullopt;
  if (!bytes) throw PackageError(fmt::format("UI package {}: the loader has no asset \"{}\"", assetPath, name));
  auto parsed = PackageBuilder::Parse(*bytes, name);
  if (auto* existing = GetByName(parsed->name())) return existing;
  parsed->resources_ = std::move(resources);
  Registry().push_back(std::move(parsed));
  return Registry().back().get();
}

// A package added without a resource loader has none to ask and gives nothing.
std::optional<std::string> Package::LoadResource(const std::string& name) const {
  if (!resources_) return std::nullopt;
  return resources_(name);
}

// Names are unique in the registry, because the functions that add packages return the existing
// one for a name already taken.
Package* Package::GetByName(const std::string& name) {
  for (auto& p : Registry())
    if (p->name_ == name) return p.get();
  return nullptr;
}

// Ids are not checked for duplicates, so the package added first wins. A package without an id is
// found here by its name, which serves as its id.
Package* Package::GetById(const std::string& id) {
  for (auto& p : Registry())
    if (p->id_ == id) return p.get();
  return nullptr;
}

std::vector<Package*> Package::GetPackages() {
  std::vector<Package*> out;
  for (auto& p : Registry()) out.push_back(p.get());
  return out;
}

// Searches all names before any id, so a package named "a" is removed in preference to an earlier
// one whose id is "a". Erasing destroys the package, and pointers to it become invalid.
bool Package::RemovePackage(const std::string& nameOrId) {
  auto& r = Registry();
  auto it = std::find_if(r.begin(), r.end(), [&](auto& p) { return p->name_ == nameOrId; });
  if (it == r.end()) it = std::find_if(r.begin(), r.end(), [&](auto& p) { return p->id_ == nameOrId; });
  if (it == r.end()) return false;
  r.erase(it);
  return true;
}

void Package::RemoveAllPackages() { Registry().clear(); }

std::shared_ptr<UIObject> Package::CreateObject(const std::string& packageName, const std::string& itemName) {
  auto* p = GetByName(packageName);
  return p ? p->CreateObject(itemName) : nullptr;
}

// Turns either URL form into package name and item name, the form used as a key elsewhere. Nothing
// is returned for another prefix, an unknown package or an unknown item; no error is thrown.
std::optional<std::pair<std::string, std::string>> Package::ResolveURL(const std::string& url) {
  if (url.rfind("ui://", 0) != 0) return std::nullopt;
  std::string rest = url.substr(5);
  auto slash = rest.find('/');
  if (slash != std::string::npos) {
    std::string pkgName = rest.substr(0, slash), item = rest.substr(slash + 1);
    auto* p = GetByName(pkgName);
    if (!p) p = GetById(pkgName);
    if (!p || !p->HasComponent(item)) return std::nullopt;
    return std::make_pair(p->name(), item);
  }
  // Package id followed by item id: the package whose id begins the text and which has an
  // item of the id that remains.
  for (auto& p : Registry()) {
    // An empty id would be a prefix of any text and is skipped. A match on the prefix alone does
    // not settle it: if no item has the remaining id, the next package is tried.
    if (p->id_.empty() || rest.compare(0, p->id_.size(), p->id_) != 0) continue;
    std::string itemId = rest.substr(p->id_.size());
    for (auto& [name, desc] : p->items_)
      if (desc->id == itemId) return std::make_pair(p->name_, name);
  }
  return std::nullopt;
}

// Null means the URL did not resolve; faults in the description of an item that was found still
// throw PackageError.
std::shared_ptr<UIObject> Package::CreateObjectFromURL(const std::string& url) {
  auto found = ResolveURL(url);
  if (!found) return nullptr;
  return CreateObject(found->first, found->second);
}

// ---- ItemClasses ----

namespace {
// Holds named creators, creators chosen for single items and the one for lists. SetForItem copies
// a creator out of types, so registering the same type name again does not affect items set
// earlier.
struct FactoryState {
  std::map<std::string, ItemClasses::Creator> types;
  std::map<std::string, ItemClasses::Creator> items;  // by "ui://Package/Item"
  ItemClasses::Creator list;
};
FactoryState& Factory() {
  static auto* f = new FactoryState();
  return *f;
}
// Brings the different URL forms of one item to the same key, provided its package is loaded.
// Otherwise the URL is kept as given, and ForItem resolves it later.
std::string CanonicalUrl(const std::string& url) {
  if (auto r = Package::ResolveURL(url)) return Package::GetItemURL(r->first, r->second);
  return url;
}
}  // namespace

void ItemClasses::Register(const std::string& typeName, Creator creator) {
  Factory().types[typeName] = std::move(creator);
}
bool ItemClasses::Has(const std::string& typeName) { return Factory().types.count(typeName) > 0; }
// Returns false and changes nothing if the type name has not been registered, so Register has to
// come first.
bool ItemClasses::SetForItem(const std::string& url, const std::string& typeName) {
  auto it = Factory().types.find(typeName);
  if (it == Factory().types.end()) return false;
  Factory().items[CanonicalUrl(url)] = it->second;
  return true;
}
void ItemClasses::SetForItem(const std::string& url, Creator creator) {
  Factory().items[CanonicalUrl(url)] = std::move(creator);
}
void ItemClasses::SetForLists(Creator creator) { Factory().list = std::move(creator); }
// Returns an empty creator when nothing is set for the item, and Item then makes the class of the
// kind.
ItemClasses::Creator ItemClasses::ForItem(const std::string& packageName, const std::string& itemName) {
  auto& items = Factory().items;
  if (items.empty()) return nullptr;
  auto it = items.find(Package::GetItemURL(packageName, itemName));
  if (it != items.end()) return it->second;
  // Registered before the package was added: the URL could not be resolved then.
  if (Package::GetByName(packageName)) {
    for (auto& [url, make] : items)
      if (auto r = Package::ResolveURL(url); r && r->first == packageName && r->second == itemName) return make;
  }
  return nullptr;
}
ItemClasses::Creator ItemClasses::ForList() { return Factory().list; }
// The registered type names are kept, so items can be assigned by type name again without another
// Register.
void ItemClasses::Clear() {
  Factory().items.clear();
  Factory().list = nullptr;
}

std::string Package::GetItemURL(const std::string& packageName, const std::string& itemName) {
  return "ui://" + packageName + "/" + itemName;
}

// Like the registry, the hooks are never destroyed. A hook that has not been set is empty, and
// callers test it before each call.
PackageHooks& Package::hooks() {
  static auto* h = new PackageHooks();
  return *h;
}

void Package::RaiseDisposed(UIComponent* c) {
  if (auto& h = hooks().onComponentDisposed) h(c);
}

}  // namespace Engine::UI
