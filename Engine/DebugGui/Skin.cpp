/*
 * Supplies the looks of the debug GUI: rectangle overlap, style lookup by name, a default skin and
 * a process-wide registry of textures and skins. The registry is filled on first use, with its
 * skin derived from MakeDefault. Loading hands out a shared pointer to the registered entry and
 * raises a counter; unloading only lowers the counter, and memory is freed by the shared pointers.
 * Replacing an entry therefore leaves holders of the old one unaffected.
 */
#include "Engine/DebugGui/Skin.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

namespace Engine::DebugGui {

// Without an overlap the far edge falls before the near one and the size is clamped: x 0 width 10
// against x 20 width 5 gives x0 = 20, x1 = 10 and width 0. Contains is false for every point of
// such a rectangle.
Rect Rect::Intersect(const Rect& o) const {
  float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
  float x1 = std::min(xMax(), o.xMax()), y1 = std::min(yMax(), o.yMax());
  return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// Standard names are tried first, so a custom style called "box" is not reachable here. The
// pointer refers into this skin and must not outlive it.
const Style* Skin::FindStyle(const std::string& styleName) const {
  const std::pair<const char*, const Style*> standard[] = {
      {"box", &box},         {"label", &label},       {"button", &button},         {"toggle", &toggle},
      {"window", &window},   {"textArea", &textArea}, {"scrollView", &scrollView},
  };
  for (auto& [n, s] : standard)
    if (styleName == n) return s;
  auto it = customStyles.find(styleName);
  return it == customStyles.end() ? nullptr : &it->second;
}

const Style& Skin::GetStyle(const std::string& styleName) const {
  if (auto* s = FindStyle(styleName)) return *s;
  throw std::out_of_range(fmt::format("GUI skin \"{}\" has no style \"{}\"", name, styleName));
}

std::shared_ptr<Skin> Skin::MakeDefault() {
  auto s = std::make_shared<Skin>();
  s->name = "default";
  auto mk = [](const char* n, TextAnchor a, std::optional<Color> bg) {
    Style st;
    st.name = n;
    st.alignment = a;
    st.background = bg;
    return st;
  };
  s->label = mk("label", TextAnchor::MiddleLeft, std::nullopt);
  s->box = mk("box", TextAnchor::UpperCenter, Color{0.1f, 0.1f, 0.1f, 0.75f});
  s->button = mk("button", TextAnchor::MiddleCenter, Color{0.25f, 0.25f, 0.28f, 0.95f});
  s->button.border = Color{0.45f, 0.45f, 0.5f, 1};
  s->toggle = mk("toggle", TextAnchor::MiddleLeft, Color{0.18f, 0.18f, 0.2f, 0.95f});
  s->toggle.onBackground = Color{0.3f, 0.45f, 0.65f, 0.95f};
  s->window = mk("window", TextAnchor::UpperCenter, Color{0.08f, 0.08f, 0.1f, 0.92f});
  s->textArea = mk("textArea", TextAnchor::UpperLeft, Color{0.05f, 0.05f, 0.05f, 0.9f});
  s->textArea.wordWrap = true;
  s->scrollView = mk("scrollView", TextAnchor::UpperLeft, std::nullopt);
  return s;
}

namespace {

struct Registry {
  std::map<std::string, std::shared_ptr<const Texture>> textures;
  std::map<std::string, std::shared_ptr<const Skin>> skins;
  int loaded = 0;
};

Registry& R() {
  // The lambda runs once, and the registry is never deleted, so it can still be used during static
  // destruction.
  static auto* r = [] {
    auto* reg = new Registry();
    auto tex = [&](const char* n, Color c, const char* glyph = "", Color gc = Color::White()) {
      reg->textures[n] = std::make_shared<Texture>(Texture{n, 64, 64, c, glyph, gc});
    };
    tex("console_bg_dark", Color{0.12f, 0.12f, 0.14f, 0.92f});
    tex("console_bg_light", Color{0.22f, 0.22f, 0.25f, 0.92f});
    tex("icon_info", Color{0.2f, 0.45f, 0.8f, 1}, "i");
    tex("icon_warring", Color{0.85f, 0.7f, 0.1f, 1}, "!", Color::Black());
    tex("icon_error", Color{0.8f, 0.2f, 0.2f, 1}, "x");

    auto skin = Skin::MakeDefault();
    skin->name = "debug_skin";
    // MakeDefault leaves each style's own font size at 0, so this value governs them and the
    // copies made below.
    skin->fontSize = 18;
    Style centre = skin->label;
    centre.name = "Label_MiddleCenter";
    centre.alignment = TextAnchor::MiddleCenter;
    skin->AddStyle(centre);
    Style row = skin->label;
    row.name = "Label_Row";
    skin->AddStyle(row);
    Style send = skin->box;
    send.name = "Label_Send";
    send.background = Color{0.15f, 0.3f, 0.18f, 0.9f};
    skin->AddStyle(send);
    Style recv = skin->box;
    recv.name = "Label_Recv";
    recv.background = Color{0.15f, 0.2f, 0.35f, 0.9f};
    skin->AddStyle(recv);
    reg->skins[skin->name] = std::move(skin);
    return reg;
  }();
  return *r;
}

}  // namespace

std::shared_ptr<const Texture> Resources::LoadTexture(const std::string& name) {
  auto it = R().textures.find(name);
  if (it == R().textures.end()) return nullptr;
  // Only a successful load counts. An unknown name returns null, which Unload ignores, so pairing
  // each load with an unload balances even when the load failed.
  ++R().loaded;
  return it->second;
}

std::shared_ptr<const Skin> Resources::LoadSkin(const std::string& name) {
  auto it = R().skins.find(name);
  if (it == R().skins.end()) return nullptr;
  ++R().loaded;
  return it->second;
}

void Resources::RegisterTexture(Texture t) {
  // The name is copied first because the right side of the assignment is evaluated before the
  // subscript, so `t` would already be moved from when its name was needed as the key.
  std::string n = t.name;
  R().textures[n] = std::make_shared<Texture>(std::move(t));
}

void Resources::RegisterSkin(std::shared_ptr<Skin> s) {
  // The name is read through the pointer, so `s` must not be null.
  std::string n = s->name;
  R().skins[n] = std::move(s);
}

int Resources::loadedCount() { return R().loaded; }

void Resources::Unload(const std::shared_ptr<const Texture>& t) {
  if (t) --R().loaded;
}

void Resources::Unload(const std::shared_ptr<const Skin>& s) {
  if (s) --R().loaded;
}

}  // namespace Engine::DebugGui
