#pragma once
// The immediate-mode debug GUI: diagnostic overlays call its widgets once per frame from a
// drawer, and a widget that takes input answers at once (Button returns true in the pass
// in which it was clicked).
//
// One pass runs per frame at the end-of-frame point: every drawer is called in the order
// added, each widget works out its rectangle (in screen pixels, y from the top), records
// itself, adds what it looks like to the pass's draw list and answers the pointer (see
// Engine/DebugGui/Input.h). A click is a press of the first button on a widget and its
// release inside the same widget (same kind and rectangle, inside the clip of its group
// or scroll view); a widget that came under a held pointer does not get the release.
//
// Nothing here draws: without a window the records and the draw list are all there is
// (tests find a widget's rectangle in LastPass() and queue a click on it); with a window a
// presenter draws the list (Engine/Window).
//
// Two ways to place widgets: Gui's functions take a rectangle, relative to the current
// group; Layout's functions (inside an area or group) stack their widgets in rows or
// columns, sized by options in pixels, or by the group (width) and their text (height).
#include <functional>
#include <string>
#include <vector>

#include "Engine/Core/ProcessState.h"
#include "Engine/DebugGui/Skin.h"

namespace Engine::DebugGui {

struct DrawCommand {
  enum class Kind { Fill, Border, Texture, Text };
  Kind kind = Kind::Fill;
  Rect rect;  // screen pixels
  Rect clip;
  Color color = Color::White();
  std::string text;  // Text: the text; Texture: the texture's glyph
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  float padding = 0;
  bool wordWrap = false;
  bool richText = false;
};

enum class WidgetKind { Label, Box, Button, Toggle, TextArea, Texture, Group, Area, ScrollView };

struct WidgetRecord {
  WidgetKind kind;
  std::string text;
  Rect rect;  // screen pixels
  Rect clip;
};

struct Pass {
  std::vector<DrawCommand> commands;
  std::vector<WidgetRecord> widgets;
  // The first widget of that kind showing exactly this text, or none.
  const WidgetRecord* Find(WidgetKind kind, const std::string& text) const;
  // Every widget of that kind whose text contains `part`.
  std::vector<const WidgetRecord*> FindAll(WidgetKind kind, const std::string& part = {}) const;
};

class Gui {
 public:
  // ---- drawers and passes ----
  // Called once per pass; returns an id for RemoveDrawer. An exception from a drawer is
  // logged and the pass goes on with the next one.
  static int AddDrawer(std::function<void()> draw);
  static void RemoveDrawer(int id);
  // Called after each pass with its result (the window draws it).
  static int AddPresenter(std::function<void(const Pass&)> present);
  static void RemovePresenter(int id);
  // Runs one pass now (the frame hook does this every frame).
  static void RunPass();
  static const Pass& LastPass();
  // Whether a widget of the last pass lies under the point (the window keeps such points
  // from the UI beneath).
  static bool IsPointerOverGui(Vector2 screenPoint);

  static int screenWidth();
  static int screenHeight();
  static void SetScreenSize(int width, int height);

  // The skin for widgets called without a style (the built-in default unless set).
  static const Skin& skin();
  static void SetSkin(std::shared_ptr<const Skin> skin);

  // ---- widgets at a rectangle ----
  static void Label(const Rect& r, const std::string& text, const Style* style = nullptr);
  static void Box(const Rect& r, const std::string& text = {}, const Style* style = nullptr);
  static bool Button(const Rect& r, const std::string& text, const Style* style = nullptr);
  // Returns the new value: flipped when clicked.
  static bool Toggle(const Rect& r, bool value, const std::string& text, const Style* style = nullptr);
  static void DrawTexture(const Rect& r, const Texture* texture);
  // Shows the text (read-only here) and returns it.
  static std::string TextArea(const Rect& r, const std::string& text, const Style* style = nullptr);
  // Later rectangles are relative to the group's corner and clipped to it.
  static void BeginGroup(const Rect& r, const Style* style = nullptr);
  static void EndGroup();
  // A view of `viewRect`-sized content through `position`, scrolled by `scroll` (clamped to
  // the content; the wheel and dragging inside the view move it). Returns the new scroll.
  static Vector2 BeginScrollView(const Rect& position, Vector2 scroll, const Rect& viewRect);
  static void EndScrollView();

  // Width and height of a text in a style (tags of rich text not counted).
  static Vector2 CalcSize(const std::string& text, const Style& style);

 private:
  // Back to what a fresh process has; run by Engine::ResetProcessState.
  static void ResetState();
  static const Engine::ProcessStateReset processReset_;
};

inline const Engine::ProcessStateReset Gui::processReset_{
    "Gui", Engine::ResetStage::EngineObjects, &Gui::ResetState};

struct LayoutOption {
  enum class Kind { Width, Height };
  Kind kind;
  float value;
};
inline LayoutOption Width(float px) { return {LayoutOption::Kind::Width, px}; }
inline LayoutOption Height(float px) { return {LayoutOption::Kind::Height, px}; }
using LayoutOptions = std::vector<LayoutOption>;

class Layout {
 public:
  // A region placed by rectangle inside which widgets stack from the top.
  static void BeginArea(const Rect& r, const Style* style = nullptr);
  static void EndArea();
  static void BeginHorizontal(const Style* style = nullptr, const LayoutOptions& options = {});
  static void EndHorizontal();
  static void BeginVertical(const Style* style = nullptr, const LayoutOptions& options = {});
  static void EndVertical();
  static void Label(const std::string& text, const Style* style = nullptr, const LayoutOptions& options = {});
  static void Box(const std::string& text, const Style* style = nullptr, const LayoutOptions& options = {});
  static bool Button(const std::string& text, const Style* style = nullptr, const LayoutOptions& options = {});
  static bool Toggle(bool value, const std::string& text, const Style* style = nullptr,
                     const LayoutOptions& options = {});
  static std::string TextArea(const std::string& text, const Style* style = nullptr,
                              const LayoutOptions& options = {});
  // Sized by the options, else the rest of the group; the content stacks downwards.
  static Vector2 BeginScrollView(Vector2 scroll, const Style* style = nullptr, const LayoutOptions& options = {});
  static void EndScrollView();
  static void Space(float px);
};

}  // namespace Engine::DebugGui
