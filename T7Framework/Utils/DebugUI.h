#pragma once
// The on-screen log console: a draggable badge with the counts of info, warning and error
// messages that opens, on a tap, into a full-width list with kind filters, "Clear", "[-]"
// (back to the badge) and entries that expand to show their stack. Drawn with the debug
// GUI; created by EngineLogListener::EnableDebugLog.
#include <array>
#include <memory>
#include <vector>

#include "Engine/Core/Scene.h"
#include "Engine/DebugGui/Gui.h"
#include "T7Framework/Utils/EngineLogListener.h"

namespace T7Framework::Utils {

class DebugUI : public Engine::Component {
 public:
  using Rect = Engine::DebugGui::Rect;

  static constexpr float kSnapDistance = 50;

  Rect poSize;       // the full console
  Rect floatPoSize;  // the badge
  std::vector<LogEntry> logs;  // shown, oldest first
  std::vector<LogEntry> infos, warnings, errors;
  Engine::Vector2 scrollVec2;
  bool showInfo = true, showWarning = true, showError = true;
  bool dirty = false;
  bool isFloat = true;
  bool isPressing = false;
  Engine::Vector2 mousePosition;
  Engine::Vector2 recordFloatPos;
  float stackContentHeight = 0;
  LogEntry preLogData;  // the expanded entry

  // The text of an entry's row: its main line, coloured by kind.
  static std::string RowText(const LogData& entry);
  // Opens or closes an entry (closing the one open before).
  void ToggleEntry(const LogEntry& entry);

  const char* TypeName() const override { return "DebugUI"; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void AddEntry(const LogEntry& entry);
  bool Shows(Engine::LogType type) const;
  void DragBadge();
  void OnGUI();
  void DrawBadge();
  void DrawConsole();
  const Engine::DebugGui::Texture* IconOf(Engine::LogType type) const;

  Engine::DebugGui::Style textStyle_;
  std::shared_ptr<const Engine::DebugGui::Skin> skin_;
  std::shared_ptr<const Engine::DebugGui::Texture> bgDark_, bgLight_, iconInfo_, iconWarning_, iconError_;
  int drawer_ = 0;
};

}  // namespace T7Framework::Utils
