#pragma once
// Drawing the UI root and a debug GUI pass into ImGui draw lists.
#include <imgui.h>

#include <functional>
#include <vector>

#include "Engine/DebugGui/Gui.h"
#include "Engine/UI/Root.h"
#include "Engine/UI/TextMarkup.h"
#include "Engine/UI/Widgets.h"

namespace Engine::WindowDraw {

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

struct TextBox {
  ImVec2 min, max;
  float fontSize = 14;
  UI::Color color = UI::Color::White();
  HAlign h = HAlign::Left;
  VAlign v = VAlign::Top;
  bool wrap = false;
  bool bold = false;
  float alpha = 1;
  float markupScale = 1;  // applied to sizes given in the markup ([size=N])
};

// Styled runs laid out in the box (line breaks, optional word wrap), clipped to it.
void DrawRuns(ImDrawList* dl, ImFont* font, const std::vector<UI::TextRun>& runs, const TextBox& box);

// What the window uploaded for a loader's picture (null when it has none to show).
using TextureLookup = std::function<ImTextureID(const UI::UiTexture&)>;

void DrawUI(ImDrawList* dl, ImFont* font, UI::Root& root, const TextureLookup& textures = {});
void DrawGui(ImDrawList* dl, ImFont* font, const DebugGui::Pass& pass);

}  // namespace Engine::WindowDraw
