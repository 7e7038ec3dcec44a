/*
 * Paints the UI tree and the debug GUI's commands into ImGui draw lists. DrawUI walks the tree
 * from the root: DrawObject picks the painting by widget type and DrawChildren recurses, with the
 * alpha multiplied on the way down and root coordinates scaled to the screen. DrawGui goes through
 * a flat list of commands, each with its own clip. Both bring their text to DrawRuns, which has
 * Layout break it into measured lines and then paints them piece by piece. g_textures is set only
 * while DrawUI runs.
 */
#include "Engine/Window/Draw.h"

#include <algorithm>
#include <cfloat>
#include <string>

#include "Engine/Render/Material.h"
#include "Engine/UI/List.h"
#include "Engine/UI/Widgets.h"
#include "Engine/UI/Window.h"

namespace Engine::WindowDraw {

namespace {

ImU32 ToU32(const UI::Color& c, float alpha) {
  return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a * alpha));
}

// Line height per pixel of font size, close to what the debug GUI's sizes allow (21 px
// lines for 18 px text).
constexpr float kLineHeight = 1.16f;

// A stretch of text in one style, with its width measured during layout so that painting can step
// on without measuring again.
struct Piece {
  std::string text;
  UI::Color color;
  float size;
  bool bold;
  float width;
};

// A height of 0 marks a line on which nothing has been placed yet.
struct Line {
  std::vector<Piece> pieces;
  float width = 0, height = 0;
};

// Bytes of the character that starts with this one: 0xD0 >> 5 is 0x6, so 2; 0xE2 >> 4 is 0xE, so
// 3. A stray continuation byte counts as 1, so callers always move forward.
std::size_t Utf8Len(unsigned char lead) {
  return lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
}

// Words, single spaces and line breaks of a run's text; a word wider than the box is cut
// into characters so that texts without spaces wrap too.
std::vector<std::string> Tokens(const std::string& s) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == '\n' || c == ' ') {
      out.emplace_back(1, c);
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\n') j += Utf8Len(static_cast<unsigned char>(s[j]));
    // A sequence cut off at the end can push j past the text; substr stops at the end and the loop
    // ends.
    out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

std::vector<Line> Layout(ImFont* font, const std::vector<UI::TextRun>& runs, const TextBox& box) {
  float maxW = box.max.x - box.min.x;
  // One line exists from the start, so lines.back() is valid throughout.
  std::vector<Line> lines(1);
  auto measure = [&](const std::string& t, float size) {
    return font->CalcTextSizeA(size, FLT_MAX, 0, t.data(), t.data() + t.size()).x;
  };
  auto place = [&](const std::string& t, const UI::TextRun& r, float size) {
    Line& line = lines.back();
    line.height = std::max(line.height, size * kLineHeight);
    float w = measure(t, size);
    line.pieces.push_back({t, r.color.value_or(box.color), size, box.bold || r.bold, w});
    line.width += w;
  };
  for (auto& r : runs) {
    // A size from the markup is scaled here, 24 at markupScale 1.5 giving 36; box.fontSize is used
    // as it stands.
    float size = r.size > 0 ? static_cast<float>(r.size) * box.markupScale : box.fontSize;
    for (auto& tok : Tokens(r.text)) {
      if (tok == "\n") {
        if (lines.back().height == 0) lines.back().height = size * kLineHeight;
        lines.emplace_back();
        continue;
      }
      float w = measure(tok, size);
      // With maxW 100 and 80 used, a word 30 wide opens a new line; on an empty line it stays, or
      // is cut up below if wider than the box.
      if (box.wrap && lines.back().width + w > maxW && !lines.back().pieces.empty()) {
        if (tok == " ") continue;  // no space at the start of a wrapped line
        lines.emplace_back();
      }
      if (box.wrap && w > maxW && tok.size() > 1) {
        // One character at a time.
        for (std::size_t i = 0; i < tok.size();) {
          std::size_t n = Utf8Len(static_cast<unsigned char>(tok[i]));
          std::string ch = tok.substr(i, n);
          if (lines.back().width + measure(ch, size) > maxW && !lines.back().pieces.empty()) lines.emplace_back();
          place(ch, r, size);
          i += n;
        }
        continue;
      }
      place(tok, r, size);
    }
  }
  // Lines still without height, such as the one after a final line break, count as one line of the
  // box's font.
  for (auto& l : lines)
    if (l.height == 0) l.height = box.fontSize * kLineHeight;
  return lines;
}

}  // namespace

void DrawRuns(ImDrawList* dl, ImFont* font, const std::vector<UI::TextRun>& runs, const TextBox& box) {
  if (runs.empty()) return;
  auto lines = Layout(font, runs, box);
  float total = 0;
  for (auto& l : lines) total += l.height;
  float y = box.min.y;
  float room = box.max.y - box.min.y;
  // Text taller than the box gives a negative offset: 100 of room and 140 of text start 20 above
  // the box, and the clip trims both ends alike.
  if (box.v == VAlign::Middle) y += (room - total) / 2;
  else if (box.v == VAlign::Bottom) y += room - total;
  dl->PushClipRect(box.min, box.max, true);
  for (auto& l : lines) {
    float x = box.min.x;
    float w = box.max.x - box.min.x;
    if (box.h == HAlign::Center) x += (w - l.width) / 2;
    else if (box.h == HAlign::Right) x += w - l.width;
    for (auto& p : l.pieces) {
      // Baseline-aligned within the line: larger pieces set the line's height.
      float py = y + (l.height - p.size * kLineHeight);
      ImU32 col = ToU32(p.color, box.alpha);
      dl->AddText(font, p.size, ImVec2(x, py), col, p.text.data(), p.text.data() + p.text.size());
      // Bold is a second copy one pixel to the right; the measured width stays as it was.
      if (p.bold) dl->AddText(font, p.size, ImVec2(x + 1, py), col, p.text.data(), p.text.data() + p.text.size());
      x += p.width;
    }
    y += l.height;
  }
  dl->PopClipRect();
}

// ---- the UI tree ----

namespace {

struct ScreenBox {
  ImVec2 min, max;
};

ScreenBox BoxOf(const UI::UIObject& o, float scale) {
  // Two opposite corners are transformed; min and max put them in order again if the transform
  // flips them.
  Vector2 a = o.LocalToRoot({0, 0}), b = o.LocalToRoot({o.width(), o.height()});
  return {ImVec2(std::min(a.x, b.x) * scale, std::min(a.y, b.y) * scale),
          ImVec2(std::max(a.x, b.x) * scale, std::max(a.y, b.y) * scale)};
}

HAlign H(UI::AlignType a) { return a == UI::AlignType::Center ? HAlign::Center : a == UI::AlignType::Right ? HAlign::Right : HAlign::Left; }
VAlign V(UI::VertAlignType a) {
  return a == UI::VertAlignType::Middle ? VAlign::Middle : a == UI::VertAlignType::Bottom ? VAlign::Bottom : VAlign::Top;
}

// The window's uploads of loader pictures, for the frame being drawn.
const TextureLookup* g_textures = nullptr;

void DrawObject(ImDrawList* dl, ImFont* font, const UI::UIObject& o, float scale, float alpha);

void DrawChildren(ImDrawList* dl, ImFont* font, const UI::UIComponent& c, float scale, float alpha) {
  // The pop at the end repeats this test, since pushes and pops must pair up.
  if (c.clipping && !UI::Root::IsRoot(&c)) {
    ScreenBox b = BoxOf(c, scale);
    dl->PushClipRect(b.min, b.max, true);
  }
  if (auto* list = c.As<UI::List>()) {
    for (auto* child : list->DrawingOrder()) DrawObject(dl, font, *child, scale, alpha);
  } else {
    for (auto& child : c.children()) DrawObject(dl, font, *child, scale, alpha);
  }
  if (c.clipping && !UI::Root::IsRoot(&c)) dl->PopClipRect();
}

// A material that dissolves the object into view shows its progress as the alpha.
float PaintingAlpha(const UI::UIObject& o) {
  auto* pg = o.displayObject().paintingGraphics();
  if (!o.displayObject().paintingMode() || !pg || !pg->enabled || !pg->material) return 1;
  return std::clamp(pg->material->GetFloat("_Amount").value_or(1.f), 0.f, 1.f);
}

// A titled component or bar without art of its own still shows what it is.
void DrawFallback(ImDrawList* dl, ImFont* font, const UI::UIObject& o, const ScreenBox& b, float textScale, float alpha) {
  if (auto* bar = o.As<UI::ProgressBar>()) {
    dl->AddRectFilled(b.min, b.max, ToU32({0.1f, 0.1f, 0.1f, 1}, alpha));
    // percent() is used as a fraction: a bar from 10 to 210 at 0.25 is filled up to 60.
    ImVec2 fill(b.min.x + (b.max.x - b.min.x) * bar->percent(), b.max.y);
    dl->AddRectFilled(b.min, fill, ToU32({0.3f, 0.7f, 0.3f, 1}, alpha));
    return;
  }
  if (auto* t = o.As<UI::TitledComponent>()) {
    dl->AddRectFilled(b.min, b.max, ToU32({0.25f, 0.35f, 0.5f, 1}, alpha), 4 * textScale);
    TextBox box{b.min, b.max, 18 * textScale, UI::Color::White(), HAlign::Center, VAlign::Middle};
    box.alpha = alpha;
    DrawRuns(dl, font, UI::ParseMarkup(t->title()), box);
  }
}

void DrawObject(ImDrawList* dl, ImFont* font, const UI::UIObject& o, float scale, float alpha) {
  if (!o.visible()) return;
  // A parent's 0.5 and an own 0.5 give 0.25; at 0 the whole subtree is skipped.
  alpha *= o.alpha() * PaintingAlpha(o);
  if (alpha <= 0) return;
  ScreenBox b = BoxOf(o, scale);
  // Scaled objects draw their text scaled too.
  float textScale = o.width() > 0 ? (b.max.x - b.min.x) / o.width() : scale;
  if (auto* g = o.As<UI::Graph>()) {
    if (g->shape == UI::GraphShape::Rect) dl->AddRectFilled(b.min, b.max, ToU32(g->color, alpha));
    if (g->lineSize > 0) dl->AddRect(b.min, b.max, ToU32(g->lineColor, alpha), 0, 0, g->lineSize * scale);
    if (auto* w = g->nativeObject(); w && w->wrapTarget()) {
      // Scene objects have no picture here: mark where the effect plays.
      dl->AddRect(b.min, b.max, ToU32({1, 1, 1, 0.35f}, alpha), 0, 0, 1);
      TextBox box{ImVec2(b.min.x + 4, b.min.y + 4), b.max, 14 * scale, {1, 1, 1, 0.5f}};
      box.alpha = alpha;
      DrawRuns(dl, font, {UI::TextRun{w->wrapTarget()->name}}, box);
    }
    return;
  }
  if (auto* im = o.As<UI::Image>()) {
    dl->AddRectFilled(b.min, b.max, ToU32(im->color, alpha));
    return;
  }
  if (auto* t = o.As<UI::TextField>()) {
    // textScale also goes in as markupScale, so sizes in the markup grow with the font.
    TextBox box{b.min, b.max, static_cast<float>(t->fontSize) * textScale, t->color, H(t->align), V(t->verticalAlign), true,
                t->bold, alpha, textScale};
    DrawRuns(dl, font, t->runs(), box);
    return;
  }
  auto* c = o.As<UI::UIComponent>();
  if (!c) return;
  if (auto* l = o.As<UI::Loader>(); l && l->texture && g_textures && *g_textures) {
    if (ImTextureID id = (*g_textures)(*l->texture)) {
      // AddImage wants two corners: x 0.25 and width 0.5 show 0.25 to 0.75.
      const UI::UvRect& uv = l->texture->uvRect;
      dl->AddImage(id, b.min, b.max, ImVec2(uv.x, uv.y), ImVec2(uv.x + uv.width, uv.y + uv.height), ToU32(l->color, alpha));
    }
  } else if (l && !l->component() && !l->url().empty()) {
    // A loader with a url but no component and no texture to look up is only outlined, at half its
    // alpha.
    dl->AddRect(b.min, b.max, ToU32(l->color, alpha * 0.5f));
    return;
  }
  if (c->numChildren() == 0) DrawFallback(dl, font, o, b, textScale, alpha);
  DrawChildren(dl, font, *c, scale, alpha);
}

}  // namespace

void DrawUI(ImDrawList* dl, ImFont* font, UI::Root& root, const TextureLookup& textures) {
  // The pointer is to the caller's object, so it is cleared before returning.
  g_textures = &textures;
  DrawChildren(dl, font, root, root.contentScaleFactor(), 1);
  g_textures = nullptr;
}

// ---- the debug GUI ----

void DrawGui(ImDrawList* dl, ImFont* font, const DebugGui::Pass& pass) {
  using DebugGui::DrawCommand;
  using DebugGui::TextAnchor;
  for (auto& cmd : pass.commands) {
    if (cmd.clip.width <= 0 || cmd.clip.height <= 0) continue;
    ImVec2 cmin(cmd.clip.x, cmd.clip.y), cmax(cmd.clip.xMax(), cmd.clip.yMax());
    ImVec2 rmin(cmd.rect.x, cmd.rect.y), rmax(cmd.rect.xMax(), cmd.rect.yMax());
    dl->PushClipRect(cmin, cmax, true);
    switch (cmd.kind) {
      case DrawCommand::Kind::Fill:
      case DrawCommand::Kind::Texture: dl->AddRectFilled(rmin, rmax, ToU32(cmd.color, 1)); break;
      case DrawCommand::Kind::Border: dl->AddRect(rmin, rmax, ToU32(cmd.color, 1)); break;
      case DrawCommand::Kind::Text: {
        // The anchor is read row by row, three to a row: 5 gives 5 % 3 = 2, Right, and 5 / 3 = 1,
        // Middle. The casts rely on the order of the enumerators in HAlign and VAlign.
        int a = static_cast<int>(cmd.alignment);
        TextBox box{ImVec2(rmin.x + cmd.padding, rmin.y + cmd.padding), ImVec2(rmax.x - cmd.padding, rmax.y - cmd.padding),
                    static_cast<float>(cmd.fontSize), cmd.color, static_cast<HAlign>(a % 3), static_cast<VAlign>(a / 3),
                    cmd.wordWrap};
        // Without richText the text becomes one run and its tags are shown as typed.
        auto runs = cmd.richText ? UI::ParseMarkup(cmd.text, UI::kAngleTags) : std::vector<UI::TextRun>{{cmd.text}};
        DrawRuns(dl, font, runs, box);
        break;
      }
    }
    dl->PopClipRect();
  }
}

}  // namespace Engine::WindowDraw
