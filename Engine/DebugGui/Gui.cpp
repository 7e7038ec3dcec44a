#include "Engine/DebugGui/Gui.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include <fmt/format.h>

#include "Engine/Core/FrameLoop.h"
#include "Engine/Core/Log.h"
#include "Engine/DebugGui/Input.h"
#include "Engine/UI/TextMarkup.h"

namespace Engine::DebugGui {

namespace {

// Where absolute rectangles are measured from, and what they are clipped to.
struct Frame {
  Vector2 origin;
  Rect clip;
};

// A run of layout widgets stacking in one direction.
struct Group {
  bool horizontal = false;
  Vector2 origin;       // screen position of the group's top-left corner
  float availW = -1;    // room given to the group (-1: unbounded)
  float availH = -1;
  float fixedW = -1;    // sizes asked for by options
  float fixedH = -1;
  Vector2 cursor;       // next free spot, relative to origin
  Vector2 extent;       // room used so far
  int background = -1;  // index of its background command, patched at the end
  int border = -1;
  int record = -1;
  int scrollIndex = -1;  // a scroll view's content
};

struct Context {
  Pass current, last;
  std::vector<std::pair<int, std::function<void()>>> drawers;
  std::vector<std::pair<int, std::function<void(const Pass&)>>> presenters;
  int nextId = 1;
  std::vector<Frame> frames;
  std::vector<Group> groups;
  std::vector<Vector2> scrollContent, scrollContentNext;  // layout scroll views' content sizes, by order
  int scrollCounter = 0;
  Vector2 pressPos{-1e9f, -1e9f};
  Vector2 lastPointer;
  // The widget the press went down on: only it can be clicked by the release. Chosen in
  // the pass of the press, so a widget that appears under a held pointer is not clicked.
  struct Hot {
    WidgetKind kind;
    Rect rect;
  };
  std::optional<Hot> hot;
  bool arming = false;
  bool consumed = false;
  bool inPass = false;
  bool installed = false;
  int screenW = 1280, screenH = 720;
  std::shared_ptr<const Skin> skin;
};

Context& C() {
  static auto* c = new Context();
  return *c;
}

void Install() {
  auto& c = C();
  if (c.installed) return;
  c.installed = true;
  FrameLoop::Main().Add(FramePhase::EndOfFrame, [] { Gui::RunPass(); });
}

Frame& Top() {
  auto& c = C();
  if (c.frames.empty()) c.frames.push_back({{0, 0}, {0, 0, float(c.screenW), float(c.screenH)}});
  return c.frames.back();
}

Rect ToScreen(const Rect& r) {
  Vector2 o = Top().origin;
  return {r.x + o.x, r.y + o.y, r.width, r.height};
}

int FontSizeOf(const Style& s) { return s.fontSize > 0 ? s.fontSize : Gui::skin().fontSize; }

int Push(DrawCommand cmd) {
  cmd.clip = Top().clip;
  C().current.commands.push_back(std::move(cmd));
  return static_cast<int>(C().current.commands.size()) - 1;
}

void Record(WidgetKind kind, const std::string& text, const Rect& screen) {
  C().current.widgets.push_back({kind, text, screen, Top().clip});
}

// Background, border and text of a styled widget.
void DrawStyled(const Rect& screen, const Style& s, const std::string& text, bool on = false) {
  auto bg = on && s.onBackground ? s.onBackground : s.background;
  if (bg) Push({DrawCommand::Kind::Fill, screen, {}, *bg});
  if (s.border) Push({DrawCommand::Kind::Border, screen, {}, *s.border});
  if (!text.empty()) {
    DrawCommand t{DrawCommand::Kind::Text, screen, {}, s.textColor, text, FontSizeOf(s), s.alignment, s.padding};
    t.wordWrap = s.wordWrap;
    t.richText = s.richText;
    Push(std::move(t));
  }
}

bool Clicked(WidgetKind kind, const Rect& screen) {
  auto& c = C();
  Rect hit = screen.Intersect(Top().clip);
  if (c.arming && hit.Contains(c.pressPos)) {
    c.hot = Context::Hot{kind, screen};
    c.arming = false;
  }
  if (c.consumed || !Input::GetMouseButtonUp(0) || !c.hot) return false;
  if (c.hot->kind != kind || !(c.hot->rect == screen) || !hit.Contains(Input::mousePosition())) return false;
  c.consumed = true;
  return true;
}

void PopFrame(const char* what) {
  auto& c = C();
  if (c.frames.size() <= 1) throw std::logic_error(fmt::format("GUI: {} without its Begin", what));
  c.frames.pop_back();
}

// Room left in the group along each axis (-1: unbounded).
float RemainingW(const Group& g) { return g.availW < 0 ? -1 : std::max(0.f, g.availW - (g.horizontal ? g.cursor.x : 0)); }
float RemainingH(const Group& g) { return g.availH < 0 ? -1 : std::max(0.f, g.availH - (g.horizontal ? 0 : g.cursor.y)); }

Group& CurrentGroup() {
  auto& c = C();
  if (c.groups.empty()) {
    Group root;
    root.availW = static_cast<float>(c.screenW);
    root.availH = static_cast<float>(c.screenH);
    c.groups.push_back(root);
  }
  return c.groups.back();
}

void Advance(Group& g, float w, float h) {
  if (g.horizontal) {
    g.cursor.x += w;
    g.extent.x = std::max(g.extent.x, g.cursor.x);
    g.extent.y = std::max(g.extent.y, h);
  } else {
    g.cursor.y += h;
    g.extent.y = std::max(g.extent.y, g.cursor.y);
    g.extent.x = std::max(g.extent.x, w);
  }
}

void ReadOptions(const LayoutOptions& options, float& w, float& h) {
  for (auto& o : options) (o.kind == LayoutOption::Kind::Width ? w : h) = std::max(0.f, o.value);
}

// The rectangle of the next layout widget: sized by the options, else across the group's
// room (width) and by its content (height).
Rect Place(const LayoutOptions& options, Vector2 content) {
  Group& g = CurrentGroup();
  float w = -1, h = -1;
  ReadOptions(options, w, h);
  if (w < 0) {
    float room = RemainingW(g);
    w = room >= 0 ? room : content.x;
  }
  if (h < 0) h = g.horizontal && g.fixedH >= 0 ? g.fixedH : content.y;
  Rect r{g.origin.x + g.cursor.x, g.origin.y + g.cursor.y, w, h};
  Advance(g, w, h);
  return r;
}

const Style& Or(const Style* s, const Style& fallback) { return s ? *s : fallback; }

void BeginLayoutGroup(bool horizontal, const Style* style, const LayoutOptions& options) {
  Group& parent = CurrentGroup();
  Group g;
  g.horizontal = horizontal;
  g.origin = {parent.origin.x + parent.cursor.x, parent.origin.y + parent.cursor.y};
  ReadOptions(options, g.fixedW, g.fixedH);
  g.availW = g.fixedW >= 0 ? g.fixedW : RemainingW(parent);
  g.availH = g.fixedH >= 0 ? g.fixedH : (parent.horizontal && parent.fixedH >= 0 ? parent.fixedH : RemainingH(parent));
  if (style && style->background) g.background = Push({DrawCommand::Kind::Fill, {}, {}, *style->background});
  if (style && style->border) g.border = Push({DrawCommand::Kind::Border, {}, {}, *style->border});
  Record(WidgetKind::Group, {}, {});
  g.record = static_cast<int>(C().current.widgets.size()) - 1;
  C().groups.push_back(g);
}

Group EndLayoutGroup(const char* what) {
  auto& c = C();
  if (c.groups.size() <= 1) throw std::logic_error(fmt::format("GUI: {} without its Begin", what));
  Group g = c.groups.back();
  c.groups.pop_back();
  float w = g.fixedW >= 0 ? g.fixedW : g.extent.x;
  float h = g.fixedH >= 0 ? g.fixedH : g.extent.y;
  Rect r{g.origin.x, g.origin.y, w, h};
  if (g.background >= 0) c.current.commands[static_cast<std::size_t>(g.background)].rect = r;
  if (g.border >= 0) c.current.commands[static_cast<std::size_t>(g.border)].rect = r;
  if (g.record >= 0) c.current.widgets[static_cast<std::size_t>(g.record)].rect = r;
  Advance(c.groups.back(), w, h);
  return g;
}

Vector2 Scrolled(const Rect& screen, Vector2 scroll, Vector2 content) {
  auto& c = C();
  Rect visible = screen.Intersect(Top().clip);
  Vector2 pointer = Input::mousePosition();
  if (visible.Contains(pointer)) scroll.y -= Input::mouseScrollDelta() * 40;
  if (Input::GetMouseButton(0) && !Input::GetMouseButtonDown(0) && visible.Contains(c.pressPos)) {
    scroll.x -= pointer.x - c.lastPointer.x;
    scroll.y -= pointer.y - c.lastPointer.y;
  }
  scroll.x = std::clamp(scroll.x, 0.f, std::max(0.f, content.x - screen.width));
  scroll.y = std::clamp(scroll.y, 0.f, std::max(0.f, content.y - screen.height));
  return scroll;
}

std::size_t CodePoints(std::string_view s) {
  return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char ch) { return (ch & 0xC0) != 0x80; }));
}

}  // namespace

// ---- Pass ----

const WidgetRecord* Pass::Find(WidgetKind kind, const std::string& text) const {
  for (auto& w : widgets)
    if (w.kind == kind && w.text == text) return &w;
  return nullptr;
}

std::vector<const WidgetRecord*> Pass::FindAll(WidgetKind kind, const std::string& part) const {
  std::vector<const WidgetRecord*> out;
  for (auto& w : widgets)
    if (w.kind == kind && w.text.find(part) != std::string::npos) out.push_back(&w);
  return out;
}

// ---- Gui ----

int Gui::AddDrawer(std::function<void()> draw) {
  Install();
  int id = C().nextId++;
  C().drawers.emplace_back(id, std::move(draw));
  return id;
}

void Gui::RemoveDrawer(int id) {
  std::erase_if(C().drawers, [id](auto& d) { return d.first == id; });
}

int Gui::AddPresenter(std::function<void(const Pass&)> present) {
  Install();
  int id = C().nextId++;
  C().presenters.emplace_back(id, std::move(present));
  return id;
}

void Gui::RemovePresenter(int id) {
  std::erase_if(C().presenters, [id](auto& p) { return p.first == id; });
}

void Gui::RunPass() {
  auto& c = C();
  if (c.inPass) return;
  c.inPass = true;
  c.current = Pass{};
  c.consumed = false;
  c.scrollCounter = 0;
  c.scrollContentNext.clear();
  if (Input::GetMouseButtonDown(0)) {
    c.pressPos = Input::mousePosition();
    c.hot.reset();
    c.arming = true;
  }
  auto drawers = c.drawers;
  for (auto& [id, draw] : drawers) {
    c.frames.clear();
    c.groups.clear();
    Top();
    CurrentGroup();
    try {
      draw();
      if (c.frames.size() != 1 || c.groups.size() != 1)
        Debug::LogError(fmt::format("GUI: a drawer left {} group(s) and {} layout group(s) open",
                                    c.frames.size() - 1, c.groups.size() - 1));
    } catch (const std::exception& e) {
      Debug::LogException(e);
    }
  }
  c.frames.clear();
  c.groups.clear();
  c.scrollContent = c.scrollContentNext;
  c.last = std::move(c.current);
  c.current = Pass{};
  c.lastPointer = Input::mousePosition();
  c.arming = false;
  if (!Input::GetMouseButton(0)) c.hot.reset();
  c.inPass = false;
  auto presenters = c.presenters;
  for (auto& [id, present] : presenters) present(c.last);
}

const Pass& Gui::LastPass() { return C().last; }

bool Gui::IsPointerOverGui(Vector2 p) {
  for (auto& w : C().last.widgets)
    if (w.rect.Intersect(w.clip).Contains(p)) return true;
  return false;
}

int Gui::screenWidth() { return C().screenW; }
int Gui::screenHeight() { return C().screenH; }
void Gui::SetScreenSize(int width, int height) {
  C().screenW = std::max(1, width);
  C().screenH = std::max(1, height);
}

const Skin& Gui::skin() {
  auto& c = C();
  if (!c.skin) c.skin = Skin::MakeDefault();
  return *c.skin;
}

void Gui::SetSkin(std::shared_ptr<const Skin> s) { C().skin = std::move(s); }

void Gui::Label(const Rect& r, const std::string& text, const Style* style) {
  Rect s = ToScreen(r);
  Record(WidgetKind::Label, text, s);
  DrawStyled(s, Or(style, skin().label), text);
}

void Gui::Box(const Rect& r, const std::string& text, const Style* style) {
  Rect s = ToScreen(r);
  Record(WidgetKind::Box, text, s);
  DrawStyled(s, Or(style, skin().box), text);
}

bool Gui::Button(const Rect& r, const std::string& text, const Style* style) {
  Rect s = ToScreen(r);
  Record(WidgetKind::Button, text, s);
  DrawStyled(s, Or(style, skin().button), text);
  return Clicked(WidgetKind::Button, s);
}

bool Gui::Toggle(const Rect& r, bool value, const std::string& text, const Style* style) {
  Rect s = ToScreen(r);
  Record(WidgetKind::Toggle, text, s);
  DrawStyled(s, Or(style, skin().toggle), text, value);
  return Clicked(WidgetKind::Toggle, s) ? !value : value;
}

void Gui::DrawTexture(const Rect& r, const Texture* texture) {
  Rect s = ToScreen(r);
  Record(WidgetKind::Texture, texture ? texture->name : std::string(), s);
  if (!texture) return;
  Push({DrawCommand::Kind::Texture, s, {}, texture->color, texture->glyph});
  if (!texture->glyph.empty())
    Push({DrawCommand::Kind::Text, s, {}, texture->glyphColor, texture->glyph,
          std::max(8, static_cast<int>(std::min(s.width, s.height) * 0.6f)), TextAnchor::MiddleCenter});
}

std::string Gui::TextArea(const Rect& r, const std::string& text, const Style* style) {
  Rect s = ToScreen(r);
  Record(WidgetKind::TextArea, text, s);
  DrawStyled(s, Or(style, skin().textArea), text);
  return text;
}

void Gui::BeginGroup(const Rect& r, const Style* style) {
  Rect s = ToScreen(r);
  Record(WidgetKind::Group, {}, s);
  if (style) DrawStyled(s, *style, {});
  C().frames.push_back({s.position(), s.Intersect(Top().clip)});
}

void Gui::EndGroup() { PopFrame("EndGroup"); }

Vector2 Gui::BeginScrollView(const Rect& position, Vector2 scroll, const Rect& viewRect) {
  Rect s = ToScreen(position);
  Record(WidgetKind::ScrollView, {}, s);
  scroll = Scrolled(s, scroll, {viewRect.width, viewRect.height});
  C().frames.push_back({{s.x - scroll.x - viewRect.x, s.y - scroll.y - viewRect.y}, s.Intersect(Top().clip)});
  return scroll;
}

void Gui::EndScrollView() { PopFrame("EndScrollView"); }

Vector2 Gui::CalcSize(const std::string& text, const Style& style) {
  std::string plain = style.richText ? UI::StripMarkup(text, UI::kAngleTags) : text;
  float fs = static_cast<float>(FontSizeOf(style));
  std::size_t longest = 0, lines = 1, start = 0;
  for (;;) {
    auto nl = plain.find('\n', start);
    longest = std::max(longest, CodePoints(std::string_view(plain).substr(start, nl - start)));
    if (nl == std::string::npos) break;
    ++lines;
    start = nl + 1;
  }
  return {longest * fs * 0.55f + 2 * style.padding, lines * fs * 1.25f + 2 * style.padding};
}

void Gui::ResetState() {
  auto& c = C();
  c.drawers.clear();
  c.presenters.clear();
  c.current = c.last = Pass{};
  c.frames.clear();
  c.groups.clear();
  c.scrollContent.clear();
  c.scrollContentNext.clear();
  c.pressPos = {-1e9f, -1e9f};
  c.hot.reset();
  c.arming = false;
  c.screenW = 1280;
  c.screenH = 720;
  c.skin.reset();
}

// ---- Layout ----

void Layout::BeginArea(const Rect& r, const Style* style) {
  Rect s = ToScreen(r);
  Record(WidgetKind::Area, {}, s);
  if (style) DrawStyled(s, *style, {});
  C().frames.push_back({s.position(), s.Intersect(Top().clip)});
  Group g;
  g.origin = s.position();
  g.availW = s.width;
  g.availH = s.height;
  g.fixedW = s.width;
  g.fixedH = s.height;
  C().groups.push_back(g);
}

void Layout::EndArea() {
  auto& c = C();
  if (c.groups.size() <= 1) throw std::logic_error("GUI: EndArea without its BeginArea");
  c.groups.pop_back();
  PopFrame("EndArea");
}

void Layout::BeginHorizontal(const Style* style, const LayoutOptions& options) { BeginLayoutGroup(true, style, options); }
void Layout::EndHorizontal() { EndLayoutGroup("EndHorizontal"); }
void Layout::BeginVertical(const Style* style, const LayoutOptions& options) { BeginLayoutGroup(false, style, options); }
void Layout::EndVertical() { EndLayoutGroup("EndVertical"); }

void Layout::Label(const std::string& text, const Style* style, const LayoutOptions& options) {
  const Style& s = Or(style, Gui::skin().label);
  Rect r = Place(options, Gui::CalcSize(text, s));
  Record(WidgetKind::Label, text, r);
  DrawStyled(r, s, text);
}

void Layout::Box(const std::string& text, const Style* style, const LayoutOptions& options) {
  const Style& s = Or(style, Gui::skin().box);
  Rect r = Place(options, Gui::CalcSize(text, s));
  Record(WidgetKind::Box, text, r);
  DrawStyled(r, s, text);
}

bool Layout::Button(const std::string& text, const Style* style, const LayoutOptions& options) {
  const Style& s = Or(style, Gui::skin().button);
  Rect r = Place(options, Gui::CalcSize(text, s));
  Record(WidgetKind::Button, text, r);
  DrawStyled(r, s, text);
  return Clicked(WidgetKind::Button, r);
}

bool Layout::Toggle(bool value, const std::string& text, const Style* style, const LayoutOptions& options) {
  const Style& s = Or(style, Gui::skin().toggle);
  Rect r = Place(options, Gui::CalcSize(text, s));
  Record(WidgetKind::Toggle, text, r);
  DrawStyled(r, s, text, value);
  return Clicked(WidgetKind::Toggle, r) ? !value : value;
}

std::string Layout::TextArea(const std::string& text, const Style* style, const LayoutOptions& options) {
  const Style& s = Or(style, Gui::skin().textArea);
  Rect r = Place(options, Gui::CalcSize(text, s));
  Record(WidgetKind::TextArea, text, r);
  DrawStyled(r, s, text);
  return text;
}

Vector2 Layout::BeginScrollView(Vector2 scroll, const Style* style, const LayoutOptions& options) {
  auto& c = C();
  Group& parent = CurrentGroup();
  float w = -1, h = -1;
  ReadOptions(options, w, h);
  if (w < 0) w = RemainingW(parent) >= 0 ? RemainingW(parent) : static_cast<float>(c.screenW);
  if (h < 0) h = RemainingH(parent) >= 0 ? RemainingH(parent) : static_cast<float>(c.screenH) - parent.origin.y - parent.cursor.y;
  Rect outer = Place({Width(w), Height(std::max(0.f, h))}, {});
  Record(WidgetKind::ScrollView, {}, outer);
  if (style) DrawStyled(outer, *style, {});
  int index = c.scrollCounter++;
  Vector2 content = static_cast<std::size_t>(index) < c.scrollContent.size() ? c.scrollContent[static_cast<std::size_t>(index)]
                                                                             : Vector2{};
  scroll = Scrolled(outer, scroll, content);
  c.frames.push_back({{outer.x - scroll.x, outer.y - scroll.y}, outer.Intersect(Top().clip)});
  Group g;
  g.origin = Top().origin;
  g.availW = outer.width;
  g.scrollIndex = index;
  c.groups.push_back(g);
  return scroll;
}

void Layout::EndScrollView() {
  auto& c = C();
  if (c.groups.size() <= 1 || c.groups.back().scrollIndex < 0)
    throw std::logic_error("GUI: Layout::EndScrollView without its BeginScrollView");
  Group g = c.groups.back();
  c.groups.pop_back();
  auto i = static_cast<std::size_t>(g.scrollIndex);
  if (c.scrollContentNext.size() <= i) c.scrollContentNext.resize(i + 1);
  c.scrollContentNext[i] = g.extent;
  PopFrame("EndScrollView");
}

void Layout::Space(float px) {
  Group& g = CurrentGroup();
  Advance(g, g.horizontal ? px : 0, g.horizontal ? 0 : px);
}

}  // namespace Engine::DebugGui
