#pragma once
// Looks of the immediate-mode debug GUI: rectangles, textures, styles and skins, and the
// packaged debug art (a built-in set that stands in for the engine's packaged resources).
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Core/Math.h"
#include "Engine/UI/Color.h"

namespace Engine::DebugGui {

using UI::Color;

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vector2 position() const { return {x, y}; }
  Vector2 center() const { return {x + width / 2, y + height / 2}; }
  bool Contains(Vector2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
  // The overlap (zero-sized when there is none).
  Rect Intersect(const Rect& o) const;
  friend bool operator==(const Rect&, const Rect&) = default;
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

// A picture. The stand-in art is a flat colour with an optional glyph drawn on it.
struct Texture {
  std::string name;
  int width = 1, height = 1;
  Color color = Color::White();
  std::string glyph;
  Color glyphColor = Color::White();
};

struct Style {
  std::string name;
  int fontSize = 0;  // 0: the skin's font size
  TextAnchor alignment = TextAnchor::UpperLeft;
  Color textColor = Color::White();
  std::optional<Color> background;    // fill of the normal state
  std::optional<Color> onBackground;  // fill of a toggle that is on (else `background`)
  std::optional<Color> border;
  float padding = 4;
  bool wordWrap = false;
  bool richText = true;  // reads <color=#..>, <b>, <i>, <size=..> in the text
};

// A named set of styles: the standard ones, plus custom styles found by name.
class Skin {
 public:
  std::string name;
  int fontSize = 14;
  Style box, label, button, toggle, window, textArea, scrollView;
  std::map<std::string, Style> customStyles;

  // A standard style by its name ("box", "label", "button", "toggle", "window", "textArea",
  // "scrollView") or a custom one. FindStyle answers none for an unknown name; GetStyle
  // throws std::out_of_range naming it and the skin.
  const Style* FindStyle(const std::string& styleName) const;
  const Style& GetStyle(const std::string& styleName) const;
  void AddStyle(Style s) { customStyles[s.name] = std::move(s); }

  // Plain readable defaults.
  static std::shared_ptr<Skin> MakeDefault();
};

// The packaged debug art by name: skins and textures. The built-in set is registered on
// first use ("debug_skin", "console_bg_dark", "console_bg_light", "icon_info",
// "icon_warring", "icon_error"); Register* adds or replaces entries.
class Resources {
 public:
  // None for an unknown name.
  static std::shared_ptr<const Texture> LoadTexture(const std::string& name);
  static std::shared_ptr<const Skin> LoadSkin(const std::string& name);
  static void RegisterTexture(Texture t);
  static void RegisterSkin(std::shared_ptr<Skin> s);
  // The number of Load calls not matched by an Unload (a leak check for tests).
  static int loadedCount();
  static void Unload(const std::shared_ptr<const Texture>& t);
  static void Unload(const std::shared_ptr<const Skin>& s);
};

}  // namespace Engine::DebugGui
