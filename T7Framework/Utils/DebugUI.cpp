/*
 * Draws the captured log as a badge or a full console and handles the pointer input of both.
 * Enabling starts the capture, replays the queued entries and installs AddEntry as the listener
 * for later ones. Update rebuilds the shown list after a filter change and moves the badge, while
 * the drawer registered with the GUI calls OnGUI, which picks the view by isFloat. The lists share
 * their entries with the capture queue, so an entry's foldout state is the same in each.
 */
#include "T7Framework/Utils/DebugUI.h"

#include <algorithm>

#include <fmt/format.h>

#include "Engine/DebugGui/Input.h"

namespace T7Framework::Utils {

using namespace Engine::DebugGui;
using Engine::LogType;

namespace {

bool IsErrorKind(LogType t) { return t == LogType::Error || t == LogType::Assert || t == LogType::Exception; }

Style Sized(const Style& base, int fontSize, TextAnchor anchor) {
  Style s = base;
  s.fontSize = fontSize;
  s.alignment = anchor;
  return s;
}

}  // namespace

std::string DebugUI::RowText(const LogData& entry) {
  if (entry.type == LogType::Warning) return fmt::format("<color=#FFFF00>{}</color>", entry.mainLine);
  if (IsErrorKind(entry.type)) return fmt::format("<color=#FF0000>{}</color>", entry.mainLine);
  return entry.mainLine;
}

void DebugUI::Awake() {
  bgDark_ = Resources::LoadTexture("console_bg_dark");
  bgLight_ = Resources::LoadTexture("console_bg_light");
  iconInfo_ = Resources::LoadTexture("icon_info");
  iconWarning_ = Resources::LoadTexture("icon_warring");
  iconError_ = Resources::LoadTexture("icon_error");
  skin_ = Resources::LoadSkin("debug_skin");
  textStyle_ = skin_ ? skin_->box : Gui::skin().box;
  // The rows lie on the console's own backgrounds.
  textStyle_.background.reset();
  textStyle_.alignment = TextAnchor::UpperLeft;
  showInfo = showWarning = showError = true;
  dirty = false;
}

void DebugUI::OnEnable() {
  EngineLogListener::Init();
  float sw = static_cast<float>(Gui::screenWidth()), sh = static_cast<float>(Gui::screenHeight());
  // A screen lower than the console would put its header (and "[-]") above the top.
  float height = std::min(1000.f, sh);
  // The console sits at the bottom of the screen. At 1920x1080 it is 1000 high and starts at y 80;
  // at 720 high it fills the screen from y 0.
  poSize = {0, sh - height, sw, height};
  floatPoSize = {sw * 0.5f, sh * 0.5f, 128, 192};
  logs.clear();
  infos.clear();
  warnings.clear();
  errors.clear();
  // The lists were emptied above and are refilled from the queue, so entries from before this
  // point come in once, ahead of those the listener will add.
  if (auto* queued = EngineLogListener::logs())
    for (auto& e : *queued) AddEntry(e);
  EngineLogListener::Set([this](const LogEntry& e) { AddEntry(e); });
  isFloat = true;
  drawer_ = Gui::AddDrawer([this] { OnGUI(); });
}

// Only the drawing ends here. The listener stays installed, so entries go on being collected while
// the component is disabled.
void DebugUI::OnDisable() {
  Gui::RemoveDrawer(drawer_);
  drawer_ = 0;
}

void DebugUI::OnDestroy() {
  Gui::RemoveDrawer(drawer_);
  drawer_ = 0;
  logs.clear();
  infos.clear();
  warnings.clear();
  errors.clear();
  preLogData.reset();
  for (auto* t : {&bgDark_, &bgLight_, &iconInfo_, &iconWarning_, &iconError_}) {
    Resources::Unload(*t);
    t->reset();
  }
  Resources::Unload(skin_);
  skin_.reset();
  // Drops the listener, which captures this object and must not be called once it is gone.
  EngineLogListener::Dispose();
}

// Errors, asserts and exceptions all share the showError filter.
bool DebugUI::Shows(LogType type) const {
  if (type == LogType::Warning) return showWarning;
  if (type == LogType::Log) return showInfo;
  return showError;
}

// The per-kind lists receive the entry whatever the filters say, because their sizes are the
// counts shown on the badge and in the header. Only the shown list is filtered.
void DebugUI::AddEntry(const LogEntry& entry) {
  // An entry of a kind filtered out waits in the queue until its filter is switched on.
  if (Shows(entry->type)) logs.push_back(entry);
  if (entry->type == LogType::Warning) warnings.push_back(entry);
  else if (entry->type == LogType::Log) infos.push_back(entry);
  else errors.push_back(entry);
}

void DebugUI::Update() {
  // Set by the filter toggles during drawing. The rebuild goes back to the capture queue, which
  // also holds the entries that AddEntry kept out of the shown list.
  if (dirty) {
    logs.clear();
    if (auto* queued = EngineLogListener::logs())
      for (auto& e : *queued)
        if (Shows(e->type)) logs.push_back(e);
    dirty = false;
  }
  DragBadge();
}

// A press that starts inside the badge records its position. While the button is held, each frame
// adds the pointer's movement since the last one, and the release either snaps the badge to an
// edge or opens the console.
void DebugUI::DragBadge() {
  using Engine::Input;
  Engine::Vector2 pointer = Input::mousePosition();
  if (isFloat && !isPressing && Input::GetMouseButtonDown(0) && floatPoSize.Contains(pointer)) {
    isPressing = true;
    mousePosition = pointer;
    recordFloatPos = floatPoSize.position();
  }
  if (!isPressing) return;
  floatPoSize.x += pointer.x - mousePosition.x;
  floatPoSize.y += pointer.y - mousePosition.y;
  mousePosition = pointer;
  if (Input::GetMouseButton(0)) return;

  // Released: snap to a near edge; a badge that did not move was tapped.
  isPressing = false;
  // Compared before the snapping below, which can shift the badge by itself and would make a tap
  // look like a drag.
  bool moved = floatPoSize.position() != recordFloatPos;
  float sw = static_cast<float>(Gui::screenWidth()), sh = static_cast<float>(Gui::screenHeight());
  // Example with a 1920 wide screen: a badge 128 wide released at x 1760 ends at 1888, leaving a
  // gap of 32. That is under 50, so x becomes 1920 - 128 = 1792.
  if (floatPoSize.x < kSnapDistance) floatPoSize.x = 0;
  else if (sw - floatPoSize.xMax() < kSnapDistance) floatPoSize.x = sw - floatPoSize.width;
  if (floatPoSize.y < kSnapDistance) floatPoSize.y = 0;
  else if (sh - floatPoSize.yMax() < kSnapDistance) floatPoSize.y = sh - floatPoSize.height;
  if (!moved) {
    isFloat = false;
    recordFloatPos = {10000, 10000};
  }
}

void DebugUI::ToggleEntry(const LogEntry& entry) {
  // Compares the shared pointers, not the contents, so two messages with the same text still count
  // as different entries.
  if (entry == preLogData) {
    entry->foldout = false;
    preLogData.reset();
    stackContentHeight = 0;
    return;
  }
  if (preLogData) preLogData->foldout = false;
  entry->foldout = true;
  preLogData = entry;
  stackContentHeight = 32.f * static_cast<float>(entry->stackLineCount);
}

const Texture* DebugUI::IconOf(LogType type) const {
  if (type == LogType::Warning) return iconWarning_.get();
  if (type == LogType::Log) return iconInfo_.get();
  return iconError_.get();
}

void DebugUI::OnGUI() {
  if (isFloat) DrawBadge();
  else DrawConsole();
}

void DebugUI::DrawBadge() {
  Style count = Sized(textStyle_, 32, TextAnchor::MiddleCenter);
  Gui::BeginGroup(floatPoSize);
  Gui::DrawTexture({0, 0, floatPoSize.width, floatPoSize.height}, bgDark_.get());
  // Three rows of 64 fill the badge's height of 192; the icon and the count take 64 each of its
  // width of 128.
  const std::pair<const Texture*, std::size_t> rows[] = {
      {iconInfo_.get(), infos.size()}, {iconWarning_.get(), warnings.size()}, {iconError_.get(), errors.size()}};
  float y = 0;
  for (auto& [icon, n] : rows) {
    Gui::DrawTexture({0, y, 64, 64}, icon);
    Gui::Label({64, y, 64, 64}, std::to_string(n), &count);
    y += 64;
  }
  Gui::EndGroup();
}

void DebugUI::DrawConsole() {
  float sw = static_cast<float>(Gui::screenWidth());
  Style header = Sized(textStyle_, 24, TextAnchor::MiddleLeft);
  Style centred = Sized(textStyle_, 24, TextAnchor::MiddleCenter);
  Style row = Sized(textStyle_, 18, TextAnchor::MiddleLeft);
  Style plain = textStyle_;
  plain.border.reset();
  // The stack lies over the rows beneath it: it keeps the skin's text-area background.
  Style area = Sized(skin_ ? skin_->textArea : Gui::skin().textArea, 18, TextAnchor::UpperLeft);
  area.padding = 0;
  float x0 = poSize.x, y0 = poSize.y;

  Gui::DrawTexture({x0, y0, poSize.width, 48}, bgDark_.get());
  struct Filter {
    bool* on;
    const Texture* icon;
    std::size_t count;
  };
  // Each filter points at the member flag itself, so a toggle in the loop below changes what Shows
  // answers.
  const Filter filters[] = {{&showInfo, iconInfo_.get(), infos.size()},
                            {&showWarning, iconWarning_.get(), warnings.size()},
                            {&showError, iconError_.get(), errors.size()}};
  float x = x0;
  for (auto& f : filters) {
    Rect r{x, y0, 128, 48};
    Gui::DrawTexture(r, *f.on ? bgLight_.get() : bgDark_.get());
    // The toggle returns the new state, so a difference means it was clicked in this pass. The
    // list is not rebuilt here but in the next Update, through dirty.
    if (Gui::Toggle(r, *f.on, "", &plain) != *f.on) {
      *f.on = !*f.on;
      dirty = true;
    }
    Gui::DrawTexture({x, y0, 48, 48}, f.icon);
    Gui::Label({x + 48, y0, 80, 48}, std::to_string(f.count), &header);
    x += 128;
  }
  // The capture queue is emptied along with the lists; otherwise the next filter change would
  // bring the cleared entries back.
  if (Gui::Button({x0 + 384, y0, 128, 48}, "Clear", &centred)) {
    EngineLogListener::ClearLogs();
    logs.clear();
    infos.clear();
    warnings.clear();
    errors.clear();
    // Nothing is left to be expanded.
    if (preLogData) preLogData->foldout = false;
    preLogData.reset();
    stackContentHeight = 0;
  }
  // OnGUI has already chosen the console for this pass, so the rest of it is still drawn and the
  // badge appears from the next pass on.
  if (Gui::Button({x0 + 512, y0, 128, 48}, "[-]", &centred)) isFloat = true;

  Rect view{x0, y0 + 48, sw, poSize.height - 48};
  // Rows take 32 each, and ToggleEntry supplies the extra height for the open entry. With 20 rows
  // and an open entry of 5 stack lines this gives 640 + 160 = 800.
  Rect content{0, 0, sw, 32.f * static_cast<float>(logs.size()) + stackContentHeight};
  scrollVec2 = Gui::BeginScrollView(view, scrollVec2, content);
  float y = 0;
  LogEntry pressed;
  int index = 0;
  // Walks the list backwards to put the newest entry on top. The row shade follows the position,
  // not the entry, so it alternates from the top down.
  for (auto it = logs.rbegin(); it != logs.rend(); ++it, ++index) {
    const LogEntry& e = *it;
    Gui::DrawTexture({0, y, sw, 32}, index % 2 == 0 ? bgDark_.get() : bgLight_.get());
    Gui::DrawTexture({0, y, 32, 32}, IconOf(e->type));
    if (Gui::Button({32, y, sw, 32}, RowText(*e), &row)) pressed = e;
    y += 32;
    if (e->foldout) {
      float h = 21.f * static_cast<float>(e->stackLineCount + e->conditionLineCount);
      Gui::TextArea({0, y, sw, h}, e->condition + "\n" + e->stack, &area);
      y += h;
    }
  }
  Gui::EndScrollView();
  // Applied after the loop, so that the foldout flags and the content height stay the same for the
  // whole drawing pass.
  if (pressed) ToggleEntry(pressed);
}

}  // namespace T7Framework::Utils
